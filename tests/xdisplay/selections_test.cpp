// Text from other programs on a real X display, through the program's own
// start: a browser that copied a selection owns the clipboard, a terminal
// that highlighted a line since owns the primary selection, each a program
// of its own offering the formats those programs offer. The drop target's
// Save Selected Text and Add Web Page Selection take what was copied, with
// the page the browser names beside it, and never the highlighted line.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QString>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/capture_state.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "child/frmchild.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "gui/qt_services.h"
#include "http/test_server.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"
#include "support/x_server.h"

namespace programtest {
namespace {

// The display of this test program, made before the first case makes the
// program's Qt application there. It ends with its last client, the test
// process, so that no connection of Qt's breaks under it at the end.
class OnXDisplay : public testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<testx::XServer>();
        if (server_->Running()) ::setenv("ENOTRA_TEST_X_DISPLAY", server_->Display().c_str(), 1);
    }
    void TearDown() override {
        if (QCoreApplication::instance()) server_->EndWithLastClient();
        server_.reset();
    }
    static std::string Why() { return server_ ? server_->Why() : "no display made"; }

private:
    static inline std::unique_ptr<testx::XServer> server_;
};
const testing::Environment* const kDisplay = testing::AddGlobalTestEnvironment(new OnXDisplay);

bool OnDisplay() { return std::getenv("ENOTRA_TEST_X_DISPLAY") != nullptr; }

using Formats = std::vector<std::pair<std::string, QByteArray>>;

// A program of its own that has copied (clipboard) or highlighted
// (selection) text in the formats given, as long as it runs.
class OtherProgram {
public:
    OtherProgram(const char* where, const Formats& formats) {
        QStringList args;
        for (const auto& [type, data] : formats) args << where << QString::fromStdString(type) << data.toHex();
        process_.start(ENOTRA_CLIPBOARD_OWNER, args);
        ready_ = process_.waitForStarted(10000) && process_.waitForReadyRead(10000) &&
                 process_.readAllStandardOutput().startsWith("ready");
    }
    ~OtherProgram() {
        process_.kill();
        process_.waitForFinished(10000);
    }
    bool Ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

// Boxes scripted as in every case; the clipboard and the primary
// selection the display's own, as the desktop view reads them.
class DisplaySelections : public ui::HeadlessServices {
public:
    DisplaySelections() { AnswerWheneverAsked("This page is taking a long"); }
    ui::DataObject ReadClipboard() override { return qt_.ReadClipboard(); }
    void WriteClipboard(const ui::DataObject& data) override { qt_.WriteClipboard(data); }
    ui::DataObject ReadSelection() override { return qt_.ReadSelection(); }

private:
    gui::QtServices qt_;
};

QByteArray Utf16(const std::string& text) {
    const QString s = QString::fromStdString(text);
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

// A terminal's line, highlighted after the copy was made.
constexpr char kTerminalLine[] = "ssh build@ci-runner-7";
Formats TerminalLine() { return {{"text/plain", kTerminalLine}}; }

class Selections : public MainWindowStart {
protected:
    void SetUp() override {
        if (!OnDisplay()) GTEST_SKIP() << OnXDisplay::Why();
        MainWindowStart::SetUp();
        StartProgram(true);
        nav::gbDropHintShown = true;
        ui::SetServices(&services_);
    }
    void TearDown() override {
        if (!OnDisplay()) return;
        ui::SetServices(&Services());
        for (const auto& m : services_.Failures()) ADD_FAILURE() << "unanswered: " << m;
        MainWindowStart::TearDown();
    }
    // Ctrl+T's drop target, as shown now (a capture makes it anew).
    capture::form4Form* DropTarget() {
        if (!capture::form4.IsLoaded()) {
            services_.AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
            Form().Toolbar1.UserClickButton(15);
            EXPECT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
        }
        return capture::form4.IfLoaded();
    }
    std::string Stored(const char* column) { return vb::ToText(records::Rst()->Value(column)); }
    // Until the desktop has told the program of what the other programs
    // copied and highlighted, as it has long before a user's next click.
    bool Offered(const std::string& copied, const std::string& highlighted) {
        QClipboard* clip = QGuiApplication::clipboard();
        return SettleUntil(
            [&] {
                return clip->text(QClipboard::Clipboard).toStdString() == copied &&
                       clip->text(QClipboard::Selection).toStdString() == highlighted;
            },
            5000);
    }
    static std::string Shows(const ui::Control& box) {
        auto* edit = qobject_cast<QLineEdit*>(W(box));
        return edit ? edit->text().toStdString() : std::string("(no box)");
    }
    DisplaySelections services_;
};

// Each browser names the page its copy came from in its own way: Chromium
// in a format of its own, Firefox in its own (as UTF-16), a program that
// writes the desktop's HTML clipboard the Windows way in its heading.
TEST_F(Selections, SaveSelectedTextKeepsWhatWasCopiedAndThePageItCameFrom) {
    testhttp::Server server;
    struct Copy {
        const char* browser;
        std::string words;
        Formats formats;
    };
    const std::string page = server.Url("/herons.htm");
    const std::vector<Copy> copies = {
        {"Chromium",
         "Herons wade at dawn.",
         {{"text/plain", "Herons wade at dawn."},
          {"text/html", "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"><p><b>Herons</b> wade "
                        "at dawn.</p>"},
          {"chromium/x-source-url", QByteArray::fromStdString(page + "?from=chromium")}}},
        {"Firefox",
         "Reed beds at dusk.",
         {{"text/plain", "Reed beds at dusk."},
          {"text/html", "<html><body>\n<!--StartFragment--><p><i>Reed</i> beds at dusk.</p><!--EndFragment-->\n"
                        "</body>\n</html>"},
          {"text/x-moz-url-priv", Utf16(page + "?from=firefox")}}},
        {"HTML heading",
         "Egrets nest in the alders.",
         {{"text/plain", "Egrets nest in the alders."},
          {"text/html", QByteArray::fromStdString("Version:0.9\r\nSourceURL:" + page + "?from=heading\r\n<html><body>"
                                                  "<p>Egrets nest in the alders.</p></body></html>")}}},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.browser);
        OtherProgram browser("clipboard", c.formats);
        OtherProgram terminal("selection", TerminalLine());
        ASSERT_TRUE(browser.Ready() && terminal.Ready());
        ASSERT_TRUE(Offered(c.words, kTerminalLine));
        capture::form4Form* pad = DropTarget();
        ASSERT_NE(pad, nullptr);
        const long before = records::Rst()->RecordCount();
        pad->SaveSelectionOnPage.Click();
        ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 15000));
        child::frmChildForm* shown = child::ActiveChild();
        ASSERT_NE(shown, nullptr);
        const std::string text = shown->Text1.Text();
        EXPECT_EQ(vb::Trim(text), c.words);
        EXPECT_NE(Stored("Text1").find("{\\rtf"), std::string::npos) << "the copy's markup kept as rich text";
        const std::string from = page + "?from=" + (c.browser == std::string("Chromium")  ? "chromium"
                                                    : c.browser == std::string("Firefox") ? "firefox"
                                                                                          : "heading");
        EXPECT_EQ(Stored("SectionName"), from);
        EXPECT_EQ(Shows(Form().txtURL), from) << "the header's Source box";
    }
}

