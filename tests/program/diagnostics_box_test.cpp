// The developer's report on the active record window, as its user opens it
// on the desktop: the access code typed into the keyword box, then a Ctrl
// click on the browser bar's Stop button. Each line names one value of the
// window that is really active (a saved page, a live page) and of the
// state the program holds for it.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/program_state.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "http/test_server.h"
#include "main_window_start.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/form.h"
#include "platform/vb/strings.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class DiagnosticsBox : public MainWindowStart {
protected:
    static constexpr const char* kTitle = "    Active Child Properties";

    // The access code typed into the keyword box, and a Ctrl click on Stop:
    // the lines of the box that comes up ("" when none does).
    std::vector<std::string> Report() {
        mainwin::Form1Form& f = Form();
        QWidget* keys = W(f.txtAddKey);
        EXPECT_NE(keys, nullptr);
        if (!keys) return {};
        if (f.txtAddKey.Text() != "vault81") {
            Click(keys, keys->rect().center());
            KeyIn(keys, "vault81");
        }
        QWidget* stop = W(f.cmdStopWB);
        EXPECT_NE(stop, nullptr);
        if (!stop || !stop->isVisible()) {
            ADD_FAILURE() << "the Stop button is not shown";
            return {};
        }
        const size_t before = Boxes().size();
        AnswerMsgBox(ui::vbOK, kTitle);
        QTest::mouseClick(stop, Qt::LeftButton, Qt::ControlModifier, stop->rect().center());
        SettleUntil(
            [&] {
                const auto shown = Boxes();
                for (size_t i = before; i < shown.size(); ++i)
                    if (shown[i].title == kTitle) return true;
                return false;
            },
            5000);
        const auto boxes = Boxes();
        for (size_t i = before; i < boxes.size(); ++i)
            if (boxes[i].title == kTitle) {
                std::vector<std::string> lines;
                std::string line;
                for (char ch : boxes[i].prompt) {
                    if (ch == mainwin::kCr) {
                        lines.push_back(line);
                        line.clear();
                    } else {
                        line += ch;
                    }
                }
                lines.push_back(line);
                return lines;
            }
        return {};
    }

    // The report's lines as label and value, in the order the box shows
    // them; lines 12 and 13 hold two of each.
    struct Line {
        std::string label, value;
    };
    static std::vector<Line> Values(const std::vector<std::string>& lines) {
        static const std::vector<std::vector<std::string>> labels = {
            {" Active child tag:  "},
            {"                giMDI:  "},
            {"         giPrevMDI:  "},
            {"        rst!DocNum:  "},
            {"         Text1.Tag:  "},
            {"             rst!Title:  "},
            {"        fState Icon:  "},
            {"       LocationURL:  "},
            {"fState(giMDI).BF:  "},
            {"      Len(Text1): "},
            {" MDI(giMDI).WB1.Busy: "},
            {" WB1.ReadyState_Complete: ", "            IsWBBlank: "},
            {"           IsNavigating: ", "             gsLastNav: "},
            {"     gsStatusText: "},
            {"     giChangedMDI: "},
            {" MDI(giMDI).WB1.Visible: "},
            {"     Doc Is Set: "},
            {" IsImporting: "},
            {"        gURL: "},
            {"    rst!WebRoot: "},
        };
        std::vector<Line> out;
        EXPECT_EQ(lines.size(), labels.size());
        for (size_t i = 0; i < lines.size() && i < labels.size(); ++i) {
            std::string rest = lines[i];
            for (size_t k = 0; k < labels[i].size(); ++k) {
                const std::string& label = labels[i][k];
                if (rest.compare(0, label.size(), label) != 0) {
                    ADD_FAILURE() << "line " << i + 1 << " is \"" << lines[i] << "\", not labelled \"" << label << "\"";
                    break;
                }
                rest = rest.substr(label.size());
                // The first value of a line of two ends where the second label starts.
                std::string value = rest;
                if (k + 1 < labels[i].size()) {
                    const size_t next = rest.find(labels[i][k + 1]);
                    value = rest.substr(0, next);
                    rest = next == std::string::npos ? std::string() : rest.substr(next);
                }
                out.push_back({label, value});
            }
        }
        return out;
    }
    static std::string Value(const std::vector<Line>& values, const std::string& label) {
        for (const Line& l : values)
            if (vb::Trim(l.label) == label) return l.value;
        ADD_FAILURE() << "no line " << label;
        return "?";
    }
    // The box shown now holds each of these values under its label.
    void ExpectReport(const std::vector<std::pair<std::string, std::string>>& expected) {
        const std::vector<Line> v = Values(Report());
        ASSERT_FALSE(v.empty()) << "no report";
        for (const auto& [label, value] : expected) EXPECT_EQ(Value(v, label), value) << label;
    }
};

