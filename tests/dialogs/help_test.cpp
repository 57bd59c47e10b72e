// The help: the program folder's pages shown in the help window from the
// program's own commands, with no request beyond the folder; the help
// class's checks, popups and version tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/globals.h"
#include "dialogs/frm_help.h"
#include "dialogs/html_help.h"
#include "fixture.h"
#include "platform/os/filever.h"
#include "platform/os/help.h"
#include "platform/os/registry.h"
#include "platform/os/shell.h"
#include "platform/ui/services.h"
#include "platform/web/fetcher.h"
#include "platform/web/headless_engine.h"
#include "platform/inet/url.h"

namespace fs = std::filesystem;

namespace dialogstest {
namespace {

// Every address the help window's browser fetched.
class RecordingFetcher : public web::Fetcher {
public:
    web::FetchResult Fetch(const std::string& url, const std::string& post, const std::string& headers) override {
        // Noted before the fetch, so an address that fails to load is on the list too.
        urls.push_back(url);
        return inner_.Fetch(url, post, headers);
    }
    std::vector<std::string> urls;

private:
    web::StandardFetcher inner_;
};

// The local path of a file address, its fragment left off.
std::string PathOf(const std::string& url) {
    std::string s = url.substr(std::string("file://").size());
    if (const auto hash = s.find('#'); hash != std::string::npos) s.resize(hash);
    return inet::UnescapeUrl(s);
}

class HelpTest : public DialogsTest {
protected:
    // The help window with a browser whose fetches are written down.
    std::shared_ptr<RecordingFetcher> WatchHelpWindow() {
        auto fetcher = std::make_shared<RecordingFetcher>();
        // The engine hands its work to ui::Post, so a page is there only after the test has let
        // the program run, hence the RunFor after each navigation. The fetcher is shared with the
        // engine, and the test reads its list while the browser goes on using it.
        frmHelp->WebBrowser1.UseEngine(std::make_unique<web::HeadlessEngine>(
            [](std::function<void()> work) { ui::Post(std::move(work)); }, fetcher));
        return fetcher;
    }
    std::string ShownTitle() {
        web::DocumentPtr doc = frmHelp->WebBrowser1.Document();
        return doc ? doc->title() : std::string();
    }
    fs::path HelpFolder() { return S().ProgramDir() / "eNotra.chm"; }
};

TEST_F(HelpTest, EveryTopicTheProgramOpensShowsFromTheProgramFolderWithNoNetworkRequest) {
    Start();
    // The recorder goes in before the first page is opened, so the contents page is among the
    // addresses checked below.
    auto fetcher = WatchHelpWindow();
    ChooseMenu(F1().mnuHelpContents);
    RunFor(300);
    ASSERT_TRUE(frmHelp.IsLoaded());
    EXPECT_TRUE(frmHelp->Visible());
    EXPECT_EQ(ShownTitle(), "eNotra Help");

    // The topics the search tools and the import wizard open, as they do.
    const std::pair<const char*, const char*> topics[] = {{"KeywordList.htm", "The keyword list"},
                                                          {"SearchGrid.htm", "The search grid"},
                                                          {"SelectTitle.htm", "Choosing a title"},
                                                          {"SelectDate.htm", "Choosing a date"},
                                                          {"SelectKeyword.htm", "Choosing keywords"}};
    for (const auto& [topic, title] : topics) {
        // A new object for each topic, so no file, window or topic is carried over from the one
        // before.
        HTMLHelp help;
        help.CHMFile(help.HHSetHelpFile(1));
        help.HHWindow("Main");
        help.HHTopicURL(topic);
        help.HHDisplayTopicURL(0);
        RunFor(300);
        EXPECT_EQ(ShownTitle(), title) << topic;
        // With the program's own viewer the handle is that of the help form; the recording viewer
        // in a later test answers a plain 1.
        EXPECT_EQ(help.HHWndHandle(), frmHelp->hWnd());
        EXPECT_TRUE(gfHelpWindowOpen);
    }
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(fetcher->urls.empty());
    // rfind with position 0 finds a match only at the very start, so this is a prefix test: each
    // address must lie under the help folder.
    for (const std::string& url : fetcher->urls) EXPECT_EQ(url.rfind("file://" + HelpFolder().string(), 0), 0u) << url;

    // A link out of the help goes to the desktop's browser.
    auto opener = std::make_shared<os::RecordingOpener>();
    os::SetOpener(opener);
    frmHelp->WebBrowser1.Navigate("https://example.org/more");
    RunFor(300);
    // The outside address must reach the opener once and nothing else may. The title checked next
    // shows that the help window stayed on the last topic of the loop.
    EXPECT_EQ(opener->opened, std::vector<std::string>{"https://example.org/more"});
    EXPECT_EQ(ShownTitle(), "Choosing keywords");
    // The opener is set for the whole process, so the recorder is taken out again.
    os::SetOpener(nullptr);

    // The main window closes the help as it closes.
    Exit();
    EXPECT_FALSE(frmHelp.IsLoaded());
}

TEST_F(HelpTest, EveryLinkBetweenHelpPagesResolvesAndTheContentsReachEveryPage) {
    Start();
    WatchHelpWindow();
    std::set<std::string> pages, linked;
    // The pages are read from the folder, not from a list here, so a page added later is checked
    // without touching the test.
    for (const auto& e : fs::directory_iterator(HelpFolder()))
        if (e.path().extension() == ".htm") pages.insert(e.path().filename().string());
    // A lower bound, so that an empty or half-filled folder cannot make the loops below pass.
    ASSERT_GE(pages.size(), 10u);
    frmHelp->Show(ui::vbModeless);
    for (const std::string& page : pages) {
        frmHelp->ShowTopic(HelpFolder().string(), page);
        RunFor(300);
        web::DocumentPtr doc = frmHelp->WebBrowser1.Document();
        // Stops the test here, since the lines below use the document.
        ASSERT_TRUE(doc) << page;
        EXPECT_FALSE(doc->title().empty()) << page;
        for (const auto& link : doc->links()) {
            const std::string href = link->href();
            // An assertion and not an expectation, because PathOf relies on this prefix.
            ASSERT_EQ(href.rfind("file://", 0), 0u) << page << " links to " << href;
            const fs::path target(PathOf(href));
            EXPECT_TRUE(fs::is_regular_file(target)) << page << " links to " << href;
            // Only the file name is kept, to compare with `pages`, which holds bare names as well.
            // A link to "Page.htm#part" counts for "Page.htm".
            linked.insert(target.filename().string());
        }
        for (const auto& sheet : doc->getElementsByTagName("link"))
            EXPECT_TRUE(fs::is_regular_file(PathOf(sheet->href()))) << page;
    }
    // Links from all pages were gathered first, so the order of the pages does not matter.
    // Contents.htm is exempt: no page has to link back to it.
    for (const std::string& page : pages)
        if (page != "Contents.htm") EXPECT_TRUE(linked.count(page)) << page << " is reached by no link";
    Exit();
}

TEST_F(HelpTest, TheHelpClassChecksItsFileAndNamesItsWindow) {
    // This test never calls Start, so the program folder has to be set by hand.
    gsAppPath = S().ProgramDir().string();
    auto viewer = std::make_shared<os::RecordingHelpViewer>();
    os::SetHelpViewer(viewer);
    // Both names exist as folders, so the existence check passes and the ending alone is tried:
    // capitals are accepted, and so is "chm" without a dot.
    fs::create_directories(S().Root() / "x.CHM");
    fs::create_directories(S().Root() / "xchm");

    HTMLHelp help;
    EXPECT_EQ(help.HHSetHelpFile(1), gsAppPath + "/eNotra.chm");
    EXPECT_EQ(help.HHSetHelpFile(2), "Library.txt");
    EXPECT_EQ(help.HHSetHelpFile(0), "");

    help.HHWindow("Main");
    for (const fs::path& name : {S().Root() / "x.CHM", S().Root() / "xchm"}) {
        help.CHMFile(name.string());
        help.HHDisplayContents(0);
        ASSERT_FALSE(viewer->shown.empty());
        // The viewer gets file and window type as one text, joined by ">", so "x.CHM" with "Main"
        // arrives as "x.CHM>Main" after its folder.
        EXPECT_EQ(viewer->shown.back().helpFile, name.string() + ">Main");
    }
    // The answer is queued first because the display call raises the box before it returns.
    AnswerMsgBox(ui::vbOK, "x.txt is not a valid HTML Help file.");
    help.CHMFile("x.txt");
    help.HHDisplayIndex(0);
    EXPECT_EQ(Boxes().back().title, "HTML Help Class");

    // A bare name is the program folder's file; a blank window type names
    // the file alone.
    help.CHMFile("eNotra.chm");
    help.HHWindow("   ");
    help.HHTopicURL("SearchGrid.htm");
    help.HHDisplayTopicURL(0);
    EXPECT_EQ(help.CHMFile(), gsAppPath + "/eNotra.chm");
    EXPECT_EQ(viewer->shown.back().helpFile, gsAppPath + "/eNotra.chm");
    EXPECT_EQ(viewer->shown.back().topic, "SearchGrid.htm");
    // A registration of the name for another folder is not followed.
    const fs::path elsewhere = S().Home() / "elsewhere";
    fs::create_directories(elsewhere);
    // The file really exists in the other folder, so the "does not exist" box proves that the
    // registration was passed over.
    std::ofstream(elsewhere / "Missing.chm") << "a help file of someone else's";
    os::registry::SetString(os::HkeyLocalMachine, "Software\\Microsoft\\Windows\\HTML Help", "Missing.chm",
                            elsewhere.string() + "/");
    AnswerMsgBox(ui::vbOK, "does not exist.\nPlease make sure the correct path");
    help.CHMFile("Missing.chm");
    // The count is taken before the call; a refused display must add nothing to the viewer's list.
    const std::size_t shown = viewer->shown.size();
    help.HHDisplaySearch(0);
    EXPECT_EQ(viewer->shown.size(), shown);
    EXPECT_EQ(help.CHMFile(), gsAppPath + "/Missing.chm");
    os::registry::Clear();

    // The window's number holds while it is open, and falls to 0 after.
    help.CHMFile("eNotra.chm");
    help.HHDisplayContents(0);
    EXPECT_EQ(help.HHWndHandle(), 1);
    EXPECT_TRUE(gfHelpWindowOpen);
    help.HHClose();
    EXPECT_FALSE(viewer->open);
    EXPECT_EQ(help.HHWndHandle(), 0);
    EXPECT_FALSE(gfHelpWindowOpen);
    // Asked a second time, since the first call after the close also clears nothing that would
    // bring the number back.
    EXPECT_EQ(help.HHWndHandle(), 0);
    os::SetHelpViewer(nullptr);
}

TEST_F(HelpTest, PopupsShowAtThePointerInTheirFontThenTakeTheirDefaultsBack) {
    HTMLHelp help;
    help.HHPopupType(4);
    help.HHPopupText("");
    // Type 4 shows the given text. With an empty text the call ends before the font defaults are
    // filled in, so the face is still blank.
    help.HHDisplayPopup(0);
    EXPECT_EQ(help.PopupFontFace(), "");  // nothing to show: nothing changes
    EXPECT_TRUE(Services().ToolTips().empty());

    help.HHPopupType(3);
    // Type 3 does fill in the defaults, Arial and 10, yet asks for no tool tip here.
    help.HHDisplayPopup(0);
    EXPECT_EQ(help.PopupFontFace(), "Arial");
    EXPECT_EQ(help.PopupFontSize(), "10");
    EXPECT_TRUE(Services().ToolTips().empty());

    help.HHPopupType(4);
    help.HHPopupText("Drag a link here");
    help.HHPopupTextBold(true);
    help.HHPopupTextUnderline(true);
    help.HHPopupCustomColors(true);
    help.HHPopupCustomTextColor(0x0000FF);
    help.HHDisplayPopup(0);
    // The font text is face, size, character set and then the styles separated by blanks. With no
    // style it ends in ", ", as the second display shows.
    EXPECT_EQ(help.LastPopupFont(), "Arial, 10, ascii, Bold Underline");
    ASSERT_EQ(Services().ToolTips().size(), 1u);
    const ui::ToolTipRequest& tip = Services().ToolTips()[0];
    EXPECT_EQ(tip.text, "Drag a link here");
    EXPECT_TRUE(tip.font.Bold && tip.font.Underline && !tip.font.Italic);
    EXPECT_EQ(tip.foreColor, 0x0000FF);
    // The text survives a display, but bold, underline and the text colour do not: the second tip
    // has colour 0, although the custom-colour switch is still on.
    help.HHDisplayPopup(0);  // the style went back to plain
    EXPECT_EQ(help.LastPopupFont(), "Arial, 10, ascii, ");
    EXPECT_EQ(Services().ToolTips()[1].foreColor, 0);
    EXPECT_TRUE(help.HHPopupCustomColors());

    help.HHInvokeWhatsThisHelp(0);
    EXPECT_EQ(Services().WhatsThisModes(), 1);
}

TEST_F(HelpTest, VersionsAreComparedPartByPartAsNumbers) {
    // The second part is padded to two digits, so 0 becomes "00", and a last part of 0 does too,
    // while 213 stays as it is.
    EXPECT_EQ(dialogs::VersionText(4, 72, 7290, 0), "4.72.7290.00");
    EXPECT_EQ(dialogs::VersionText(5, 0, 2014, 213), "5.00.2014.213");
    // A zero third part changes the shape: the text ends in one four-digit part, "0007", instead
    // of two parts.
    EXPECT_EQ(dialogs::VersionText(5, 50, 0, 7), "5.50.0007");
    // Each row fails under some simpler comparison. As text, "10" would sort before "4"; as a
    // decimal fraction, 4.9 would beat 4.72, though 9 is less than 72. A missing fourth part
    // equals ".00", 2717 against 2919 decides once 5 and 0 are equal, and a text without numbers
    // reaches no minimum.
    const struct {
        const char* have;
        const char* minimum;
        bool reaches;
    } cases[] = {{"4.74.8702.00", "4.72.7290", true}, {"10.0.1.0", "4.72.7290", true},
                 {"4.72.7290", "4.72.7290.00", true}, {"4.9.0.0", "4.72.7290", false},
                 {"5.0.2717.2000", "5.00.2919.800", false}, {"unknown", "4.72.7290", false}};
    for (const auto& c : cases) EXPECT_EQ(dialogs::VersionReaches(c.have, c.minimum), c.reaches) << c.have;

    // Controls that report versions through the registry and their files.
    const auto control = [&](const char* key, const fs::path& file, unsigned ms, unsigned ls) {
        S().WriteFile(file, "x");
        // The unnamed value of the key holds the path of the control's file, and the version is
        // then looked up under that same path, so both must use the same text.
        os::registry::SetString(os::HkeyClassesRoot, key, "", file.string());
        os::FileVersionInfo info;
        info.fixed = os::FixedFileInfo{};
        // Each of the two words packs two parts, the higher one in the upper 16 bits.
        info.fixed->fileVersionMS = ms;
        info.fixed->fileVersionLS = ls;
        os::SetFileVersionInfo(file.string(), info);
    };
    // Packs to 4.74.8702.0: 4 and 74 in the first word, 8702 and 0 in the second.
    control("CLSID\\{4662DAB0-D393-11D0-9A56-00C04FB68B66}\\InprocServer32", S().Root() / "hh.ocx",
            (4u << 16) | 74, 8702u << 16);
    // Packs to 5.50.3825.1300, from which the friendly name below is chosen.
    control("CLSID\\{0A89A860-D7B1-11CE-8350-444553540000}\\InProcServer32", S().Root() / "browser.dll",
            (5u << 16) | 50, (3825u << 16) | 1300);
    HTMLHelp help;
    EXPECT_TRUE(help.HHVerifyMinConfig(16, 256));
    EXPECT_EQ(help.HHFriendlyName(), "1.3");
    EXPECT_EQ(help.IEFriendlyName(), "5.5 Platform Preview");
    // Only the first argument differs from the check that passed, 15 against 16, and after the
    // refusal the friendly name reads "unknown".
    EXPECT_FALSE(help.HHVerifyMinConfig(15, 256));
    EXPECT_EQ(help.HHFriendlyName(), "unknown");
    // Cleared before the next object is made, so that it finds no control at all.
    os::registry::Clear();

    // Nothing registered: the class says so and keeps what it had.
    HTMLHelp fresh;
    AnswerMsgBox(ui::vbOK, "Hhctrl.ocx is not registered.");
    EXPECT_EQ(fresh.HHVersion(), "");
}

TEST_F(HelpTest, RegistrationsAreNeitherWrittenNorRemoved) {
    gsAppPath = S().ProgramDir().string();
    const fs::path file = S().Root() / "Other.chm";
    // A folder under the file's name is enough for the path to exist.
    fs::create_directories(file);
    HTMLHelp help;
    std::string name = file.string();
    AnswerMsgBox(ui::vbOK, "HTML Help Class: HHRegister Error");
    help.HHRegister(name);
    // The argument is passed by reference and comes back without its folder, even though the
    // registration is refused.
    EXPECT_EQ(name, "Other.chm");
    EXPECT_EQ(help.HHRegFileName(), "");
    os::RegKey key = 0;
    // Opening the key must fail: a refused registration may not even create it.
    EXPECT_NE(os::RegOpenKeyExA(os::HkeyLocalMachine, "Software\\Microsoft\\Windows\\HTML Help", 0,
                                os::reg::QueryValue, &key),
              os::reg::Success);
    // Without a folder the call stops earlier, with a different message from the one above.
    std::string bare = "Other.chm";
    AnswerMsgBox(ui::vbOK, "Cannot register Other.chm without having a supplied path.");
    help.HHRegister(bare);
    AnswerMsgBox(ui::vbOK, "The file Other.chm is not registered.  HHUnRegister will not be run");
    help.HHUnRegister(bare);
    EXPECT_TRUE(help.HHInstalled());  // the help window is the program's viewer
}

}  // namespace
}  // namespace dialogstest
