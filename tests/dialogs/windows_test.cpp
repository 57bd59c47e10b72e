// The information windows reached from the program: the tip of the day,
// Tips and Tricks, the About box, the recommendations and the shortcut keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "app/startup.h"
#include "dialogs/frm_about.h"
#include "dialogs/frm_reading.h"
#include "dialogs/frm_tip.h"
#include "dialogs/local_page.h"
#include "fixture.h"
#include "platform/os/registry.h"
#include "platform/os/shell.h"
#include "platform/os/sound.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/services.h"

namespace fs = std::filesystem;

namespace dialogstest {
namespace {

// A page without a document or body gives an empty string, so a search in it simply finds nothing.
std::string PageText(web::WebBrowser& b) {
    web::DocumentPtr doc = b.Document();
    return doc && doc->body() ? doc->body()->innerText() : std::string();
}

// In the tests below, button 8 is Copy and button 9 is Paste.
bool ToolbarButton(mainwin::Form1Form& f, int i) { return f.Toolbar1.Buttons(vb::Variant(i)).Enabled(); }

TEST_F(DialogsTest, TheTipOfTheDayPicksAnyLineBlankOnesTooAndCopiesIt) {
    // The file has to be in place before Start, which already opens the tip window and reads it.
    S().WriteFile(S().ProgramDir() / "TIPOFDAY.TXT", "Keep keywords short.\r\n\r\nBack up often.\r\n");
    Start();
    ASSERT_TRUE(frmTip.IsLoaded());
    frmTipForm& t = *frmTip;
    EXPECT_EQ(t.Tips(), (std::vector<std::string>{"Keep keywords short.", "", "Back up often."}));
    EXPECT_EQ(t.chkLoadTipsAtStartup.Value(), ui::vbChecked);
    std::set<std::string> seen;
    // Forty rounds make it very unlikely that one of three tips never comes up: with equal
    // chances, about 3 in ten million.
    for (int i = 0; i < 40; ++i) {
        seen.insert(t.lblTipText.Caption());
        t.cmdNextTip.UserClick();
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Keep keywords short.", "", "Back up often."}));
    t.cmdCopy.UserClick();
    EXPECT_EQ(ui::Clipboard().GetText(), t.lblTipText.Caption());

    // Close makes a hidden main window visible; the title bar's close box
    // does not.
    F1().Visible(false);
    t.cmdOK.UserClick();
    EXPECT_TRUE(F1().Visible());
    EXPECT_EQ(gsLastFocus, "frmTip");
    // The OK button has closed the window, so it is reached through frmTip again from here on, not
    // through the reference t.
    frmTip->Show(ui::vbModeless, &F1());
    F1().Visible(false);
    CloseWindow(*frmTip);
    EXPECT_FALSE(F1().Visible());
    F1().Visible(true);

    // Switched off, a tip window opened anyway closes at once.
    SaveSetting("Options", "Show Tips at Startup", "0");
    frmTip->Show(ui::vbModeless, &F1());
    // Running on for a moment allows for a close that comes shortly after Show instead of within
    // it.
    RunFor(100);
    EXPECT_FALSE(frmTip.IsLoaded());
    Exit();
}

TEST_F(DialogsTest, WithoutItsFileTheTipOfTheDayIsEmptyAndKeepsWorking) {
    fs::remove(S().ProgramDir() / "TIPOFDAY.TXT");
    Start();
    ASSERT_TRUE(frmTip.IsLoaded());
    EXPECT_EQ(frmTip->lblTipText.Caption(), "");
    frmTip->cmdNextTip.UserClick();
    // The clipboard is filled first, so that the check proves Copy replaces its content with the
    // empty tip instead of leaving it alone.
    ui::Clipboard().SetText("something");
    frmTip->cmdCopy.UserClick();
    EXPECT_EQ(ui::Clipboard().GetText(), "");
    PressKey(frmTip->cmdNextTip, ui::vbKeyEscape, 0, 27);
    EXPECT_FALSE(frmTip.IsLoaded());
    Exit();
}

TEST_F(DialogsTest, TipsAndTricksShowsItsPageAndKeepsItsPlace) {
    EXPECT_EQ(dialogs::ProgramPageAddress("C:\\Program Files\\eNotra\\Tips.htm"), "C:/Program Files/eNotra/Tips.htm");
    // The address is decoded twice: "%2520" first becomes "%20" and then a blank. The line before
    // shows backslashes turning into forward slashes.
    EXPECT_EQ(dialogs::ProgramPageAddress("/opt/My%2520Apps/eNotra/Tips.htm"), "/opt/My Apps/eNotra/Tips.htm");
    Start();
    ChooseMenu(F1().mnuHelpTips);
    // The page needs some running time to load before its title and text can be read.
    RunFor(300);
    ASSERT_TRUE(frmTips.IsLoaded());
    frmTipsForm& t = *frmTips;
    EXPECT_EQ(t.Caption(), " Tips and Tricks");
    EXPECT_EQ(t.WebBrowser1.Document()->title(), "Tips and Tricks");
    EXPECT_NE(PageText(t.WebBrowser1).find("Keep it safe"), std::string::npos);
    EXPECT_FALSE(t.WebBrowser1.ScriptsEnabled());
    t.Move(600, 700);
    // Closing the window is what stores its position; the next opening must then start from 600.
    PressKey(ui::vbKeyEscape, 0, 27);
    EXPECT_FALSE(frmTips.IsLoaded());
    EXPECT_EQ(GetSetting("frmTips", "Left"), "600");
    ChooseMenu(F1().mnuHelpTips);
    EXPECT_EQ(frmTips->Left(), 600);
    Exit();
}

TEST_F(DialogsTest, TheAboutBoxAnimatesItsIconWithTheSoundAndWritesToTheMaker) {
    // The recorders stand in for the real sound player and opener, so the test can count what was
    // played or opened without either happening. They are installed before Start so that they
    // cover the whole run.
    auto sounds = std::make_shared<os::RecordingSoundPlayer>();
    os::SetSoundPlayer(sounds);
    auto opener = std::make_shared<os::RecordingOpener>();
    os::SetOpener(opener);
    Start();
    const std::string unavailable = "System Information Is Unavailable in " + gOS;
    AnswerMsgBox(ui::vbOK, unavailable);
    // The body below does not run here. It is kept until the About box opens, which happens in the
    // ChooseMenu call after it, so its answers and recorders must already be set up.
    OnModal("frmAbout1", [&](ui::Form& form) {
        auto& a = dynamic_cast<frmAbout1Form&>(form);
        EXPECT_EQ(a.Caption(), "  About eNotra Scrivlet");
        EXPECT_EQ(a.Label6.Caption(), "Build " + std::to_string(app::ProgramBuild()));
        EXPECT_EQ(a.lblInfoEmail.Caption(), "info@enotra.invalid");
        EXPECT_TRUE(a.lblInfoEmail.FontUnderline());
        auto frame = [&] { return fs::path(a.Image2.Picture()->Path()).filename().string(); };
        // Sounds are counted relative to this point, so anything played earlier does not matter.
        const std::size_t before = sounds->played.size();
        // The waits fit a tick of 250 ms, and the extra 10 ms keep each check clear of the tick
        // itself. After 260 ms there has been one tick; another 4750 ms make 5010, just past the
        // twentieth at 5000, which brings the second frame and the sound.
        RunFor(260);
        EXPECT_EQ(a.AnimTick(), 1);
        EXPECT_EQ(frame(), "dizevoz2a.ico");
        RunFor(19 * 250);
        EXPECT_EQ(frame(), "dizevoz2b.ico");
        ASSERT_EQ(sounds->played.size(), before + 1);
        EXPECT_EQ(fs::path(sounds->played.back().file).filename(), "squawk1.wav");
        RunFor(250);
        EXPECT_EQ(frame(), "dizevoz2a.ico");  // the second frame stands one tick

        a.cmdSound.UserClick();
        // The caption names what the next click will do, so it reads "Play Sound" while the sound
        // is off.
        EXPECT_EQ(a.cmdSound.Caption(), "Play Sound");
        // This is as long as the run that led to the first sound, so a second one would have been
        // recorded had the sound still been on.
        RunFor(20 * 250);
        EXPECT_EQ(sounds->played.size(), before + 1);
        a.cmdSound.UserClick();
        EXPECT_EQ(a.cmdSound.Caption(), "No Sound");

        // A System Information tool named in the registry is never started.
        const fs::path marker = S().Home() / "tool-ran";
        // The script would create the marker file if it ran, which makes a start visible
        // afterwards. It is registered in two ways, by its full path and by its folder.
        const fs::path tool = S().WriteFile(S().Home() / "tools" / "msinfo.sh", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
        // The script is made executable, so that a missing marker cannot be explained by a lack of
        // permission.
        fs::permissions(tool, fs::perms::owner_all);
        os::registry::SetString(os::HkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", tool.string());
        os::registry::SetString(os::HkeyLocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                                tool.parent_path().string());
        const std::size_t opened = opener->opened.size();
        // Counts the boxes shown so far with exactly this prompt; comparing the count before and
        // after the click isolates the one box it must bring up.
        auto unavailableShown = [&] {
            const auto boxes = Boxes();
            return std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.prompt == unavailable; });
        };
        const auto shownBefore = unavailableShown();
        a.cmdSysInfo.UserClick();
        EXPECT_TRUE(a.Loaded());
        // The box says it is unavailable: nothing was started in its place.
        EXPECT_EQ(unavailableShown(), shownBefore + 1);
        EXPECT_FALSE(fs::exists(marker));
        EXPECT_EQ(opener->opened.size(), opened);
        // The entries are removed before the test goes on, so the steps after this run without
        // them.
        os::registry::Clear();
        // Moving the mouse over the address turns it bold and changes the pointer; releasing the
        // button on it then opens the mail link and closes the box.
        a.lblInfoEmail.UserMouseMove(0, 0, 30, 30);
        EXPECT_TRUE(a.lblInfoEmail.FontBold());
        EXPECT_EQ(a.lblInfoEmail.MousePointer(), ui::vbCustom);
        ASSERT_TRUE(a.lblInfoEmail.MouseIcon());
        a.lblInfoEmail.UserMouseUp(ui::vbLeftButton, 0, 30, 30);
        EXPECT_FALSE(a.Loaded());
    });
    ChooseMenu(F1().mnuHelpAbout);
    EXPECT_FALSE(frmAbout1.IsLoaded());
    // The whole list is compared, so the mail link must be the only thing opened during the entire
    // run.
    EXPECT_EQ(opener->opened, std::vector<std::string>{"mailto:info@enotra.invalid"});
    Exit();
    // The recorders are taken out once the program has ended, so later tests do not go on using
    // them.
    os::SetSoundPlayer(nullptr);
    os::SetOpener(nullptr);
}

TEST_F(DialogsTest, TheMailLinkTakesOnlyAPlainAddress) {
    // An empty link means the address was refused. "?" and "&" would begin or separate further
    // fields in a mailto link, so they are not let through, while "+" is accepted and written as
    // "%2B". The remaining refusals are a blank, a second "@", a missing "@", nothing before it,
    // and a domain without a dot.
    const std::pair<const char*, const char*> cases[] = {
        {"info@enotra.invalid", "mailto:info@enotra.invalid"},
        {"jo+e@example.org", "mailto:jo%2Be@example.org"},
        {"a@b.c?attach=/etc/passwd", ""},
        {"a@b.c&body=x", ""},
        {"x y@example.org", ""},
        {"two@at@example.org", ""},
        {"nobody", ""},
        {"@example.org", ""},
        {"a@localhost", ""}};
    for (const auto& [address, link] : cases) EXPECT_EQ(dialogs::MailLink(address), link) << address;
}

TEST_F(DialogsTest, TheRecommendationsFollowTheSelectionWithCopyAndPaste) {
    Start();
    ChooseMenu(F1().mnuHelpBestResults);
    ASSERT_TRUE(frmNotes.IsLoaded());
    frmNotesForm& n = *frmNotes;
    EXPECT_EQ(n.Caption(), "  Recommendations For Best Results");
    rtf::RichTextBox& box = n.RichTextBox1;
    EXPECT_EQ(box.Text().rfind("Recommendations For Best Results\r\n", 0), 0u);
    box.SelStart(0);
    // Fifteen characters cover exactly the word "Recommendations" at the start of the heading.
    box.SelLength(15);
    EXPECT_TRUE(app::PrefIsTrue(box.SelBold()));  // the heading as the document has it
    // The test releases the mouse after each change of selection, since that is the event on which
    // the window updates the Copy button.
    box.UserMouseUp(ui::vbLeftButton, 0, 30, 30);
    EXPECT_TRUE(ToolbarButton(F1(), 8));
    box.SelLength(0);
    box.UserMouseUp(ui::vbLeftButton, 0, 30, 30);
    EXPECT_FALSE(ToolbarButton(F1(), 8));
    // Paste is switched off by hand first, so its later enabled state must come from the key press
    // that follows new text on the clipboard. With the clipboard empty, the same key must leave it
    // off.
    F1().Toolbar1.Buttons(vb::Variant(9)).Enabled(false);
    ui::Clipboard().Clear();
    PressKey(box, ui::vbKeyRight);
    EXPECT_FALSE(ToolbarButton(F1(), 9));
    ui::Clipboard().SetText("pasted");
    PressKey(box, ui::vbKeyRight);
    EXPECT_TRUE(ToolbarButton(F1(), 9));

    // Typing changes only the window's copy.
    Type(box, "zzz");
    PressKey(box, ui::vbKeyEscape, 0, 27);
    EXPECT_FALSE(frmNotes.IsLoaded());
    EXPECT_FALSE(ToolbarButton(F1(), 8));
    EXPECT_EQ(ui::FocusedControl(), &F1().Picture1);

    // The record window's own Help menu opens the same document.
    ui::Form* child = nullptr;
    // The record window is found by name among the open forms; the assertion below stops the test
    // if there is none.
    for (ui::Form* f : ui::Forms())
        if (f->Name() == "frmChild") child = f;
    ASSERT_NE(child, nullptr);
    auto* item = dynamic_cast<ui::Menu*>(child->FindControl("mnuHelpBestResults"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Enabled());
    item->UserClick();
    ASSERT_TRUE(frmNotes.IsLoaded());
    // The reopened window must show the document afresh, without the letters typed before.
    EXPECT_EQ(frmNotes->RichTextBox1.Text().find("zzz"), std::string::npos);
    Exit();
}

// Every shortcut the menus give, as the menu tables and the key texts
// behind their captions have it.
std::set<std::string> MenuShortcuts(const ui::Form& f) {
    // A set is used because the same key may be given by several menus, and once is enough for the
    // comparison.
    std::set<std::string> keys;
    for (ui::Control* c : f.Controls())
        if (auto* m = dynamic_cast<ui::Menu*>(c)) {
            if (!m->Shortcut().empty()) keys.insert(m->Shortcut());
            // Some keys are written into the caption itself after a tab: "Save\tCtrl+S " has its
            // tab at 4, so the text from 5 on is taken and the trailing blank removed, leaving
            // "Ctrl+S".
            const auto tab = m->Caption().find('\t');
            if (tab != std::string::npos) {
                std::string key = m->Caption().substr(tab + 1);
                while (!key.empty() && key.back() == ' ') key.pop_back();
                keys.insert(key);
            }
        }
    return keys;
}

TEST_F(DialogsTest, TheShortcutPageListsEveryShortcutTheMenusGive) {
    Start();
    ChooseMenu(F1().mnuHelpShorcutKeys);
    RunFor(300);
    ASSERT_TRUE(frmShortcut.IsLoaded());
    frmShortcutForm& s = *frmShortcut;
    EXPECT_EQ(s.Caption(), "  eNotra Shortcut Keys");
    EXPECT_EQ(s.WebBrowser1.Document()->title(), "eNotra Shortcut Keys");
    const std::string text = PageText(s.WebBrowser1);
    std::set<std::string> keys = MenuShortcuts(F1());
    for (ui::Form* f : ui::Forms())
        if (f->Name() == "frmChild") keys.merge(MenuShortcuts(*f));
    // The lower limit keeps the loop below from passing merely because no shortcuts were
    // collected.
    EXPECT_GE(keys.size(), 20u);
    // Each key must occur in the page exactly as the menu spells it, so a change of spelling on
    // one side alone fails here.
    for (const std::string& k : keys) EXPECT_NE(text.find(k), std::string::npos) << k << " is not listed";

    // A selection in the page enables Copy; leaving enables it whatever.
    web::DocumentPtr doc = s.WebBrowser1.Document();
    doc->SetShownSelection("Ctrl+S", "Ctrl+S");
    s.UserMouseUp(ui::vbLeftButton, 0, 30, 30);
    EXPECT_TRUE(ToolbarButton(F1(), 8));
    // Copy is brought back to disabled before Escape, so that finding it enabled afterwards can
    // only be the result of leaving the window.
    doc->ClearSelection();
    s.UserMouseUp(ui::vbLeftButton, 0, 30, 30);
    EXPECT_FALSE(ToolbarButton(F1(), 8));
    PressKey(ui::vbKeyEscape, 0, 27);
    EXPECT_FALSE(frmShortcut.IsLoaded());
    EXPECT_TRUE(ToolbarButton(F1(), 8));
    Exit();
}

}  // namespace
}  // namespace dialogstest