TEST_F(DiagnosticsBox, TheReportShowsTheActiveSavedRecordAndThenTheActiveLivePage) {
    mainwin::Form1Form& f = StartProgram(true);
    child::frmChildForm* record = child::MDI(child::giMDI);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(record->WebBrowser1).find("Welcome to eNotra") != std::string::npos; },
                            15000));
    // The start over: its display check has run and the page's load ended.
    EXPECT_TRUE(SettleUntil(
        [&] {
            return !gfStartup && !mainwin::Form1a->Timer32.Enabled() && !record->WebBrowser1.Busy() &&
                   !nav::IsNavigating;
        },
        15000));
    const fs::path page = DataFolder() / "Web" / "1" / "eNotra.htm";
    const std::string pageUrl =
        QUrl::fromLocalFile(QString::fromStdString(page.string())).toString(QUrl::FullyEncoded).toStdString();
    // The first start's one window is the first of the window list, with
    // none before it; its record's text is the one the database keeps.
    const std::string slot = "1";
    const std::string textLength = std::to_string(vb::Len(Stored("Text1", 1)));
    ASSERT_NE(textLength, "0");

    // Without the code, or with Shift beside Ctrl, nothing comes up.
    {
        QWidget* stop = W(f.cmdStopWB);
        ASSERT_NE(stop, nullptr);
        const size_t before = Boxes().size();
        QTest::mouseClick(stop, Qt::LeftButton, Qt::ControlModifier, stop->rect().center());
        SettleStep();
        EXPECT_EQ(Boxes().size(), before);
    }

    // The saved tutorial page: the record's row, its window and its page.
    ExpectReport({
        {"Active child tag:", slot},
        {"giMDI:", slot},
        {"giPrevMDI:", "0"},
        {"rst!DocNum:", "1"},
        {"Text1.Tag:", "1"},
        {"rst!Title:", "eNotra Scrivlet Tutorial"},
        {"fState Icon:", "web"},
        {"LocationURL:", pageUrl},
        {"Len(Text1):", textLength},
        {"MDI(giMDI).WB1.Busy:", "False"},
        {"WB1.ReadyState_Complete:", "True"},
        {"IsWBBlank:", "False"},
        {"IsNavigating:", "False"},
        {"gsLastNav:", pageUrl},
        {"giChangedMDI:", "0"},
        {"MDI(giMDI).WB1.Visible:", "True"},
        {"Doc Is Set:", "True"},
        {"IsImporting:", "False"},
        {"rst!WebRoot:", "eNotra.htm"},
    });

    // A word typed into the notes marks this window's record as changed.
    QWidget* notes = W(f.txtSource);
    ASSERT_NE(notes, nullptr);
    Click(notes, notes->rect().center());
    KeyIn(notes, "tour");
    SettleUntil([&] { return std::to_string(child::giChangedMDI) == slot; }, 5000);
    ExpectReport({{"giChangedMDI:", slot}, {"gsStatusText:", "Done"}});

    // A live page from the home page setting, by File > New > Online Web
    // Browser: the report follows the new active window.
    const fs::path served = S().Root() / "served";
    fs::create_directories(served);
    std::ofstream(served / "live.htm") << "<html><head><title>Live</title></head><body><p>A live page</p></body></html>";
    testhttp::Server server{served};
    const std::string liveUrl = server.Url("/live.htm");
    mainwin::StorePref("PrefText01", vb::Variant(liveUrl));
    nav::gbDropHintShown = true;  // the first live page's hint is not this test's business
    QAction* online = MenuBarItem("mnuNewOpenWeb");
    ASSERT_TRUE(online && online->isEnabled());
    online->trigger();
    child::frmChildForm* live = nullptr;
    ASSERT_TRUE(SettleUntil(
        [&] {
            live = child::MDI(child::giMDI);
            return live && live != record && PageText(live->WebBrowser1).find("A live page") != std::string::npos;
        },
        15000));
    EXPECT_TRUE(SettleUntil(
        [&] { return !live->WebBrowser1.Busy() && !nav::IsNavigating && nav::gsLastNav == liveUrl; }, 15000));
    // The live window is the second of the list, the record's before it.
    ExpectReport({
        {"Active child tag:", "2"},
        {"giMDI:", "2"},
        {"giPrevMDI:", slot},
        {"Text1.Tag:", "online"},
        {"fState Icon:", "online"},
        {"LocationURL:", liveUrl},
        {"WB1.ReadyState_Complete:", "True"},
        {"IsWBBlank:", "False"},
        {"IsNavigating:", "False"},
        {"gsLastNav:", liveUrl},
        {"MDI(giMDI).WB1.Visible:", "True"},
        {"IsImporting:", "False"},
    });
    EXPECT_NE(vb::Trim(vb::CStr(live->Tag())), slot);

    Exit(true);
}

