// The drop target as the user meets it, through the program's own start:
// the toolbar opens it, and what is dropped on its pad becomes the record
// the user then sees (the row, the record's child read back), or is refused
// with a box and leaves no row. Headless.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/form4.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "images/form3.h"
#include "platform/inet/url_cache.h"
#include "platform/os/shell.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/data_object.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "drop_target_menu.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

class DropTarget : public DropTargetMenu {
protected:
    int DropOnPad(ui::DataObject& data) {
        const int effect = Drop(Open().DropPad, data);
        RunFor(1500);
        return effect;
    }
    std::string RowText() { return vb::ToText(records::Rst()->Value("Text1")); }
    std::string ShownText() {
        child::frmChildForm* c = child::ActiveChild();
        return c ? c->Text1.Text() : std::string();
    }
    fs::path File(const std::string& name, const std::string& content) {
        return S().WriteFile(S().Home() / "dropped" / name, content);
    }
    // The drop is over: no capture flag, no task left.
    void ExpectIdle() {
        EXPECT_FALSE(IsImportBusy());
        EXPECT_TRUE(gsTask.empty());
        EXPECT_FALSE(gfDropPadDrop);
        EXPECT_FALSE(records::gbLocalText) << "left for the next capture";
        // A file that made no record is no source of the next capture.
        EXPECT_FALSE(capture::gbLocalFile);
        EXPECT_TRUE(records::gsLocalFile.empty()) << records::gsLocalFile;
    }
    // A file that made no record is no source of the next capture: with the
    // live windows closed (as the drop target asks), text dropped on the pad
    // makes a record titled by the text's own first line.
    void ExpectTheNextTextTitledByItself(const std::string& firstLine) {
        for (int i = 1; i <= child::UBoundMDI(); ++i)
            if (child::MDI(i) && child::fState(i).Icon == "online") child::MDI(i)->Unload();
        RunFor(500);
        ui::DataObject text;
        text.SetText(firstLine + "\r\nsecond line", ui::vbCFText);
        const long rows = records::Rst()->RecordCount();
        DropOnPad(text);
        ASSERT_EQ(records::Rst()->RecordCount(), rows + 1);
        EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), firstLine);
    }
};

TEST_F(DropTarget, TheToolbarOpensItAndTheFirstUseNoticeStaysAwayOnceDeclined) {
    capture::form4Form& pad = Open();
    EXPECT_TRUE(Shown("Click  the  Drop  Target  (dizevoz)"));
    EXPECT_TRUE(pad.Visible());
    EXPECT_TRUE(pad.TopMost());
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("PrefText15")), "True");
    pad.Unload();
    const std::size_t boxes = Boxes().size();
    f_->Toolbar1.UserClickButton(15);
    RunFor(500);
    EXPECT_EQ(Boxes().size(), boxes) << "no notice the second time";
    EXPECT_TRUE(capture::form4.IsLoaded());
}

// With "open the drop target at the start" on, the next start opens it.
TEST_F(DropTarget, TheStartOpensItWhenTheSettingSaysSo) {
    EXPECT_FALSE(capture::form4.IsLoaded());
    mainwin::StorePref("Pref34", vb::Variant(true), true);
    for (int i = 0; i < 4; ++i) AnswerMsgBox(ui::vbOK);
    f_->Unload();
    RunFor(1000);
    ASSERT_FALSE(mainwin::Form1.IsLoaded());
    Services().Reset();
    NewRun();
    ASSERT_TRUE(::Main());
    RunFor(2000);
    f_ = mainwin::Form1.IfLoaded();
    ASSERT_NE(f_, nullptr);
    ASSERT_TRUE(capture::form4.IsLoaded());
    EXPECT_TRUE(capture::form4->Visible());
    EXPECT_TRUE(capture::form4->TopMost());
}

TEST_F(DropTarget, TextFromAnotherProgramBecomesAWordProcessorRecord) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> formats;
        std::string shown;  // what the record's child shows
    };
    const std::vector<Case> cases = {
        {"plain text", {{ui::vbCFText, "Notes from the editor\r\nsecond line"}}, "Notes from the editor"},
        {"rich and plain text: the plain text wins",
         {{ui::vbCFRTF, "{\\rtf1\\ansi {\\b Bold words} of the writer\\par}"}, {ui::vbCFText, "Plain words of the writer"}},
         "Plain words of the writer"},
        {"rich text alone", {{ui::vbCFRTF, "{\\rtf1\\ansi {\\b Bold words} alone\\par}"}}, "Bold words alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long before = records::Rst()->RecordCount();
        ui::DataObject data;
        for (const auto& [format, text] : c.formats) data.SetText(text, format);
        DropOnPad(data);
        EXPECT_EQ(records::Rst()->RecordCount(), before + 1);
        EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), records::GetLastDBRecord());
        EXPECT_NE(ShownText().find(c.shown), std::string::npos) << ShownText();
        EXPECT_NE(RowText().find(c.shown.substr(0, 10)), std::string::npos) << RowText();
        // Quick Save titled the local text by its first line.
        EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), c.shown);
        EXPECT_EQ(child::fState(child::giMDI).Icon, "rtb");
        ExpectIdle();
    }
}

