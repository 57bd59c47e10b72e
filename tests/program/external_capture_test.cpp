// The drop target's page commands for a page of another program, through the
// program's own start: the address comes from the clipboard (left as it was)
// or is asked for; the page is loaded in a new record's child and saved
// there; what goes wrong leaves no record, no folder and no capture state.
// Headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/add_url.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/droptarget/ext_address.h"
#include "capture/droptarget/form4.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"
#include "drop_target_menu.h"
#include "capture/fetch/links_dialog.h"
#include "support/http/test_server.h"
#include "support/savedcopy/save_command.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

const char* kPage =
    "<html><head><title>The other browser's page</title></head>"
    "<body><p>Words of the page in the other browser.</p><img src=\"photo.gif\"></body></html>";

class ExternalCapture : public DropTargetMenu {
protected:
    void SetUp() override {
        DropTargetMenu::SetUp();
        if (HasFatalFailure()) return;
        server_.Page("/page.htm", kPage);
        server_.Page("/photo.gif", "GIF89a picture", "image/gif");
        server_.Page("/frames.htm",
                     "<html><head><title>Framed</title></head><frameset cols=\"50%,50%\">"
                     "<frame src=\"page.htm\"><frame src=\"page.htm\"></frameset></html>");
    }

    void ExpectIdle() {
        EXPECT_FALSE(IsImportBusy());
        EXPECT_TRUE(gsTask.empty());
        EXPECT_FALSE(gfSaveWebPage);
        EXPECT_FALSE(gfExternalSave);
        EXPECT_FALSE(records::gfOtherBrowser);
        EXPECT_TRUE(gUrl.empty());
    }
    fs::path Folder(std::int32_t doc) const { return DataFolder() / "Web" / std::to_string(doc); }

    testhttp::Server server_;
};

