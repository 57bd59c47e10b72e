// The drop target's text commands and the tools beside them, through the
// program's own start: Save All Text loads the page whose address the user
// copied and makes a word-processor record of its text; Save Selected Text
// and Add Web Page Selection say why another program's selection cannot be
// had; the record window's Tools item opens the drop target; the e-mail text
// filter dialog stores its markers and cuts the record shown; the video
// page's question; the debug report of a saved page; too many of the
// program's own windows in the way. Headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/add_url.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/email_filter.h"
#include "capture/droptarget/ext_save_page.h"
#include "capture/droptarget/form4.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/form.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"
#include "drop_target_menu.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

const char* kPage =
    "<html><head><title>News of the day</title></head>"
    "<body><h1>Headline words</h1><p>The <b>story</b> told in a paragraph.</p></body></html>";

class DropTargetText : public DropTargetMenu {
protected:
    void SetUp() override {
        DropTargetMenu::SetUp();
        if (HasFatalFailure()) return;
        server_.Page("/news.htm", kPage);
        server_.Page("/youtube/watch", kPage);
    }
    void ExpectIdle() {
        EXPECT_FALSE(IsImportBusy());
        EXPECT_TRUE(gsTask.empty());
        EXPECT_FALSE(gfSaveAllText);
        EXPECT_FALSE(gfAddSelection);
        EXPECT_FALSE(gbCaptureNav);
        EXPECT_FALSE(records::gfOtherBrowser);
        EXPECT_TRUE(gUrl.empty());
    }
    // A word-processor record of text dropped on the drop target, shown in
    // its child.
    void NewTextRecord(const std::string& text) {
        ui::DataObject data;
        data.SetText(text);
        Drop(Open().DropPad, data);
        RunFor(1500);
        ASSERT_NE(child::ActiveChild(), nullptr);
    }
    int LiveChildren() const {
        int n = 0;
        for (int i = 1; i <= child::UBoundMDI(); ++i)
            if (child::MDI(i) && !child::fState(i).Deleted && vb::LCase(child::fState(i).Icon) == "online") ++n;
        return n;
    }

    testhttp::Server server_;
};

TEST_F(DropTargetText, SaveAllTextMakesARecordOfTheCopiedPagesText) {
    const std::string page = server_.Url("/news.htm");
    CopyText(page + "#top");
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    Choose("SaveAllText", 5000);
    auto& rs = records::Rst();
    ASSERT_EQ(rs->RecordCount(), before + 1);
    const std::string row = vb::ToText(rs->Value("Text1"));
    EXPECT_EQ(row.rfind("{\\rtf", 0), 0u) << "a word-processor record";
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Text1.Visible());
    EXPECT_NE(c->Text1.Text().find("Headline words"), std::string::npos) << c->Text1.Text();
    EXPECT_NE(c->Text1.Text().find("story told in a paragraph"), std::string::npos);
    EXPECT_EQ(IndexedRecords("story told"), std::vector<long>{vb::CLng(rs->Value("DocNum"))}) << "in the text index";
    EXPECT_FALSE(vb::HasValue(rs->Value("WebRoot"))) << "no saved page";
    EXPECT_EQ(LiveChildren(), 0) << "the browser child that loaded the page is gone";
    EXPECT_EQ(ui::Clipboard().GetText(), page + "#top") << "the clipboard stays the user's";
    EXPECT_TRUE(capture::form4->Visible());
    ExpectIdle();
}