// Tools > Don't Save Rich Text holds for the session: rich text dropped
// afterwards is stored as its plain words, as the record then shows it.
TEST_F(DropTarget, RichTextDroppedAfterDontSaveRichTextIsStoredAsItsPlainWords) {
    f_->Toolbar1.UserClickButton(5);  // a new word-processor record to choose it in
    RunFor(500);
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    // The choice lasts for the program's run: the next case's run starts
    // without it, as a new start of the program does.
    struct RunEnds {
        ~RunEnds() { records::gfNoRichText = false; }
    } runEnds;
    AnswerMsgBox(ui::vbYes, "Don't Save Rich Text for this Session");
    AnswerMsgBox(ui::vbOK, "Couldn't convert to plain text.");  // the new record has no text yet
    c->RunItem("mnuToolsNoRichText");
    RunFor(300);
    ui::DataObject data;
    data.SetText("{\\rtf1\\ansi {\\b Bold words} of the writer\\par}", ui::vbCFRTF);
    const long before = records::Rst()->RecordCount();
    DropOnPad(data);
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_NE(ShownText().find("Bold words of the writer"), std::string::npos) << ShownText();
    EXPECT_NE(RowText().find("Bold words of the writer"), std::string::npos) << RowText();
    EXPECT_EQ(RowText().find("{\\rtf"), std::string::npos) << RowText();
    ExpectIdle();
}

TEST_F(DropTarget, ABrowserSelectionKeepsItsFormatAndItsPageAsSource) {
    testhttp::Server server;
    testhttp::Reply article;
    article.body = "<html><head><title>The article's own title</title></head>"
                   "<body><p>Lead of the article</p><p>A bold selection of the page</p></body></html>";
    article.headers = {{"Last-Modified", "Tue, 03 Feb 2009 10:20:30 GMT"}};
    server.Set("/articles/one.htm", article);
    // Records are titled by their page's title and dated by its last change.
    for (const char* c : {"eWizWebTitle", "eWizLineNum", "eWizSubject"})
        mainwin::StorePref(c, vb::Variant(std::string(c) == "eWizWebTitle"));
    for (const char* c : {"eWizLastDate", "eWizCurrentDate", "eWizLastModified", "eWizFindDate"})
        mainwin::StorePref(c, vb::Variant(std::string(c) == "eWizLastModified"));
    // A browser of the Mozilla family names the page of its selection; its
    // HTML comes without RTF.
    ui::DataObject data;
    data.SetText("<p>A <b>bold</b> selection of the page</p>", ui::vbCFHTML);
    data.SetText("A bold selection of the page", ui::vbCFText);
    data.SetText(server.Url("/articles/one.htm#part"), ui::vbCFSourceUrl);
    const long before = records::Rst()->RecordCount();
    DropOnPad(data);
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    // The page was read for the record: its title names the record.
    EXPECT_EQ(vb::ToText(records::Rst()->Value("Title")), "The article's own title");
    EXPECT_NE(ShownText().find("A bold selection of the page"), std::string::npos);
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    c->Text1.SelStart(static_cast<int>(ShownText().find("bold")) + 1);
    EXPECT_TRUE(vb::CBool(c->Text1.SelBold())) << "the rich text stays rich";
    EXPECT_NE(RowText().find("{\\rtf"), std::string::npos);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), server.Url("/articles/one.htm"));
    // The page's date, as its server sent it, though no window here shows it.
    const vb::DateTime date = vb::CDate(records::Rst()->Value("File Date"));
    EXPECT_EQ(vb::DateSerial(vb::Year(date), vb::Month(date), vb::Day(date)), vb::DateSerial(2009, 2, 3));
    ExpectIdle();
}

TEST_F(DropTarget, DroppedFilesAreTakenOrRefusedByTheirExtension) {
    struct Case {
        const char* name;
        std::string content;
        bool record;         // a record is made
        std::string answer;  // the box answered OK (a refusal), empty for none
    };
    const std::vector<Case> cases = {
        {"notes.txt", "Text of the file on disk\r\nmore", true, ""},
        {"page.htm", "<html><body>Source of a page</body></html>", true, ""},
        {"tool.exe", std::string("MZ\0\0\x90", 5), false, "You dropped a program or program-related"},
        {"blob.xyz", std::string("\x01\x02\0\x03 binary", 10), false, "You dropped  an unknown  file  type"},
        {"link.lnk", "L\0\0\0", false, "You have dropped a shortcut"},
        {"noext", "what is it", false, "You dropped  an unknown  file  type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = records::Rst()->RecordCount();
        const fs::path path = File(c.name, c.content);
        if (!c.answer.empty()) AnswerMsgBox(ui::vbOK, c.answer);
        // HTML source as a text record: Quick Save offers to remove the tags.
        if (c.record && c.content.find('<') != std::string::npos)
            AnswerMsgBox(ui::vbNo, "This  document may contain  HTML.");
        ui::DataObject data;
        data.SetFiles({path.string()});
        DropOnPad(data);
        EXPECT_EQ(records::Rst()->RecordCount(), before + (c.record ? 1 : 0));
        if (c.record) {
            EXPECT_EQ(ShownText().substr(0, 12), c.content.substr(0, 12));
            EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), path.string());
            EXPECT_EQ(f_->txtURL.Text(), path.string());
        } else {
            EXPECT_TRUE(Shown(c.answer));
        }
        ExpectIdle();
    }
}