// The page-text viewer: with the code, a Ctrl click on Refresh opens it over
// the main window, named for the record, holding the text the record's
// window keeps; Ctrl alone later refills the open viewer.
TEST_F(DiagnosticsBox, CtrlRefreshWithTheCodeShowsTheRecordsTextInTheViewer) {
    mainwin::Form1Form& f = StartProgram(true);
    child::frmChildForm* record = child::MDI(child::giMDI);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return !record->Text1.Text().empty() && !gfStartup; }, 15000));
    QWidget* refresh = W(f.cmdRefreshWB);
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(refresh->isVisible());
    auto viewer = [] { return ui::FindForm("frmWebText"); };

    // Ctrl alone opens nothing.
    QTest::mouseClick(refresh, Qt::LeftButton, Qt::ControlModifier, refresh->rect().center());
    EXPECT_EQ(viewer(), nullptr);

    QWidget* keys = W(f.txtAddKey);
    ASSERT_NE(keys, nullptr);
    Click(keys, keys->rect().center());
    KeyIn(keys, "vault81");
    QTest::mouseClick(refresh, Qt::LeftButton, Qt::ControlModifier, refresh->rect().center());
    ASSERT_TRUE(SettleUntil([&] { return viewer() && viewer()->Visible(); }, 5000));
    EXPECT_EQ(viewer()->Caption(), "eNotra Web Page Text Viewer for Record #1");
    auto* box = dynamic_cast<rtf::RichTextBox*>(viewer()->FindControl("RichTextBox1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), record->Text1.Text());
    QWidget* shown = W(*box);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());

    // Ctrl alone, without the code, refills the open viewer.
    box->Text("stale");
    Click(keys, keys->rect().center());
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_Delete);
    ASSERT_TRUE(SettleUntil([&] { return f.txtAddKey.Text().empty(); }, 2000));
    QTest::mouseClick(refresh, Qt::LeftButton, Qt::ControlModifier, refresh->rect().center());
    EXPECT_TRUE(SettleUntil([&] { return box->Text() == record->Text1.Text(); }, 2000));
    viewer()->Unload();
    Exit(true);
}

}  // namespace
}  // namespace programtest