// The address step by itself, from the state the press on the drop target
// leaves: each source, with or without an address on the clipboard.
TEST_F(ExternalCapture, TheAddressStepTakesACopiedAddressOrAsksForOne) {
    using capture::AddressOutcome;
    using capture::PageCommand;
    const std::string page = server_.Url("/page.htm");
    struct Case {
        const char* what;
        std::string lastApp, url, clipboard;
        PageCommand command;
        std::vector<std::pair<int, std::string>> answers;  // answer, text of its box
        AddressOutcome outcome;
        std::string address;  // gUrl afterwards
        bool otherBrowser;
        std::vector<std::string> notShown;
        std::string program = {};  // the caption of the source program found
    };
    const std::vector<Case> cases = {
        {"a copied address: the program's browser loads it", "", "", page + "#part", PageCommand::SavePage, {},
         AddressOutcome::Proceed, page, true, {"Couldn't get the URL"}},
        {"the same for the links command", "", "", " " + page + "\r\n", PageCommand::SavePageLinks, {},
         AddressOutcome::Proceed, page, true, {}},
        {"words are no address: asked; no program was found, so nothing to write to us about", "", "",
         "some words copied", PageCommand::SavePage, {{ui::vbCancel, "Couldn't get the URL from your"}},
         AddressOutcome::Abandoned, "", false, {"our list of known browsers"}},
        {"the same from a program that was found: asked, then told", "", "", "some words copied",
         PageCommand::SavePage,
         {{ui::vbCancel, "Couldn't get the URL from your"}, {ui::vbOK, "our list of known browsers"}},
         AddressOutcome::Abandoned, "", false, {}, "Page Reader 3"},
        {"the same for the links command", "", "", "some words copied", PageCommand::SavePageLinks,
         {{ui::vbCancel, "Couldn't get the URL from your"}}, AddressOutcome::Abandoned, "", false,
         {"our list of known browsers"}},
        {"a script address is not taken", "", "", "javascript:alert(document.cookie)", PageCommand::SavePage,
         {{ui::vbCancel, "Couldn't get the URL from your"}}, AddressOutcome::Abandoned, "", false, {}},
        {"a local file is not taken", "", "", "file:///etc/passwd", PageCommand::SavePage,
         {{ui::vbCancel, "Couldn't get the URL from your"}}, AddressOutcome::Abandoned, "", false, {}},
        {"a megabyte of text is not taken", "", "", page + std::string(1 << 20, 'x') + " y", PageCommand::SavePage,
         {{ui::vbCancel, "Couldn't get the URL from your"}}, AddressOutcome::Abandoned, "", false, {}},
        {"Chrome: its own question; the dialog closed with no address abandons, no note after it", "Chrome", "", "",
         PageCommand::SavePage, {{ui::vbOK, "Could not get the URL from  Google"}}, AddressOutcome::Abandoned, "",
         false, {"our list of known browsers"}},
        {"Netscape with an address: shown, Cancel abandons", "Netscape", page, "", PageCommand::SavePage,
         {{ui::vbCancel, page}}, AddressOutcome::Abandoned, "", false, {}},
        {"Netscape without one: told so", "Netscape", "", "", PageCommand::SavePage,
         {{ui::vbOK, "Couldn't retrieve the URL"}}, AddressOutcome::Abandoned, "", false, {}},
        {"Firefox: asked to enter it", "Firefox", "", "", PageCommand::SavePage,
         {{ui::vbCancel, "Couldn't get the URL from Firefox"}}, AddressOutcome::Abandoned, "", false, {}},
        {"a feed address of another browser: asked, no note", "Opera ", "feed://127.0.0.1/rss", "",
         PageCommand::SavePage, {{ui::vbCancel, "Couldn't get the URL from your browser,"}},
         AddressOutcome::Abandoned, "", false, {"our list of known browsers"}},
        {"the links command leaves a frame page to its route choice", "", "", server_.Url("/frames.htm"),
         PageCommand::SavePageLinks, {}, AddressOutcome::Proceed, server_.Url("/frames.htm"), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture::ResetCaptureState();
        records::LastApp = c.lastApp;
        gLastAppFullCap = c.program;
        gUrl = c.url;
        gUrlCheck.clear();
        ui::Clipboard().Clear();
        if (!c.clipboard.empty()) CopyText(c.clipboard);
        for (const auto& [answer, text] : c.answers) AnswerMsgBox(answer, text);
        // Asked to enter the address, the user closes Add URL Manually
        // without one.
        if (c.lastApp == "Chrome") OnModal("frmAddUrl", [](ui::Form& f) { f.UserKey(27); });
        const std::size_t before = Boxes().size();
        const AddressOutcome outcome = capture::ResolveExternalAddress(c.command);
        EXPECT_EQ(static_cast<int>(outcome), static_cast<int>(c.outcome));
        EXPECT_EQ(gUrl, c.address);
        EXPECT_EQ(records::gfOtherBrowser, c.otherBrowser);
        if (c.outcome == AddressOutcome::Proceed) EXPECT_EQ(gUrlCheck, c.address);
        EXPECT_EQ(Boxes().size() - before, c.answers.size());
        for (const std::string& text : c.notShown)
            for (std::size_t i = before; i < Boxes().size(); ++i)
                EXPECT_EQ(Boxes()[i].prompt.find(text), std::string::npos) << text;
        EXPECT_FALSE(gbAddUrlClosed);
        // The clipboard is the user's: read, never changed.
        EXPECT_EQ(ui::Clipboard().GetText(), c.clipboard);
    }
    // Add URL Manually: words pasted are refused with a box, the address
    // the user then copies and pastes is taken without its fragment.
    capture::ResetCaptureState();
    records::LastApp.clear();
    gUrl.clear();
    gUrlCheck.clear();
    CopyText("words in the clipboard");
    AnswerMsgBox(ui::vbOK, "Couldn't get the URL from your");
    AnswerMsgBox(ui::vbOK, "doesn't ");
    OnModal("frmAddUrl", [&](ui::Form& form) {
        auto& d = static_cast<capture::frmAddUrlForm&>(form);
        d.cmdPasteUrl.UserClick();
        CopyText(page + "#part");
        d.cmdPasteUrl.UserClick();
        d.cmdOK.UserClick();
    });
    EXPECT_EQ(static_cast<int>(capture::ResolveExternalAddress(PageCommand::SavePage)),
              static_cast<int>(AddressOutcome::Proceed));
    EXPECT_EQ(gUrl, page);
    EXPECT_EQ(gUrlCheck, page);
    EXPECT_TRUE(records::gfOtherBrowser);
    EXPECT_FALSE(capture::frmAddUrl.IsLoaded());
    EXPECT_FALSE(gbAddUrlClosed);

    // The frame page of the links command is refused by its route choice,
    // the address step leaves it to that; Save Web Page refuses it itself.
    capture::ResetCaptureState();
    records::LastApp.clear();
    gUrl.clear();
    gUrlCheck = server_.Url("/frames.htm");
    AnswerMsgBox(ui::vbOK, "Frame  pages  cannot  be  saved");
    EXPECT_EQ(static_cast<int>(capture::ResolveExternalAddress(PageCommand::SavePage)),
              static_cast<int>(AddressOutcome::Refused));
    EXPECT_TRUE(gUrl.empty());
    EXPECT_FALSE(gfSaveWebPage);
}

TEST_F(ExternalCapture, SaveWebPageSavesTheCopiedAddressInANewRecord) {
    const std::string page = server_.Url("/page.htm");
    CopyText(page + "#section");
    const long before = records::Rst()->RecordCount();
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    Choose("SavePage");
    auto& rs = records::Rst();
    ASSERT_EQ(rs->RecordCount(), before + 1);
    const std::int32_t doc = vb::CLng(rs->Value("DocNum"));
    EXPECT_EQ(vb::ToText(rs->Value("SectionName")), page);
    EXPECT_EQ(vb::ToText(rs->Value("WebRoot")), "page.htm");
    EXPECT_EQ(vb::ToText(rs->Value("Title")), "The other browser's page");
    for (const char* name : {"page.htm", "photo.gif"}) EXPECT_TRUE(fs::exists(Folder(doc) / name)) << name;
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(doc) + "/page.htm"), std::string::npos)
        << "the saved copy is shown";
    EXPECT_EQ(c->Caption(), "The other browser's page");
    EXPECT_EQ(ui::Clipboard().GetText(), page + "#section") << "the clipboard stays the user's";
    EXPECT_TRUE(capture::form4->Visible());
    ExpectIdle();
}