TEST_F(DropTarget, BadDropsGiveAClearBoxAndLeaveNoRow) {
    const long before = records::Rst()->RecordCount();
    struct Case {
        const char* what;
        std::function<void(ui::DataObject&)> fill;
        std::string box;
    };
    const fs::path big = File("big.txt", std::string(16u * 1024 * 1024 + 1, 'x'));
    const std::vector<Case> cases = {
        {"an empty drop", [](ui::DataObject&) {}, "eNotra does not know"},
        {"text over 16 MB", [](ui::DataObject& d) { d.SetText(std::string(16u * 1024 * 1024 + 1, 'a')); },
         "larger than 16 MB"},
        {"a file over 16 MB", [&](ui::DataObject& d) { d.SetFiles({big.string()}); }, "larger than 16 MB"},
        {"a name with a line break", [&](ui::DataObject& d) { d.SetFiles({(S().Home() / "a\nb.txt").string()}); },
         "cannot be used"},
        {"a name leading out", [&](ui::DataObject& d) { d.SetFiles({(S().Home() / "x/../../etc/passwd").string()}); },
         "cannot be used"},
        {"a missing file", [&](ui::DataObject& d) { d.SetFiles({(S().Home() / "gone.txt").string()}); },
         "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnswerMsgBox(ui::vbOK, c.box);
        ui::DataObject data;
        c.fill(data);
        DropOnPad(data);
        EXPECT_TRUE(Shown(c.box));
        EXPECT_EQ(records::Rst()->RecordCount(), before);
        ExpectIdle();
    }
    // A refused file is no source of the next capture.
    ui::DataObject text;
    text.SetText("Words after the refusals");
    text.SetText("http://example.org/after.htm", ui::vbCFSourceUrl);
    DropOnPad(text);
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), "http://example.org/after.htm");
}

TEST_F(DropTarget, ADropWhileACaptureRunsIsRefused) {
    capture::form4Form& pad = Open();
    const long before = records::Rst()->RecordCount();
    gfWebImport = true;
    ui::DataObject data;
    data.SetText("text during a capture");
    EXPECT_EQ(Drop(pad.DropPad, data), ui::vbDropEffectNone);
    RunFor(500);
    gfWebImport = false;
    EXPECT_EQ(records::Rst()->RecordCount(), before);
}

TEST_F(DropTarget, AnAddressAnsweredNoMakesNoRecord) {
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbNo, "Did you just drag a URL");
    AnswerMsgBox(ui::vbOK, "Images that are used as links cannot");
    ui::DataObject data;
    data.SetText("http://example.org/page.htm");
    DropOnPad(data);
    EXPECT_TRUE(Shown("Images that are used as links cannot"));
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    ExpectIdle();
}

TEST_F(DropTarget, AConfirmedAddressBecomesASavedPageRecord) {
    testhttp::Server server;
    server.Page("/page.htm", "<html><head><title>A dropped page</title></head>"
                             "<body><p>Words of the dropped page.</p><img src=\"photo.gif\"></body></html>");
    server.Page("/photo.gif", "GIF89a picture", "image/gif");
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbYes, "Did you just drag a URL");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    ui::DataObject data;
    data.SetText(server.Url("/page.htm"));
    DropOnPad(data);
    RunFor(3000);
    auto& rs = records::Rst();
    ASSERT_EQ(rs->RecordCount(), before + 1);
    const std::int32_t doc = vb::CLng(rs->Value("DocNum"));
    EXPECT_EQ(vb::ToText(rs->Value("SectionName")), server.Url("/page.htm"));
    EXPECT_EQ(vb::ToText(rs->Value("WebRoot")), "page.htm");
    EXPECT_EQ(vb::ToText(rs->Value("Title")), "A dropped page");
    for (const char* name : {"page.htm", "photo.gif"})
        EXPECT_TRUE(fs::exists(DataFolder() / "Web" / std::to_string(doc) / name)) << name;
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/page.htm"), std::string::npos);
    ExpectIdle();
}

