// The drop target's commands for a page shown in another program, on the
// desktop view from the program's own start: what this desktop offers of
// that page is what the user has selected there (the primary selection) or
// copied from it, and the page's address a browser puts beside it. Save
// Selected Text keeps the selection as a record of that page; Add Web Page
// Selection adds it to the record shown; Save Web Page saves the page the
// selection was made on.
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

TEST_F(OtherProgramText, SaveSelectedTextKeepsTheSelectionAsARecordOfItsPage) {
    testhttp::Server server;
    server.Page("/heron.htm", "<html><head><title>Herons</title></head><body><p>Herons wade at dawn.</p></body></html>");
    StartProgram(true);
    nav::gbDropHintShown = true;
    capture::form4Form& pad = DropTarget();
    ASSERT_FALSE(HasFatalFailure());

    // Nothing selected and nothing copied: the user is told what to do.
    Services().SetSelection({});
    ui::Clipboard().Clear();
    AnswerMsgBox(ui::vbOK, "No text is selected in another program,");
    const long before = records::Rst()->RecordCount();
    pad.SaveSelectionOnPage.Click();
    SettleStep();
    EXPECT_TRUE(Shown("No text is selected in another program,"));
    EXPECT_EQ(records::Rst()->RecordCount(), before);

    Services().SetSelection(Selected("Herons wade at dawn.", server.Url("/heron.htm")));
    DropTarget().SaveSelectionOnPage.Click();
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 15000));
    EXPECT_NE(Stored("Text1").find("Herons wade at dawn."), std::string::npos) << Stored("Text1");
    EXPECT_NE(Stored("Text1").find("{\\rtf"), std::string::npos) << "the selection's markup is kept as rich text";
    EXPECT_EQ(Stored("SectionName"), server.Url("/heron.htm"));
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->Text1.Text().find("Herons wade at dawn."), std::string::npos);
    Exit(true);
}

TEST_F(OtherProgramText, AddWebPageSelectionAddsTheSelectionUnderItsPagesAddress) {
    mainwin::Form1Form& f = StartProgram(true);
    nav::gbDropHintShown = true;
    child::frmChildForm* text = AddTextRecordFromTheMenu();
    ASSERT_NE(text, nullptr);
    const std::string page = "https://example.org/notes/page.html";
    Services().SetSelection(Selected("A selected sentence.", page + "#part"));
    capture::form4Form& pad = DropTarget();
    ASSERT_FALSE(HasFatalFailure());
    // The item of the pad's menu is there to be chosen.
    ChoosePopupItem("AddSelectionToCurrent");
    pad.DropPad_MouseDown(ui::vbLeftButton, 0, 10, 10);
    ASSERT_TRUE(SettleUntil([&] { return text->Text1.Text().find("A selected sentence.") != std::string::npos; }, 10000))
        << "enabled: " << pad.AddSelectionToCurrent.Enabled();
    EXPECT_NE(text->Text1.Text().find(page), std::string::npos) << "headed by the page's address: " << text->Text1.Text();
    EXPECT_EQ(text->Text1.Text().find("#part"), std::string::npos);
    EXPECT_NE(Stored("Text1").find("A selected sentence."), std::string::npos) << "stored with the record";
    EXPECT_EQ(f.txtRecNum.Text(), vb::CStr(text->Text1.Tag()));
    Exit(true);
}

TEST_F(OtherProgramText, SaveWebPageSavesThePageTheSelectionWasMadeOn) {
    testhttp::Server server;
    server.Page("/pond.htm", "<html><head><title>The pond</title></head><body><p>Words of the pond page</p></body></html>");
    StartProgram(true);
    nav::gbDropHintShown = true;
    // Some words selected on the page; no address copied.
    ui::Clipboard().Clear();
    Services().SetSelection(Selected("Words of the pond page", server.Url("/pond.htm")));
    capture::form4Form& pad = DropTarget();
    ASSERT_FALSE(HasFatalFailure());
    const long before = records::Rst()->RecordCount();
    pad.SavePage.Click();
    ASSERT_TRUE(SettleUntil([&] { return records::Rst()->RecordCount() == before + 1 && !IsImportBusy(); }, 30000));
    EXPECT_EQ(Stored("SectionName"), server.Url("/pond.htm"));
    const fs::path saved = DataFolder() / "Web" / Stored("DocNum") / "pond.htm";
    EXPECT_TRUE(fs::exists(saved)) << saved;
    Exit(true);
}

}  // namespace
}  // namespace programtest