// Save All Text of a copied address: once the command's window shows the
// page, before its text is taken, the user clicks another live window of
// the program. The text still comes from the page the command loaded, and
// the user's window stays open.
TEST_F(DropTargetText, SaveAllTextKeepsToItsOwnPageWhenTheUserClicksAnotherWindow) {
    server_.Page("/other.htm", "<html><head><title>Other</title></head><body><p>Other page words</p></body></html>");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    gsTxtAddress = server_.Url("/other.htm");
    ASSERT_TRUE(child::ShowNewChild("frmaddress"));
    RunFor(1500);
    child::frmChildForm* mine = child::ActiveChild();
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(mine->WebBrowser1.LocationURL(), server_.Url("/other.htm"));
    // The user goes back to a record, and copies another page's address.
    ASSERT_TRUE(child::ShowNewChild("last"));
    RunFor(1500);
    ASSERT_NE(child::ActiveChild(), mine);
    CopyText(server_.Url("/news.htm"));
    const long before = records::Rst()->RecordCount();
    // The click comes once the command's window shows the copied page.
    auto clicked = std::make_shared<bool>(false);
    auto click = std::make_shared<std::function<void()>>();
    *click = [mine, clicked, before, news = server_.Url("/news.htm"), tries = std::make_shared<int>(2000),
              weak = std::weak_ptr<std::function<void()>>(click)] {
        child::frmChildForm* a = child::ActiveChild();
        if (IsImportBusy() && a && a != mine && records::Rst()->RecordCount() == before &&
            a->WebBrowser1.LocationURL() == news) {
            *clicked = true;
            mine->UserActivate();
            return;
        }
        if (--*tries > 0)
            if (auto again = weak.lock()) ui::PostAfter(1, [again] { (*again)(); });
    };
    ui::PostAfter(1, [click] { (*click)(); });
    Choose("SaveAllText", 5000);
    ASSERT_TRUE(*clicked);
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    const std::string row = vb::ToText(records::Rst()->Value("Text1"));
    EXPECT_NE(row.find("Headline words"), std::string::npos) << row;
    EXPECT_EQ(row.find("Other page words"), std::string::npos) << row;
    bool open = false;
    for (int i = 1; i <= child::UBoundMDI(); ++i) open = open || child::MDI(i) == mine;
    EXPECT_TRUE(open) << "the user's window stays";
    EXPECT_EQ(LiveChildren(), 1) << "only the command's window went";
    ExpectIdle();
}

TEST_F(DropTargetText, SaveAllTextWithoutAUsableAddressMakesNoRecord) {
    struct Case {
        const char* what;
        std::string clipboard;
        std::vector<std::pair<int, std::string>> answers;
    };
    const std::string pdf = server_.Url("/paper.pdf");
    server_.Page("/paper.pdf", "%PDF-1.4 a paper", "application/pdf");
    for (const Case& k : {Case{"words: asked, declined, told", "words copied from somewhere",
                               {{ui::vbCancel, "Couldn't get the URL from your browser,"}}},
                          Case{"a PDF address: refused", pdf, {{ui::vbOK, "Cen't save the text from"}}}}) {
        SCOPED_TRACE(k.what);
        CopyText(k.clipboard);
        const long before = records::Rst()->RecordCount();
        for (const auto& [answer, text] : k.answers) AnswerMsgBox(answer, text);
        Choose("SaveAllText");
        EXPECT_EQ(records::Rst()->RecordCount(), before);
        EXPECT_EQ(LiveChildren(), 0);
        ExpectIdle();
    }
    // Asked, the user enters the address by hand in Add URL Manually.
    CopyText("not yet an address");
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbOK, "Couldn't get the URL from your browser,");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    OnModal("frmAddUrl", [&](ui::Form& form) {
        auto& d = static_cast<capture::frmAddUrlForm&>(form);
        d.txtUrl1.Text(server_.Url("/news.htm"));
        d.cmdOK.UserClick();
    });
    Choose("SaveAllText", 5000);
    ASSERT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_NE(child::ActiveChild()->Text1.Text().find("Headline words"), std::string::npos);
    ExpectIdle();
}