// A picture's address opens in the program's browser so that the picture
// can be dragged; saved from there with Save Web Page, the user lands on
// the new record's own window showing the saved copy, nothing left to save.
TEST_F(DropTarget, AnImageAddressOpenedForDraggingIsSavedAndTheNewRecordShown) {
    testhttp::Server server;
    server.Page("/pic.gif", "GIF89a picture", "image/gif");
    AnswerMsgBox(ui::vbOK, "Images can't be dragged from");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    ui::DataObject data;
    data.SetText(server.Url("/pic.gif"));
    DropOnPad(data);
    ASSERT_TRUE(Shown("Images can't be dragged from"));
    for (int t = 0; t < 100 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    child::frmChildForm* live = child::ActiveChild();
    ASSERT_NE(live, nullptr);
    ASSERT_EQ(live->WebBrowser1.LocationURL(), server.Url("/pic.gif"));
    ASSERT_TRUE(f_->rtbDropPad.Visible());

    const long before = records::Rst()->RecordCount();
    ChoosePopupItem("SaveWebPageWB");
    f_->rtbDropPad.UserClick();
    for (int t = 0; t < 100 && (records::Rst()->RecordCount() != before + 1 || IsImportBusy()); ++t) RunFor(100);
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_EQ(doc, records::GetLastDBRecord());
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(child::FindChildByDocNum(doc), child::giMDI) << "the new record's own window is the one shown";
    EXPECT_TRUE(shown->WebBrowser1.Visible());
    EXPECT_FALSE(shown->Text1.Visible());
    EXPECT_NE(shown->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/"), std::string::npos)
        << shown->WebBrowser1.LocationURL();
    EXPECT_FALSE(f_->Toolbar1.Buttons(vb::Variant(17)).Enabled()) << "nothing to save";
    EXPECT_EQ(child::giLastOpenedChild, 0);
    EXPECT_EQ(child::giChangedMDI, 0);
    EXPECT_FALSE(gfRecChanged);
    ExpectIdle();
}

// A dropped Internet shortcut is opened in the desktop's browser only when
// it names a web address; one that names a local file, a program or a
// script opens nothing, on either pad.
TEST_F(DropTarget, ADroppedShortcutOpensOnlyAWebAddress) {
    auto opener = std::make_shared<os::RecordingOpener>();
    os::SetOpener(opener);
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>The live page</title></head><body><p>Live words.</p></body></html>");
    const std::string document = "file://" + File("letter.txt", "A letter kept on the disk").string();
    struct Case {
        const char* what;
        std::string target;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"a web page", "http://example.org/page.htm", true},
        {"a local file", document, false},
        {"a program", "file:///usr/bin/xterm", false},
        {"a program whose name holds http", "file:///opt/tools/http-helper", false},
        {"a script", "javascript:alert(1)", false},
    };
    for (const bool mainPad : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mainPad ? " on the main window's pad" : " on the drop target"));
            if (mainPad) {
                // The main window's pad shows beside a live page.
                child::frmChildForm* live = nullptr;
                for (int i = 1; i <= child::UBoundMDI(); ++i)
                    if (child::MDI(i) && child::fState(i).Icon == "online") live = child::MDI(i);
                if (live) {
                    live->UserActivate();
                } else {
                    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
                    gsTxtAddress = server.Url("/live.htm");
                    ASSERT_TRUE(child::ShowNewChild("frmaddress"));
                }
                for (int t = 0; t < 100 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
                ASSERT_TRUE(f_->rtbDropPad.Visible());
            }
            const std::size_t boxes = Boxes().size();
            const long rows = records::Rst()->RecordCount();
            const fs::path url = File("site.url", "[InternetShortcut]\r\nURL=" + c.target + "\r\n");
            if (c.opens) AnswerMsgBox(ui::vbOK, "will now be opened in your default");
            else if (mainPad) AnswerMsgBox(ui::vbOK, "Unknown data format.");
            ui::DataObject data;
            data.SetFiles({url.string()});
            if (mainPad) {
                Drop(f_->rtbDropPad, data);
                RunFor(1500);
            } else {
                DropOnPad(data);
            }
            EXPECT_EQ(opener->opened, c.opens ? std::vector<std::string>{c.target} : std::vector<std::string>{});
            bool told = false;
            for (std::size_t i = boxes; i < Boxes().size(); ++i)
                told = told || Boxes()[i].prompt.find("will now be opened") != std::string::npos;
            EXPECT_EQ(told, c.opens);
            // The drop target keeps what it does not open as the text it is.
            if (!mainPad) EXPECT_EQ(records::Rst()->RecordCount(), c.opens ? rows : rows + 1);
            opener->opened.clear();
        }
    }
    os::SetOpener(nullptr);
    // A shortcut that was not opened is no source of the next capture.
    ExpectTheNextTextTitledByItself("Words after the shortcuts");
    ExpectIdle();
}

