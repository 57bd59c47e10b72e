// The drop target's commands for a page shown in another program, on the
// desktop view from the program's own start: what this desktop offers of
// that page is what the user copied from it, and the page's address a
// browser puts beside it. Save Selected Text keeps the copy as a record of
// that page; Add Web Page Selection adds it to the record shown; Save Web
// Page saves the page the copy came from, or else the page something is
// selected on. Whatever is highlighted elsewhere meanwhile (the primary
// selection) never takes the place of the copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/capture_state.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/ui/data_object.h"
#include "platform/ui/services.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

class OtherProgramText : public MainWindowStart {
protected:
    // The drop target of Ctrl+T, and the item of its menu as its pad's
    // popup gives it.
    capture::form4Form& DropTarget() {
        if (!capture::form4.IsLoaded()) {
            AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
            Form().Toolbar1.UserClickButton(15);
            EXPECT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
        }
        return *capture::form4;
    }
    // What a browser's page holds selected: its words, their markup and
    // the page's address beside them.
    static ui::DataObject Selected(const std::string& words, const std::string& page) {
        ui::DataObject d;
        d.SetText(words, ui::vbCFText);
        d.SetText("<p><b>" + words + "</b></p>", ui::vbCFHTML);
        d.SetText(page, ui::vbCFSourceUrl);
        return d;
    }
    std::string Stored(const char* column) { return vb::ToText(records::Rst()->Value(column)); }
};

TEST_F(OtherProgramText, SaveSelectedTextKeepsTheCopyAsARecordOfItsPage) {
    testhttp::Server server;
    server.Page("/heron.htm", "<html><head><title>Herons</title></head><body><p>Herons wade at dawn.</p></body></html>");
    StartProgram(true);
    nav::gbDropHintShown = true;
    capture::form4Form& pad = DropTarget();
    ASSERT_FALSE(HasFatalFailure());

    // Nothing copied: the user is told what to do.
    ui::DataObject highlighted;
    highlighted.SetText("tail -f /var/log/syslog", ui::vbCFText);
    Services().SetSelection(highlighted);
    ui::Clipboard().Clear();
    AnswerMsgBox(ui::vbOK, "No text is on the Clipboard.");
    const long before = records::Rst()->RecordCount();
    pad.SaveSelectionOnPage.Click();
    SettleStep();
    EXPECT_TRUE(Shown("No text is on the Clipboard."));
    EXPECT_EQ(records::Rst()->RecordCount(), before);

    ui::Clipboard().SetContents(Selected("Herons wade at dawn.", server.Url("/heron.htm")));
    DropTarget().SaveSelectionOnPage.Click();
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 15000));
    EXPECT_NE(Stored("Text1").find("Herons wade at dawn."), std::string::npos) << Stored("Text1");
    EXPECT_NE(Stored("Text1").find("{\\rtf"), std::string::npos) << "the selection's markup is kept as rich text";
    EXPECT_EQ(Stored("SectionName"), server.Url("/heron.htm"));
    EXPECT_EQ(Stored("Text1").find("tail -f"), std::string::npos) << "the highlight elsewhere is not the copy";
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->Text1.Text().find("Herons wade at dawn."), std::string::npos);
    Exit(true);
}

TEST_F(OtherProgramText, AddWebPageSelectionAddsTheCopyUnderItsPagesAddress) {
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    child::frmChildForm* text = AddTextRecordFromTheMenu();
    ASSERT_NE(text, nullptr);
    const std::string page = "https://example.org/notes/page.html";
    ui::Clipboard().SetContents(Selected("A selected sentence.", page + "#part"));
    Services().SetSelection(Selected("A line highlighted later.", "https://example.org/other.html"));
    capture::form4Form& pad = DropTarget();
    ASSERT_FALSE(HasFatalFailure());
    // The item of the pad's menu is there to be chosen.
    ChoosePopupItem("AddSelectionToCurrent");
    pad.DropPad_MouseDown(ui::vbLeftButton, 0, 10, 10);
    ASSERT_TRUE(SettleUntil([&] { return text->Text1.Text().find("A selected sentence.") != std::string::npos; }, 10000))
        << "enabled: " << pad.AddSelectionToCurrent.Enabled();
    EXPECT_NE(text->Text1.Text().find(page), std::string::npos) << "headed by the page's address: " << text->Text1.Text();
    EXPECT_EQ(text->Text1.Text().find("#part"), std::string::npos);
    EXPECT_EQ(text->Text1.Text().find("highlighted later"), std::string::npos) << text->Text1.Text();
    EXPECT_NE(Stored("Text1").find("A selected sentence."), std::string::npos) << "stored with the record";
    EXPECT_EQ(f.txtRecNum.Text(), vb::CStr(text->Text1.Tag()));
    Exit(true);
}

// Save Web Page of the page a copy names, else of the page something is
// highlighted on: the copy's page wins over the highlight's.
class OtherProgramPage : public OtherProgramText {
protected:
    void SavesPage(bool copied, const char* saved) {
        testhttp::Server server;
        server.Page("/pond.htm", "<html><head><title>The pond</title></head><body><p>Words of the pond</p></body></html>");
        server.Page("/reeds.htm", "<html><head><title>Reeds</title></head><body><p>Words of the reeds</p></body></html>");
        StartProgram(true);
        nav::gbDropHintShown = true;
        ui::Clipboard().Clear();
        if (copied) ui::Clipboard().SetContents(Selected("Words of the reeds", server.Url("/reeds.htm")));
        Services().SetSelection(Selected("Words of the pond", server.Url("/pond.htm")));
        capture::form4Form& pad = DropTarget();
        ASSERT_FALSE(HasFatalFailure());
        const long before = records::Rst()->RecordCount();
        pad.SavePage.Click();
        ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 30000));
        EXPECT_EQ(Stored("SectionName"), server.Url(saved));
        const fs::path file = DataFolder() / "Web" / Stored("DocNum") / fs::path(saved).filename();
        EXPECT_TRUE(fs::exists(file)) << file;
        Exit(true);
    }
};

TEST_F(OtherProgramPage, SaveWebPageSavesThePageTheCopyCameFrom) { SavesPage(true, "/reeds.htm"); }

TEST_F(OtherProgramPage, SaveWebPageWithNothingCopiedSavesThePageSomethingIsSelectedOn) {
    SavesPage(false, "/pond.htm");
}

}  // namespace
}  // namespace programtest