// With nothing copied, the selection commands say so and change nothing,
// whatever is highlighted elsewhere (a terminal's line): only what the
// user copied is taken.
TEST_F(DropTargetText, TheSelectionCommandsWithNothingCopiedSaySo) {
    NewTextRecord("My own notes.");
    ui::DataObject highlighted;
    highlighted.SetText("ls -la ~/notes", ui::vbCFText);
    Services().SetSelection(highlighted);
    ui::Clipboard().Clear();
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbOK, "No text is on the Clipboard.");
    Choose("SaveSelectionOnPage");
    EXPECT_TRUE(Shown("No text is on the Clipboard."));
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    ExpectIdle();

    // Beside a word-processor record the pad's press offers both
    // add-to-current items.
    capture::form4Form& pad = Open();
    ChoosePopupItem("mnuPopupCancel");
    pad.DropPad.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
    EXPECT_TRUE(pad.AddCopiedToCurrent.Enabled());
    EXPECT_TRUE(pad.AddSelectionToCurrent.Enabled());
    EXPECT_TRUE(pad.SaveAllText.Enabled());
    EXPECT_TRUE(pad.SaveSelectionOnPage.Enabled());
    AnswerMsgBox(ui::vbOK, "Couldn't find any selected");
    pad.AddSelectionToCurrent.Click();
    EXPECT_TRUE(Shown("Couldn't find any selected"));
    EXPECT_EQ(vb::Trim(child::ActiveChild()->Text1.Text()), "My own notes.");
    ExpectIdle();
    EXPECT_FALSE(records::gfForceSaveText);
}

TEST_F(DropTargetText, TheRecordWindowsToolsItemOpensTheDropTarget) {
    NewTextRecord("A record to work from.");
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    ui::Menu* item = c->Item("mnuToolsDropTarget");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());
    capture::form4->Unload();
    RunFor(100);
    ASSERT_FALSE(capture::form4.IsLoaded());
    ChooseMenu(*item);
    RunFor(500);
    ASSERT_TRUE(capture::form4.IsLoaded());
    EXPECT_TRUE(capture::form4->Visible());
    // Not while a capture runs: the user is told why.
    capture::form4->Unload();
    gfSaveAllText = true;
    AnswerMsgBox(ui::vbOK, "eNotra is saving a capture now.");
    ChooseMenu(*item);
    RunFor(200);
    EXPECT_FALSE(capture::form4.IsLoaded());
    EXPECT_TRUE(Shown("eNotra is saving a capture now."));
    gfSaveAllText = false;
}