TEST_F(DropTarget, CopiedTextIsAddedToTheOpenWordProcessorRecord) {
    ui::DataObject first;
    first.SetText("The record the text is added to");
    DropOnPad(first);
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    const long rows = records::Rst()->RecordCount();
    ui::Clipboard().Clear();
    ui::Clipboard().SetText("Words copied from elsewhere");
    capture::form4Form& pad = *capture::form4;
    ChoosePopupItem("AddCopiedToCurrent");
    pad.DropPad.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
    RunFor(1000);
    EXPECT_EQ(records::Rst()->RecordCount(), rows);
    EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), doc);
    const std::string shown = ShownText();
    EXPECT_NE(shown.find("The record the text is added to"), std::string::npos);
    EXPECT_NE(shown.find("  Words copied from elsewhere"), std::string::npos);
    EXPECT_NE(RowText().find("Words copied from elsewhere"), std::string::npos) << "saved at once";
    ExpectIdle();
    // With nothing on the clipboard, nothing is added.
    ui::Clipboard().Clear();
    AnswerMsgBox(ui::vbOK, "No text is on the Clipboard.");
    ChoosePopupItem("AddCopiedToCurrent");
    pad.DropPad.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
    RunFor(500);
    EXPECT_TRUE(Shown("No text is on the Clipboard."));
    EXPECT_EQ(ShownText(), shown);

    // The current record is another text record than the one the window in
    // front shows: refused, and neither record takes the text.
    ui::DataObject second;
    second.SetText("Another text record");
    DropOnPad(second);
    const std::int32_t other = vb::CLng(records::Rst()->Value("DocNum"));
    ASSERT_NE(other, doc);
    const std::string otherText = RowText();
    records::Rst()->FindFirst("DocNum = ?", {vb::Variant(doc)});
    ASSERT_FALSE(records::Rst()->NoMatch());
    const std::string docText = RowText();
    ui::Clipboard().SetText("Words for no record");
    AnswerMsgBox(ui::vbOK, "no window shows it now.");
    ChoosePopupItem("AddCopiedToCurrent");
    pad.DropPad.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
    RunFor(500);
    EXPECT_TRUE(Shown("no window shows it now."));
    EXPECT_EQ(ShownText().find("Words for no record"), std::string::npos);
    EXPECT_EQ(RowText(), docText);
    records::Rst()->FindFirst("DocNum = ?", {vb::Variant(other)});
    EXPECT_EQ(RowText(), otherText);
}

fs::path Picture(const fs::path& path) {
    fs::create_directories(path.parent_path());
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    img.save(QString::fromStdString(path.string()));
    return path;
}

// The pictures of a record, as the viewer lists them.
std::vector<std::string> ImageRows(std::int32_t doc) {
    std::vector<std::string> rows;
    dao::RecordsetPtr r = records::Db()->OpenRecordset(
        "SELECT ImagePath FROM Images WHERE DocNum = ? ORDER BY ImagePath", dao::dbOpenSnapshot, {vb::Variant(doc)});
    for (; !r->EOF_(); r->MoveNext()) rows.push_back(vb::CStr(r->Value("ImagePath")));
    return rows;
}

TEST_F(DropTarget, DroppedPicturesBecomeTheRecordsImages) {
    ui::DataObject first;
    first.SetText("The record the picture goes to");
    DropOnPad(first);
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    const long rows = records::Rst()->RecordCount();

    // A picture from the disk, added to the current record where it lies.
    const fs::path disk = Picture(S().Home() / "dropped" / "sunset.png");
    AnswerMsgBox(ui::vbYes, "Add  sunset.png  to the current record ?");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    ui::DataObject picture;
    picture.SetFiles({disk.string()});
    EXPECT_EQ(DropOnPad(picture), ui::vbDropEffectCopy);
    EXPECT_TRUE(Shown("Add  sunset.png  to the current record ?"));
    EXPECT_EQ(records::Rst()->RecordCount(), rows);
    EXPECT_EQ(ImageRows(doc), std::vector<std::string>{disk.string()});
    ExpectIdle();
    // The viewer shows it as the record's picture.
    f_->Toolbar1.UserClickButton(13);
    RunFor(300);
    ASSERT_TRUE(::Form3.IsLoaded());
    EXPECT_EQ(::Form3->cboImages.Text(), "sunset.png");
    ASSERT_TRUE(::Form3->imgMain.Picture());
    EXPECT_EQ(::Form3->imgMain.Picture()->Path(), disk.string());
    ::Form3->cmdClose.UserClick();
    RunFor(300);

    // A picture dragged out of a web page (a file of the browser cache, the
    // page named by the browser), answered No: copied into the data folder's
    // Images, a record of its own with the page as its source.
    auto cache = inet::UrlCache::Default();
    ASSERT_TRUE(cache);
    const fs::path web = Picture(cache->Folder() / "pics" / "logo.png");
    AnswerMsgBox(ui::vbNo, "Add logo.png to the current record ?");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    ui::DataObject webPicture;
    webPicture.SetFiles({web.string()});
    webPicture.SetText("http://example.org/gallery.htm", ui::vbCFSourceUrl);
    DropOnPad(webPicture);
    EXPECT_TRUE(Shown("Add logo.png to the current record ?"));
    ASSERT_EQ(records::Rst()->RecordCount(), rows + 1);
    const std::int32_t own = vb::CLng(records::Rst()->Value("DocNum"));
    EXPECT_NE(own, doc);
    EXPECT_EQ(ImageRows(own), std::vector<std::string>{"logo.png"});
    EXPECT_TRUE(fs::exists(DataFolder() / "Images" / "logo.png"));
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), "http://example.org/gallery.htm");
    EXPECT_EQ(ImageRows(doc).size(), 1u);
    ExpectIdle();
}