TEST_F(Selections, AddWebPageSelectionAddsWhatWasCopiedUnderItsPage) {
    child::frmChildForm* record = AddTextRecordFromTheMenu();
    ASSERT_NE(record, nullptr);
    const std::string page = "https://example.org/field-notes/herons.html";
    OtherProgram browser("clipboard", {{"text/plain", "Herons wade at dawn."},
                                       {"text/html", "<meta http-equiv=\"content-type\" content=\"text/html; "
                                                     "charset=utf-8\"><p>Herons wade at dawn.</p>"},
                                       {"chromium/x-source-url", QByteArray::fromStdString(page)}});
    OtherProgram terminal("selection", TerminalLine());
    ASSERT_TRUE(browser.Ready() && terminal.Ready());
    ASSERT_TRUE(Offered("Herons wade at dawn.", kTerminalLine));
    capture::form4Form* pad = DropTarget();
    ASSERT_NE(pad, nullptr);
    services_.ChoosePopupItem("AddSelectionToCurrent");
    pad->DropPad_MouseDown(ui::vbLeftButton, 0, 10, 10);
    ASSERT_TRUE(SettleUntil([&] { return record->Text1.Text().find("Herons wade") != std::string::npos; }, 10000))
        << record->Text1.Text();
    const std::string text = record->Text1.Text();
    EXPECT_NE(text.find(page), std::string::npos) << "headed by the page's address: " << text;
    EXPECT_EQ(text.find("ssh build"), std::string::npos) << text;
    EXPECT_NE(Stored("Text1").find("Herons wade at dawn."), std::string::npos) << "stored with the record";
}

}  // namespace
}  // namespace programtest