TEST_F(DropTargetText, TheEmailFilterStoresItsMarkersAndCutsTheRecordShown) {
    NewTextRecord("Ads before the mail. From: Ann\r\nDear Bob, the mail itself.\r\n-- Sent with ads after");
    auto setMarkers = [](const std::string& before, const std::string& after, bool fromNowOn,
                         void (capture::frmEmailFilterForm::*button)()) {
        return [=](ui::Form& form) {
            auto& d = static_cast<capture::frmEmailFilterForm&>(form);
            d.txtFilterBefore.Text(before);
            d.txtFilterAfter.Text(after);
            (fromNowOn ? d.optFromNowOn : d.optThisDoc).UserClick();
            if (button) (d.*button)();
            else d.UserKey(27);
        };
    };
    auto row = [] { return vb::ToText(records::Rst()->Value("Text1")); };

    // Escape on the first opening: nothing stored, nothing cut.
    OnModal("frmEmailFilter", setMarkers("From:", "-- Sent", false, nullptr));
    ChooseMenu(f_->mnuToolsFilter);
    EXPECT_TRUE(vb::IsNull(mainwin::PrefValue("PrefText12")));
    EXPECT_NE(row().find("Ads before"), std::string::npos);
    EXPECT_NE(child::ActiveChild()->Text1.Text().find("Ads before"), std::string::npos);

    // Cancel after switching to "all imports": the switch stays, the
    // markers and the record do not change.
    OnModal("frmEmailFilter", setMarkers("From:", "-- Sent", true, &capture::frmEmailFilterForm::cmdCancel_Click));
    ChooseMenu(f_->mnuToolsFilter);
    EXPECT_TRUE(mainwin::ReadsTrue(mainwin::PrefValue("Pref30")));
    EXPECT_TRUE(vb::IsNull(mainwin::PrefValue("PrefText12")));
    EXPECT_NE(row().find("Ads before"), std::string::npos);
    // Escape after that Cancel closes as Cancel did.
    OnModal("frmEmailFilter", setMarkers("From:", "-- Sent", false, nullptr));
    ChooseMenu(f_->mnuToolsFilter);
    EXPECT_TRUE(vb::IsNull(mainwin::PrefValue("PrefText12")));

    // OK with "this document only": stored, and the record shown is cut.
    OnModal("frmEmailFilter", setMarkers("From:", "-- Sent", false, &capture::frmEmailFilterForm::cmdOK_Click));
    ChooseMenu(f_->mnuToolsFilter);
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("PrefText12")), "From:");
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("PrefText13")), "-- Sent");
    EXPECT_TRUE(mainwin::ReadsFalse(mainwin::PrefValue("Pref30")));
    const std::string shown = child::ActiveChild()->Text1.Text();
    EXPECT_EQ(shown.find("Ads before"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Sent with ads"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Dear Bob, the mail itself."), std::string::npos);
    EXPECT_EQ(row().find("Ads before"), std::string::npos) << "the record keeps the cut";

    // The dialog opens on what was stored; OK with "all imports" and a lone
    // blank as end marker: that marker goes, nothing is cut now.
    OnModal("frmEmailFilter", [](ui::Form& form) {
        auto& d = static_cast<capture::frmEmailFilterForm&>(form);
        EXPECT_EQ(d.txtFilterBefore.Text(), "From:");
        EXPECT_TRUE(d.optThisDoc.Value());
        d.txtFilterAfter.Text(" ");
        d.optFromNowOn.UserClick();
        d.cmdOK.UserClick();
    });
    child::ActiveChild()->Text1.Text("Ads again. From: Ann\r\nMore mail.");
    ChooseMenu(f_->mnuToolsFilter);
    EXPECT_TRUE(vb::IsNull(mainwin::PrefValue("PrefText13")));
    EXPECT_EQ(vb::ToText(mainwin::PrefValue("PrefText12")), "From:");
    EXPECT_NE(child::ActiveChild()->Text1.Text().find("Ads again"), std::string::npos);
    // The record window's Tools item opens the same dialog.
    ui::Menu* item = child::ActiveChild()->Item("mnuToolsFilter");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());
    bool opened = false;
    OnModal("frmEmailFilter", [&](ui::Form& form) {
        opened = true;
        static_cast<capture::frmEmailFilterForm&>(form).cmdCancel.UserClick();
    });
    ChooseMenu(*item);
    EXPECT_TRUE(opened);
}

// The drop target's Save Web Page and Links on a video page: Yes to the
// question ends the command before anything is touched. Asked once, by the
// drop target's command when it knew the page, else by the main window's
// command it hands the page to.
TEST_F(DropTargetText, AVideoPageIsBetterSavedAlone) {
    auto asked = [this] {
        std::size_t n = 0;
        for (const auto& b : Boxes()) n += b.prompt.find("This page appears to contain") != std::string::npos;
        return n;
    };
    const long before = records::Rst()->RecordCount();
    const std::string video = server_.Url("/youtube/watch?v=abc");
    gUrl = video;
    AnswerMsgBox(ui::vbYes, "This page appears to contain");
    capture::SaveWebPageLinks();
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(gUrl, video) << "nothing touched";
    EXPECT_FALSE(gfSaveWebPage);
    EXPECT_FALSE(gfExternalSave);
    EXPECT_TRUE(gsTask.empty());
    gUrl.clear();

    CopyText(video);
    AnswerMsgBox(ui::vbYes, "This page appears to contain");
    Choose("SavePageLinks");
    EXPECT_EQ(asked(), 2u);
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    ExpectIdle();
    EXPECT_FALSE(gfSaveWebPage);
}