// The main window's own pad, beside the live page of the program's browser.
// Table cells in a dropped selection: the user is asked whether the record
// keeps the plain text instead; on the drop target from four cells on (one
// or two are mostly a page's layout), on the pad beside the program's own
// page from one.
TEST_F(DropTarget, TableCellsInADropAskWhetherToKeepThePlainText) {
    testhttp::Server server;
    server.Page("/table.htm", "<html><head><title>Tide table</title></head><body><p>Tides</p></body></html>");
    auto table = [](int cells) {
        std::string html = "<table><tr>";
        for (int i = 0; i < cells; ++i) html += "<td><b>cell " + std::to_string(i) + "</b></td>";
        return html + "</tr></table>";
    };
    auto asked = [this](std::size_t mark) {
        for (std::size_t i = mark; i < Boxes().size(); ++i)
            if (Boxes()[i].prompt.find("This document  may contain table ") != std::string::npos) return true;
        return false;
    };
    // The cells' bold words are bold still: the rich text was kept.
    auto bold = [this] {
        child::frmChildForm* a = child::ActiveChild();
        if (!a) return false;
        a->Text1.SelStart(static_cast<int>(ShownText().find("cell 0")) + 1);
        return vb::CBool(a->Text1.SelBold());
    };
    auto selection = [&](int cells) {
        ui::DataObject d;
        d.SetText(table(cells), ui::vbCFHTML);
        d.SetText("cell 0 cell 1 cell 2 cell 3", ui::vbCFText);
        d.SetText(server.Url("/table.htm"), ui::vbCFSourceUrl);
        return d;
    };
    struct Case {
        int cells;
        bool asked;
        int first, second;  // the answers (0: none)
        bool plain;         // the record keeps the plain text, not the rich
    };
    for (const Case& c : {Case{3, false, 0, 0, false}, Case{4, true, ui::vbYes, ui::vbYes, true},
                          Case{4, true, ui::vbYes, ui::vbNo, false}, Case{5, true, ui::vbNo, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.cells) + " cells");
        if (c.first) AnswerMsgBox(c.first, "This document  may contain table ");
        if (c.second) AnswerMsgBox(c.second, "Do you want to keep");
        const std::size_t mark = Boxes().size();
        const long before = records::Rst()->RecordCount();
        ui::DataObject d = selection(c.cells);
        DropOnPad(d);
        ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
        EXPECT_EQ(asked(mark), c.asked);
        EXPECT_EQ(bold(), !c.plain);
        EXPECT_NE(ShownText().find("cell 0"), std::string::npos);
        ExpectIdle();
    }

    // The main window's own pad beside the live page: one cell is enough.
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server.Url("/table.htm");
    ASSERT_TRUE(child::ShowNewChild("frmaddress"));
    for (int t = 0; t < 100 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    ASSERT_TRUE(f_->rtbDropPad.Visible());
    AnswerMsgBox(ui::vbYes, "This document  may contain table ");
    AnswerMsgBox(ui::vbYes, "Do you want to keep");
    const std::size_t mark = Boxes().size();
    ui::DataObject one;
    one.SetText(table(1), ui::vbCFHTML);
    one.SetText("cell 0", ui::vbCFText);
    Drop(f_->rtbDropPad, one);
    RunFor(1500);
    EXPECT_TRUE(asked(mark));
    EXPECT_FALSE(bold()) << "the plain text kept";
    EXPECT_NE(ShownText().find("cell 0"), std::string::npos);
}

TEST_F(DropTarget, TextAndFilesDroppedOnTheMainWindowsPadBecomeRecords) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>The live page</title></head><body><p>Live words.</p></body></html>");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server.Url("/live.htm");
    ASSERT_TRUE(child::ShowNewChild("frmaddress"));
    for (int t = 0; t < 100 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    ASSERT_TRUE(f_->rtbDropPad.Visible());
    auto dropOnPad = [&](ui::DataObject& d) {
        const int effect = Drop(f_->rtbDropPad, d);
        RunFor(1500);
        return effect;
    };

    long rows = records::Rst()->RecordCount();
    ui::DataObject selection;
    selection.SetText("<p>Some <b>chosen</b> words of the live page</p>", ui::vbCFHTML);
    selection.SetText("Some chosen words of the live page", ui::vbCFText);
    dropOnPad(selection);
    ASSERT_EQ(records::Rst()->RecordCount(), rows + 1);
    EXPECT_NE(ShownText().find("Some chosen words of the live page"), std::string::npos);
    EXPECT_NE(RowText().find("{\\rtf"), std::string::npos);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), server.Url("/live.htm"));
    ExpectIdle();
    EXPECT_FALSE(gfRtbDropPadDrop);

    // Back to the live page, whose pad takes a file next.
    for (int i = 1; i <= child::UBoundMDI(); ++i)
        if (child::MDI(i) && child::fState(i).Icon == "online") child::MDI(i)->UserActivate();
    for (int t = 0; t < 50 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    ASSERT_TRUE(f_->rtbDropPad.Visible());
    rows = records::Rst()->RecordCount();
    const fs::path text = File("pad.txt", "A file dropped on the pad\r\nand its second line");
    ui::DataObject file;
    file.SetFiles({text.string()});
    dropOnPad(file);
    ASSERT_EQ(records::Rst()->RecordCount(), rows + 1);
    EXPECT_EQ(ShownText().substr(0, 25), "A file dropped on the pad");
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), text.string());
    EXPECT_FALSE(gfRtbDropPadDrop);

    for (int i = 1; i <= child::UBoundMDI(); ++i)
        if (child::MDI(i) && child::fState(i).Icon == "online") child::MDI(i)->UserActivate();
    for (int t = 0; t < 50 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    rows = records::Rst()->RecordCount();
    const fs::path binary = File("tool.bin", std::string("\x7f" "ELF\0\0\0\1", 8));
    AnswerMsgBox(ui::vbOK, "You dropped  an unknown  file  type");
    ui::DataObject program;
    program.SetFiles({binary.string()});
    dropOnPad(program);
    EXPECT_TRUE(Shown("You dropped  an unknown  file  type"));
    EXPECT_EQ(records::Rst()->RecordCount(), rows);
    EXPECT_FALSE(gfRtbDropPadDrop);

    // Text dragged out of a file the program's own explorer opened, while
    // its dialog is open (the main window shows the explorer's state): a
    // record of the text alone, not of the live page beside it.
    for (int i = 1; i <= child::UBoundMDI(); ++i)
        if (child::MDI(i) && child::fState(i).Icon == "online") child::MDI(i)->UserActivate();
    for (int t = 0; t < 50 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    rows = records::Rst()->RecordCount();
    glExplorerHwnd = 7;
    f_->lblImportStatus.Caption(kExplorerStatus);
    ui::DataObject fromExplorer;
    fromExplorer.SetText("Lines of a file opened in the explorer");
    dropOnPad(fromExplorer);
    ASSERT_EQ(records::Rst()->RecordCount(), rows + 1);
    EXPECT_EQ(ShownText().substr(0, 38), "Lines of a file opened in the explorer");
    EXPECT_FALSE(Shown("You may  have  dragged  images")) << "no page text was gathered";
    EXPECT_EQ(glExplorerHwnd, 0) << "the capture's end forgets the explorer";
    EXPECT_FALSE(gbNoSourceUrl);
    EXPECT_FALSE(gfRtbDropPadDrop);
}

// A picture dropped on the main window's pad beside the live page goes to
// the record shown; it is no source of the next capture either.
TEST_F(DropTarget, APictureOnTheMainWindowsPadIsNoSourceOfTheNextCapture) {
    ui::DataObject first;
    first.SetText("The record the picture goes to");
    DropOnPad(first);
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>The live page</title></head><body><p>Live words.</p></body></html>");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server.Url("/live.htm");
    ASSERT_TRUE(child::ShowNewChild("frmaddress"));
    for (int t = 0; t < 100 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    ASSERT_TRUE(f_->rtbDropPad.Visible());
    const fs::path disk = Picture(S().Home() / "dropped" / "sunset.png");
    AnswerMsgBox(ui::vbYes, "sunset.png");
    AnswerMsgBox(ui::vbNo, "To  view  this  image");
    ui::DataObject picture;
    picture.SetFiles({disk.string()});
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    Drop(f_->rtbDropPad, picture);
    RunFor(1500);
    EXPECT_EQ(ImageRows(doc), std::vector<std::string>{disk.string()});
    ExpectTheNextTextTitledByItself("Words after the picture");
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), "");
    ExpectIdle();
}

