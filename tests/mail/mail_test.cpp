// The parts of printing and mail a user cannot see directly: where each
// printed page of a long text starts, the message the mail class hands
// over, the archive of a saved page read back entry by entry, the PDF size
// questions, and what the support mail's log keeps of the addresses in it.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/errlog.h"
#include "app/globals.h"
#include "mail/cmapi.h"
#include "mail/frm_email.h"
#include "mail/print.h"
#include "mail/support.h"
#include "mail/zip.h"
#include "platform/os/mail.h"
#include "platform/os/shell.h"
#include "platform/rtf/range.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"
#include "support/harness/harness.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
    std::string content;
    int method = -1;
    unsigned long dosDate = 0;
};

// The archive's entries by name, read back with minizip's reader.
std::map<std::string, Entry> ReadZip(const std::string& path, bool* valid = nullptr) {
    std::map<std::string, Entry> out;
    unzFile zf = unzOpen(path.c_str());
    if (valid) *valid = zf != nullptr;
    if (!zf) return out;
    for (int r = unzGoToFirstFile(zf); r == UNZ_OK; r = unzGoToNextFile(zf)) {
        char name[512];
        unz_file_info info;
        unzGetCurrentFileInfo(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        Entry e;
        e.method = static_cast<int>(info.compression_method);
        e.dosDate = info.dosDate;
        unzOpenCurrentFile(zf);
        char buf[4096];
        int n;
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0) e.content.append(buf, static_cast<std::size_t>(n));
        unzCloseCurrentFile(zf);
        out[name] = e;
    }
    unzClose(zf);
    return out;
}

class MailParts : public harness::ProgramTest {
protected:
    void SetUp() override {
        // Laying out text for the printer measures fonts.
        static QGuiApplication* app = [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "test_mail";
            static char* argv[] = {name, nullptr};
            return new QGuiApplication(argc, argv);
        }();
        (void)app;
        harness::ProgramTest::SetUp();
        handOff_ = std::make_shared<os::RecordingMailHandOff>();
        os::SetMailHandOff(handOff_);
        os::SetMailFolder((S().Root() / "mail").string());
    }
    void TearDown() override {
        os::SetMailHandOff(nullptr);
        os::SetMailFolder("");
        harness::ProgramTest::TearDown();
    }
    std::string Folder(const std::string& name) {
        fs::path p = S().Root() / name;
        fs::create_directories(p);
        return p.string();
    }
    std::shared_ptr<os::RecordingMailHandOff> handOff_;
};

TEST_F(MailParts, AttachmentsSitOnTheBlanksAppendedToTheNoteAndTheMessageIsHandedOver) {
    const std::string file = S().WriteFile(S().Root() / "page.htm.zip", "zip bytes").string();
    struct Case {
        std::string body;
        int attachments;
        std::string note;
        std::vector<int> positions;
    } cases[] = {
        {"Hi", 2, "Hi  ", {2, 3}},
        {"", 1, " ", {0}},
        {"Grüße", 1, "Grüße ", {5}},  // positions count characters
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        handOff_->sent.clear();
        {
            mail::cMAPI m;
            m.MAPISessionControl(mail::MAPISess());
            m.MAPIMessageControl(mail::MAPIMsg());
            m.ComposeMessage("Subject", k.body);
            for (int i = 0; i < k.attachments; ++i) m.AddAttachment("page.htm.zip", file);
            EXPECT_EQ(mail::MAPIMsg().MsgNoteText, k.note);
            ASSERT_EQ(mail::MAPIMsg().AttachmentCount(), k.attachments);
            for (int i = 0; i < k.attachments; ++i) {
                mail::MAPIMsg().AttachmentIndex(i);
                EXPECT_EQ(mail::MAPIMsg().AttachmentPosition(), k.positions[static_cast<std::size_t>(i)]);
            }
            m.SendMessage_email();
            EXPECT_NE(mail::MAPISess().SessionID(), 0);
        }
        EXPECT_EQ(mail::MAPISess().SessionID(), 0) << "released: signed off";
        ASSERT_EQ(handOff_->sent.size(), 1u);
        const auto& sent = handOff_->sent[0];
        EXPECT_EQ(sent.message.subject, "Subject");
        EXPECT_EQ(sent.message.body, k.note);
        ASSERT_EQ(sent.message.attachments.size(), static_cast<std::size_t>(k.attachments));
        EXPECT_EQ(sent.message.attachments[0].path, file);
        EXPECT_TRUE(sent.message.recipients.empty()) << "the user picks the recipients";
        // The message file the mail program gets carries the attachment.
        std::ifstream eml(sent.emlPath, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(eml)), {});
        EXPECT_NE(text.find("filename=\"page.htm.zip\""), std::string::npos);
    }
}