// Save Web Page and Links on a copied address: the page loads in a new
// record's window, the user ticks its linked page, and both are saved into
// the record, which is the page's. Cancel in the selector leaves nothing.
TEST_F(ExternalCapture, SaveWebPageAndLinksSavesTheCopiedPageWithTheLinkedPageChosen) {
    server_.Page("/linked.htm", "<html><head><title>The linked pond page</title></head><body><p>Pond words.</p>"
                                "<a href=\"second.htm\">the second page</a></body></html>");
    server_.Page("/second.htm", "<html><head><title>Second</title></head><body><p>Second pond words.</p></body></html>");
    const std::string page = server_.Url("/linked.htm");
    CopyText(page);
    auto& rs = records::Rst();
    const long before = rs->RecordCount();
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    AnswerMsgBox(ui::vbOK, "Links Saved");
    AnswerMsgBox(ui::vbYes, "not have finished");
    auto tick = savedcopy::WhenSelectorShown(savedcopy::TickEveryPage);
    Choose("SavePageLinks", 5000);
    *tick = false;
    ASSERT_EQ(rs->RecordCount(), before + 1);
    const std::int32_t doc = vb::CLng(rs->Value("DocNum"));
    EXPECT_EQ(vb::ToText(rs->Value("WebRoot")), "linked.htm");
    EXPECT_EQ(vb::ToText(rs->Value("SectionName")), page);
    EXPECT_EQ(vb::ToText(rs->Value("Title")), "The linked pond page");
    for (const char* name : {"linked.htm", "second.htm"}) EXPECT_TRUE(fs::exists(Folder(doc) / name)) << name;
    ExpectIdle();

    // Cancel in the selector: no record, no folder.
    const long now = rs->RecordCount();
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    auto cancel = savedcopy::WhenSelectorShown([](capture::frmLinksForm& f) { f.cmdCancel.UserClick(15, 15); });
    Choose("SavePageLinks", 5000);
    *cancel = false;
    EXPECT_EQ(rs->RecordCount(), now);
    EXPECT_EQ(records::GetLastDBRecord(), doc);
    EXPECT_FALSE(fs::exists(Folder(doc + 1)));
    ExpectIdle();
}