// A picture picked through the viewer's Add dialog leaves no trace of a
// file dialog behind: the drop pad does not take its next text for text
// out of a file the explorer opened.
TEST_F(DropTarget, ThePictureDialogLeavesNoExplorerMarkForThePad) {
    ui::DataObject first;
    first.SetText("The record the picture goes to");
    DropOnPad(first);
    f_->Toolbar1.UserClickButton(13);
    RunFor(300);
    ASSERT_TRUE(::Form3.IsLoaded());
    AnswerFileDialog(Picture(S().Home() / "pictures" / "harbour.png").string());
    ::Form3->cmdAddImage.UserClick();
    RunFor(300);
    ASSERT_EQ(::Form3->cboImages.Text(), "harbour.png");
    ::Form3->cmdClose.UserClick();
    RunFor(300);
    EXPECT_EQ(glExplorerHwnd, 0);
}

// Add Web Page Selection: the live page's selection goes at the end of the
// word-processor record the user had open before the live page.
TEST_F(DropTarget, TheLivePagesSelectionIsAddedToTheRecordShownBeforeIt) {
    testhttp::Server server;
    server.Page("/live.htm", "<html><head><title>The live page</title></head><body><p>Intro words.</p>"
                             "<p>Chosen <b>bold</b> words of the page.</p></body></html>");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server.Url("/live.htm");
    ASSERT_TRUE(child::ShowNewChild("frmaddress"));
    for (int t = 0; t < 100 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
    ASSERT_TRUE(f_->rtbDropPad.Visible());
    // The pad's tooltip, as the tooltip setting says.
    for (const char* setting : {"True", "False"}) {
        mainwin::StorePref("Pref11", vb::Variant(setting));
        f_->rtbDropPad.UserMouseMove(0, 0, 5, 5);
        EXPECT_EQ(f_->rtbDropPad.ToolTipText(),
                  std::string(setting) == "True" ? "Internal Drop Target - Click for an Import Menu" : "");
    }
    ui::DataObject first;
    first.SetText("{\\rtf1\\ansi The record the selection goes to\\par}", ui::vbCFRTF);
    Drop(f_->rtbDropPad, first);
    RunFor(1500);
    const std::int32_t doc = vb::CLng(records::Rst()->Value("DocNum"));
    const long rows = records::Rst()->RecordCount();
    child::frmChildForm* live = nullptr;
    for (int i = 1; i <= child::UBoundMDI(); ++i)
        if (child::MDI(i) && child::fState(i).Icon == "online") live = child::MDI(i);
    ASSERT_NE(live, nullptr);
    auto backToLive = [&] {
        live->UserActivate();
        for (int t = 0; t < 50 && !f_->rtbDropPad.Visible(); ++t) RunFor(100);
        ASSERT_TRUE(f_->rtbDropPad.Visible());
    };
    backToLive();
    ASSERT_TRUE(live->WebBrowser1.Document()->SelectText("Chosen bold words of the page."));
    ChoosePopupItem("AddSelectionToCurrentWB");
    f_->rtbDropPad.UserClick();
    RunFor(1000);
    EXPECT_EQ(records::Rst()->RecordCount(), rows);
    EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), doc);
    const std::string shown = ShownText();
    EXPECT_EQ(shown.rfind("The record the selection goes to", 0), 0u) << shown;
    EXPECT_NE(shown.find("    " + server.Url("/live.htm")), std::string::npos) << shown;
    EXPECT_NE(shown.find("Chosen bold words of the page."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Intro words"), std::string::npos) << "only the selection";
    EXPECT_NE(RowText().find("Chosen"), std::string::npos) << "saved at once";
    EXPECT_EQ(f_->lblImportStatus.Caption(), "  Offline  (saved)");
    EXPECT_FALSE(IsImportBusy());
    EXPECT_TRUE(gsTask.empty());

    // Nothing selected: the box, the record's text stays as it was, and the
    // user is left on the live page to select something.
    backToLive();
    live->WebBrowser1.Document()->ClearSelection();
    const std::string status = f_->lblImportStatus.Caption();
    const std::string address = f_->txtAddress.Text();
    AnswerMsgBox(ui::vbOK, "Couldn't find any selected");
    ChoosePopupItem("AddSelectionToCurrentWB");
    f_->rtbDropPad.UserClick();
    RunFor(1000);
    EXPECT_TRUE(Shown("Couldn't find any selected"));
    child::frmChildForm* record = child::MDI(child::FindChildByDocNum(doc));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Text1.Text(), shown);
    EXPECT_EQ(child::ActiveChild(), live);
    EXPECT_TRUE(f_->rtbDropPad.Visible());
    EXPECT_EQ(f_->lblImportStatus.Caption(), status);
    EXPECT_EQ(f_->txtAddress.Text(), address);
    EXPECT_FALSE(IsImportBusy());

    // The record's window closed: no word processor shows the record, so
    // the selection goes nowhere, not into the live page's hidden editor,
    // and the box says why.
    const std::string row = RowText();
    ASSERT_TRUE(CloseWindow(*record));
    backToLive();
    ASSERT_TRUE(live->WebBrowser1.Document()->SelectText("Chosen bold words of the page."));
    AnswerMsgBox(ui::vbOK, "no window shows it now.");
    ChoosePopupItem("AddSelectionToCurrentWB");
    f_->rtbDropPad.UserClick();
    RunFor(1000);
    EXPECT_EQ(vb::CLng(records::Rst()->Value("DocNum")), doc);
    EXPECT_EQ(RowText(), row);
    EXPECT_EQ(live->Text1.Text().find("Chosen"), std::string::npos) << live->Text1.Text();
    EXPECT_EQ(records::Rst()->RecordCount(), rows);
    EXPECT_FALSE(IsImportBusy());
}

}  // namespace
}  // namespace programtest