// No mail program took the message: the user is told where it was kept
// and the folder opens on request; a message that could not even be
// written is an error told as such.
TEST_F(MailParts, AMessageNoMailProgramTookIsKeptAndItsFolderOpensOnRequest) {
    { mail::cMAPI unused; }  // nothing to sign off
    auto opener = std::make_shared<os::RecordingOpener>();
    os::SetOpener(opener);
    struct Case {
        std::string program;
        int answer;
        const char* why;
    };
    for (const Case& c : {Case{"", ui::vbYes, "this desktop has no"}, Case{"Mail", ui::vbNo, "Mail\rcould not be started"}}) {
        handOff_->answer = false;
        handOff_->program = c.program;
        opener->opened.clear();
        AnswerMsgBox(c.answer, "No e-mail program opened");
        mail::cMAPI m;
        m.MAPISessionControl(mail::MAPISess());
        m.MAPIMessageControl(mail::MAPIMsg());
        m.ComposeMessage("S", "B");
        m.SendMessage_email();
        ASSERT_FALSE(Boxes().empty());
        const std::string prompt = Boxes().back().prompt;
        EXPECT_NE(prompt.find(c.why), std::string::npos) << prompt;
        EXPECT_NE(prompt.find(os::MailFolder()), std::string::npos) << prompt;
        const std::string kept = mail::MAPIMsg().Kept().path;
        EXPECT_TRUE(fs::exists(kept)) << kept;
        EXPECT_NE(prompt.find(fs::path(kept).filename().string()), std::string::npos) << prompt;
        EXPECT_EQ(opener->opened, c.answer == ui::vbYes ? std::vector<std::string>{os::MailFolder()}
                                                        : std::vector<std::string>{});
    }

    // An attachment that cannot be read: nothing is kept, the error is told.
    handOff_->answer = true;
    AnswerMsgBox(ui::vbOK, "occurred when trying to send");
    mail::cMAPI m;
    m.MAPISessionControl(mail::MAPISess());
    m.MAPIMessageControl(mail::MAPIMsg());
    m.ComposeMessage("S", "B");
    m.AddAttachment("gone.zip", (S().Root() / "gone.zip").string());
    m.SendMessage_email();
    EXPECT_EQ(Boxes().back().prompt.rfind("Error #32002 occurred when trying to send  \rRecord #", 0), 0u)
        << Boxes().back().prompt;
    os::SetOpener(nullptr);
}