// A press on the drop target while a capture is under way (any one of its
// flags up) leaves the capture's address alone, and the page command chosen
// then is refused, saying why: no record, the address still the first
// capture's.
TEST_F(ExternalCapture, APressDuringACaptureLeavesItsAddressAlone) {
    const std::string first = server_.Url("/page.htm");
    CopyText(server_.Url("/photo.gif"));
    Open();
    for (bool* flag : {&gfSaveWebPage, &gfExternalSave, &gfWebImport, &gfAddSelection, &gfSaveAllText, &gfDropPadDrop,
                       &gfRtbDropPadDrop}) {
        gUrl = first;
        gUrlCheck = first;
        *flag = true;
        const long before = records::Rst()->RecordCount();
        const std::size_t boxes = Services().Records().size();
        AnswerMsgBox(ui::vbOK, "eNotra is saving a capture now.");
        Choose("SavePage", 500);
        *flag = false;
        EXPECT_EQ(gUrl, first);
        EXPECT_EQ(gUrlCheck, first);
        EXPECT_EQ(records::Rst()->RecordCount(), before);
        int told = 0;
        for (std::size_t i = boxes; i < Services().Records().size(); ++i)
            told += Services().Records()[i].kind == "MsgBox" && Services().Records()[i].title == "   Capture Under Way";
        EXPECT_EQ(told, 1) << "the refusal says why";
    }
    // Nothing under way: the press starts afresh.
    ChoosePopupItem("");
    Open().DropPad.UserMouseDown(ui::vbLeftButton, 0, 10, 10);
    RunFor(300);
    EXPECT_TRUE(gUrl.empty());
    EXPECT_TRUE(gUrlCheck.empty());
}

TEST_F(ExternalCapture, SaveWebPageWithoutAnAddressMakesNoRecord) {
    // The record shown is a formatted text: the capture given up leaves it
    // as it is, its formatting too, in the window and stored.
    const std::string rich = "{\\rtf1\\ansi {\\b Bold} words of the notes\\par}";
    records::Db()->Execute("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Formatted notes', ?)", 0,
                           {vb::Variant(rich)});
    records::Rst()->Requery();
    f_->Toolbar1.UserClickButton(4);  // Last
    RunFor(1500);
    child::frmChildForm* shown = child::ActiveChild();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(vb::ToText(shown->Text1.Tag()), "2");
    const std::string stored = vb::ToText(records::Rst()->Value("Text1"));
    ASSERT_NE(stored.find("\\b"), std::string::npos);

    CopyText("not an address at all");
    const long before = records::Rst()->RecordCount();
    const std::int32_t last = records::GetLastDBRecord();
    AnswerMsgBox(ui::vbCancel, "Couldn't get the URL from your");
    Choose("SavePage");
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    EXPECT_FALSE(fs::exists(Folder(last + 1)));
    EXPECT_TRUE(capture::form4->Visible());
    ExpectIdle();
    auto row = records::Db()->OpenRecordset("SELECT Text1 FROM Imports WHERE DocNum = 2");
    EXPECT_EQ(vb::ToText(row->Value("Text1")), stored);
    shown->Text1.SelStart(1);
    EXPECT_TRUE(vb::CBool(shown->Text1.SelBold())) << "the window still shows the bold word";
}

// A dropped file that cannot be kept as text makes no record.
TEST_F(ExternalCapture, ATextFileTooBigOrBinaryMakesNoRecord) {
    const long before = records::Rst()->RecordCount();
    gfDropPadDrop = true;  // as the drop handlers set it before they read
    std::string binary = "MZ";
    binary += std::string(1, '\x01') + std::string(1, '\x02') + "program bytes";
    const fs::path program = S().WriteFile(S().Home() / "dropped" / "program.txt", binary);
    AnswerMsgBox(ui::vbOK, "holds no text that can be saved");
    EXPECT_FALSE(capture::GetTextFromDisk(program.string()));
    const fs::path big = S().WriteFile(S().Home() / "dropped" / "big.txt", std::string(capture::kMaxDropText + 1, 'a'));
    AnswerMsgBox(ui::vbOK, "larger than 16 MB");
    EXPECT_FALSE(capture::GetTextFromDisk(big.string()));
    EXPECT_EQ(records::Rst()->RecordCount(), before);
    const fs::path text = S().WriteFile(S().Home() / "dropped" / "notes.txt", "Notes kept\r\nin a file");
    EXPECT_TRUE(capture::GetTextFromDisk(text.string()));
    EXPECT_EQ(records::Rst()->RecordCount(), before + 1);
    EXPECT_EQ(vb::ToText(records::Rst()->Value("SectionName")), text.string());
    gfDropPadDrop = false;
}

}  // namespace
}  // namespace programtest