// At a raised debug level a saved page reports on itself: its number in
// front of its title and among its keywords, the counts in its notes, the
// names saved and missed beside the page.
TEST_F(DropTargetText, TheDebugReportOfASavedPage) {
    server_.Page("/pictured.htm", "<html><head><title>Pictured</title></head><body><p>Words.</p>"
                                  "<img src=\"one.gif\"><img src=\"two.gif\"><img src=\"gone.gif\"></body></html>");
    server_.Page("/one.gif", "GIF89a one", "image/gif");
    server_.Page("/two.gif", "GIF89a two", "image/gif");
    CopyText(server_.Url("/pictured.htm"));
    giDebug = 1;
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    const long before = records::Rst()->RecordCount();
    Choose("SavePage", 5000);
    giDebug = 0;
    ForgetProblems();  // the debug level's own boxes and cues
    auto& rs = records::Rst();
    ASSERT_EQ(rs->RecordCount(), before + 1);
    const std::string doc = vb::CStr(rs->Value("DocNum"));
    EXPECT_EQ(vb::ToText(rs->Value("Title")).rfind(doc + "  ", 0), 0u) << vb::ToText(rs->Value("Title"));
    const std::string notes = vb::ToText(rs->Value("ForumName"));
    EXPECT_NE(notes.find(" saved  "), std::string::npos) << notes;
    EXPECT_NE(notes.find("% success"), std::string::npos) << notes;
    EXPECT_TRUE(fs::exists(DataFolder() / "Web" / doc / "gsDupes.txt"));
    EXPECT_NE(notes.find("1 missed"), std::string::npos) << "the picture the server lacks";
    // The import's counts end the flow log (the record's own while the
    // capture runs, else the day's).
    std::string log;
    for (const fs::path& file : {DataFolder() / "Web" / doc / "Flow.log"})
        if (std::ifstream in(file, std::ios::binary); in) log.append(std::istreambuf_iterator<char>(in), {});
    for (const auto& e : fs::directory_iterator(DataFolder() / "Web"))
        if (e.path().filename().string().find("_Flow.Log") != std::string::npos)
            if (std::ifstream in(e.path(), std::ios::binary); in) log.append(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("END of IMPORT"), std::string::npos) << "the import's counts in the flow log";
    EXPECT_NE(log.find("Files Missed: 1"), std::string::npos);
    bool keyword = false;
    for (int i = 0; i < f_->lstKeys.ListCount(); ++i) keyword = keyword || f_->lstKeys.List(i) == doc;
    EXPECT_TRUE(keyword);
}

// Only the program's own windows can be seen: more than five of them in
// the way, and the press on the drop target asks the user to make the
// program of interest active, and forgets the source.
TEST_F(DropTargetText, TooManyOfTheProgramsOwnWindowsInTheWay) {
    Open();
    std::vector<std::unique_ptr<ui::Form>> own;
    for (int i = 0; i < 5; ++i) {
        own.push_back(std::make_unique<ui::Form>("own" + std::to_string(i)));
        own.back()->Caption(i % 2 ? "eNotra" : "eNotra Scrivlet - notes");
        own.back()->Show();
    }
    records::LastApp = "Mozilla";
    gLastAppFullCap = "Mozilla";
    AnswerMsgBox(ui::vbOK, "ENotra could not  determine  which");
    capture::GetLastApp();
    EXPECT_TRUE(records::LastApp.empty());
    EXPECT_TRUE(gLastAppFullCap.empty());
    EXPECT_TRUE(capture::form4->Visible());
    // Four of them leave the source alone.
    own.back()->Unload();
    records::LastApp = "Mozilla";
    capture::GetLastApp();
    EXPECT_EQ(records::LastApp, "Mozilla");
    for (auto& f : own) f->Unload();
    capture::ResetCaptureState();
}

}  // namespace
}  // namespace programtest