TEST_F(MailParts, TheArchivePacksTheFolderSideBySideAndLeavesOutWhatItShouldNot) {
    const std::string folder = Folder("Web/7");
    S().WriteFile(fs::path(folder) / "page.htm", "<html><body>Words</body></html>");
    S().WriteFile(fs::path(folder) / "pic.png", std::string(3000, 'x'));
    S().WriteFile(fs::path(folder) / "empty.css", "");
    S().WriteFile(fs::path(folder) / ".hidden", "secret");
    S().WriteFile(fs::path(folder) / "page.htm.zip", "an archive of an earlier send");
    const std::string readOnly = S().WriteFile(fs::path(folder) / "ro.js", "var a;").string();
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directories(fs::path(folder) / "sub");
    S().WriteFile(fs::path(folder) / "sub" / "deep.txt", "deep");
    fs::create_symlink("/etc/hostname", fs::path(folder) / "link.txt");

    const std::vector<std::string> names = mail::ListOrdinaryFiles(folder);
    std::vector<std::string> listed = names;
    listed.push_back("../outside.txt");  // a name that would leave the folder
    S().WriteFile(S().Root() / "Web" / "outside.txt", "outside");
    const std::string archive = folder + "/page.htm.zip";
    // Without a trailing "/": one is added.
    ASSERT_TRUE(mail::WriteZipFile(folder, listed, archive));
    bool valid = false;
    auto entries = ReadZip(archive, &valid);
    ASSERT_TRUE(valid);
    std::vector<std::string> got;
    for (const auto& [name, e] : entries) got.push_back(name);
    EXPECT_EQ(got, (std::vector<std::string>{"page.htm", "pic.png", "ro.js"}));
    EXPECT_EQ(entries["page.htm"].content, "<html><body>Words</body></html>");
    EXPECT_EQ(entries["pic.png"].content, std::string(3000, 'x'));
    EXPECT_EQ(entries["pic.png"].method, 8);
    // Dated as the file is, to the two seconds the format keeps.
    struct stat st {};
    ::stat((folder + "/page.htm").c_str(), &st);
    std::tm tm {};
    ::localtime_r(&st.st_mtime, &tm);
    const unsigned long date = entries["page.htm"].dosDate >> 16;
    EXPECT_EQ(static_cast<int>(date >> 9) + 1980, tm.tm_year + 1900);
    EXPECT_EQ(static_cast<int>((date >> 5) & 15), tm.tm_mon + 1);
    EXPECT_EQ(static_cast<int>(date & 31), tm.tm_mday);

    // A trailing "/" is used as it stands; an empty folder gives an empty,
    // valid archive: its end record alone (minizip's reader refuses an
    // archive without entries, unzip and other readers take it).
    const std::string none = Folder("Web/8");
    ASSERT_TRUE(mail::WriteZipFile(none + "/", mail::ListOrdinaryFiles(none), none + "/x.htm.zip"));
    std::ifstream empty(none + "/x.htm.zip", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(empty)), {});
    EXPECT_EQ(bytes.size(), 22u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x05\x06", 4));
    // A folder that is not there gives no archive.
    EXPECT_FALSE(mail::WriteZipFile(Folder("Web") + "/9", {"a.htm"}, Folder("Web") + "/9/a.htm.zip"));
}

TEST_F(MailParts, PdfSizesAskTheirQuestionsAtTheirThresholds) {
    struct Case {
        std::int64_t bytes;
        int question;
    } cases[] = {{2097151, 0}, {2097152, 2}, {2097153, 1}, {2149580, 1}, {2149581, 2}, {10000000, 2}};
    for (const Case& k : cases) EXPECT_EQ(mail::PdfSizeQuestion(k.bytes), k.question) << k.bytes;
    EXPECT_EQ(mail::ZipNote("https://example.com/a", "page.htm"),
              "Sending this Web page: \r\nhttps://example.com/a\r\nas a zip file, page.htm.zip.\r\n\r\n"
              "Select a folder for this page, download the attachment into\r\n"
              "that folder, unzip it, and double-click page.htm.");
}

TEST_F(MailParts, TheSupportLogKeepsHostsAndPathsButNoUserNamesPasswordsOrQueries) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"URL = https://bob:secret@mail.example.com/inbox?session=abc#m1 end",
         "URL = https://mail.example.com/inbox end"},
        {"ftp://anna@files.example.org/pub/x.zip", "ftp://files.example.org/pub/x.zip"},
        {"http://example.com?token=1\r\nnext line", "http://example.com\r\nnext line"},
        {"no address :// here", "no address :// here"},
        {"Path = /home/tester/Documents/eNotra\r\n", "Path = ~/Documents/eNotra\r\n"},
        {"/home/testerx/other", "/home/testerx/other"},
    };
    for (const Case& k : cases) EXPECT_EQ(mail::CleanLogForSupport(k.in, "/home/tester"), k.out) << k.in;
}

// E-mail Support tells what to paste and puts the log on the clipboard:
// its header describes this system and its browser engine in this system's
// words.
TEST_F(MailParts, SupportMailPutsALogInThisSystemsWordsOnTheClipboard) {
    gsDataPath = (S().DocumentsDir() / "eNotra Scrivlet" / "eNotra").string();
    std::filesystem::create_directories(gsDataPath);
    WriteLogHeader();
    AnswerMsgBox(ui::vbOK, "This will e-mail a support");
    AnswerMsgBox(ui::vbOK, "The error log is now on the clipboard");
    mail::EmailSupport();
    const std::string log = ui::Clipboard().GetText(ui::vbCFText);
    EXPECT_NE(log.find("\r\nSystem       : "), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nWeb Browser  : "), std::string::npos) << log;
    EXPECT_EQ(harness::WordsOfAnotherSystem(log), std::vector<std::string>{}) << log;
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(harness::WordsOfAnotherSystem(Boxes()[0].prompt), std::vector<std::string>{}) << Boxes()[0].prompt;
}

// Every printed page of a long text picks up where the one before it
// stopped: no character is printed twice or left out, and each page's band
// of the layout is no taller than its rectangle.
TEST_F(MailParts, RangePagesCoverTheWholeTextOnceAndStopWhereNothingFits) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= 150; ++i) rtf += "Line number " + std::to_string(i) + " of the long text.\\par ";
    rtf += "}";
    rtf::RangePrinter range(rtf);
    ui::PrinterObject& printer = ui::Printer();
    int next = range.Render(printer, 0, 1080, 1080, 10800, 14400);
    int pages = 1;
    while (next < range.Length()) {
        printer.NewPage();
        const int from = next;
        next = range.Render(printer, from, 1080, 1080, 10800, 14400);
        ASSERT_GT(next, from);
        ++pages;
    }
    printer.EndDoc();
    EXPECT_GE(pages, 3);
    ASSERT_EQ(Services().PrintJobs().size(), 1u);
    int expectStart = 0;
    for (const auto& page : Services().PrintJobs()[0].pages) {
        ASSERT_EQ(page.items.size(), 1u);
        const ui::PrintItem& item = page.items[0];
        EXPECT_EQ(item.start, expectStart);
        EXPECT_LE(item.layoutBottom - item.layoutTop, 14400 - 1080);
        EXPECT_FLOAT_EQ(item.width, 10800 - 1080);
        expectStart = item.end;
    }
    EXPECT_EQ(expectStart, range.Length());

    // A rectangle lower than one line: nothing fits, the start comes back.
    EXPECT_EQ(range.Render(printer, 0, 0, 0, 5000, 20), 0);
    // An empty text is done at once.
    rtf::RangePrinter empty("");
    EXPECT_EQ(empty.Render(printer, 0, 0, 0, 5000, 5000), 0);
    printer.KillDoc();
}

// A line taller than the printed page: the printing ends, with a word, and
// does not run on with empty pages. The font is named (the build's packages
// bring it) and kept to a size every font engine measures: at some 800
// points a TrueType font's ascent overflows on the layout's 1440 dots to
// the inch and its line comes out lower than the page. The page's band is
// made low instead, and both sides of the case are measured: the ordinary
// lines fit in it, the tall one is well over it.
TEST_F(MailParts, ALineTallerThanAPageEndsThePrintingWithAWord) {
    const float margin = 7000;  // above and below, in twips
    const double band = ui::Printer().Height() - 2 * margin;
    QImage twips(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(1440 / 0.0254 + 0.5);
    twips.setDotsPerMeterX(dotsPerMeter);
    twips.setDotsPerMeterY(dotsPerMeter);
    auto lineHeight = [&](double points) {
        QFont font("DejaVu Sans");
        font.setPointSizeF(points);
        return QFontMetricsF(font, &twips).height();
    };
    ASSERT_LT(lineHeight(12) * 2, band);
    ASSERT_GT(lineHeight(200), band * 1.5);

    ui::Form form("frmPrint", true);
    rtf::RichTextBox text(&form, "Text1");
    text.TextRTF("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs24 First line.\\par "
                 "\\fs400 TALL\\par \\fs24 After it.\\par }");
    AnswerMsgBox(ui::vbOK, "The rest of this text could not");
    mail::PrintRTF(text, 1440, margin, 1440, margin);
    ui::Printer().EndDoc();
    EXPECT_TRUE(Services().UnusedAnswers().empty());
    ASSERT_FALSE(Services().PrintJobs().empty());
    // The text's pieces on each page (the header's lines left out): the
    // first line alone, then a page the tall line did not fit on.
    std::vector<std::vector<std::pair<int, int>>> ranges;
    for (const auto& page : Services().PrintJobs().back().pages) {
        ranges.emplace_back();
        for (const auto& item : page.items)
            if (item.document) ranges.back().emplace_back(item.start, item.end);
    }
    const std::vector<std::vector<std::pair<int, int>>> expected{{{0, 12}}, {}};
    EXPECT_EQ(ranges, expected);
}

}  // namespace
