// The browser control on the ui loop: its events arrive at later turns of the
// loop, handlers may navigate from inside them, and the commands reach the
// clipboard, the printer and the save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "fixture_url.h"
#include "platform/vb/error.h"
#include "platform/web/web_browser.h"

using namespace web;

namespace {


// Turns the loop until no work is left (each turn runs what was waiting).
void Settle() {
    // The bound of 1000 turns keeps work that goes on posting more work from hanging the test; the
    // expectations after it then run on whatever state was reached.
    for (int i = 0; i < 1000 && ui::DefaultHeadlessLoop().HasPendingWork(); ++i) ui::DoEvents();
}

// The services are static because SetServices is given their address, which must stay valid after
// this function returns. One object serves every call, so recorded print jobs and prepared answers
// carry over between callers.
ui::HeadlessServices& Services() {
    static ui::HeadlessServices services;
    ui::SetServices(&services);
    return services;
}

}  // namespace

TEST(WebBrowserControl, EventsArriveOnTheLoopAndHandlersMayRedirect) {
    WebBrowser WebBrowser1(nullptr, "WebBrowser1");
    EXPECT_EQ(WebBrowser1.TypeName(), "WebBrowser");
    std::vector<std::string> log;
    WebBrowser1.BeforeNavigate2 = [&](const FramePtr& pDisp, const std::string& URL, int, const std::string&,
                                      const std::string&, const std::string&, bool& Cancel) {
        // Logs just the file name, the text after the last slash, so the expected log does not
        // depend on where the fixtures lie.
        log.push_back("Before " + URL.substr(URL.rfind('/') + 1));
        // The program's filter: refuse one page and open another instead.
        if (URL.find("links.html") != std::string::npos) {
            Cancel = true;
            // Navigating from inside the handler raises this event again for page2.html, which
            // does not match the filter, so the redirect happens once.
            WebBrowser1.Navigate(Fixture("page2.html"));
        }
    };
    WebBrowser1.DocumentComplete = [&](const FramePtr& pDisp, const std::string& URL) {
        // Comparing the event's object with the control's own tells the top page from a frame
        // inside it.
        log.push_back(std::string(pDisp == WebBrowser1.Object() ? "top " : "frame ") + "complete, ready " +
                      std::to_string(WebBrowser1.ReadyState()));
    };
    WebBrowser1.StatusTextChange = [&](const std::string& text) {
        if (text == "Done") log.push_back("Done");
    };

    WebBrowser1.Navigate(Fixture("links.html"));
    EXPECT_TRUE(WebBrowser1.Busy());  // the redirect is under way
    EXPECT_EQ(WebBrowser1.Document(), nullptr);
    Settle();
    // The refused page leaves no completion entry, and "Done" comes after the page is complete.
    EXPECT_EQ(log, (std::vector<std::string>{"Before links.html", "Before page2.html", "top complete, ready 4", "Done"}));
    EXPECT_FALSE(WebBrowser1.Busy());
    EXPECT_EQ(WebBrowser1.LocationName(), "Page two");
    EXPECT_EQ(WebBrowser1.Document()->body()->innerText(), "Second page");
}

TEST(WebBrowserControl, CommandsUseTheClipboardPrinterAndSaveDialog) {
    auto& services = Services();
    WebBrowser WebBrowser1(nullptr, "WebBrowser1");
    WebBrowser1.Navigate(Fixture("links.html"));
    Settle();
    auto doc = WebBrowser1.Document();

    // Known text goes in first, so the check below shows that the copy replaced it.
    ui::Clipboard().SetText("old");
    ASSERT_TRUE(doc->SelectText("test"));
    WebBrowser1.ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER);
    EXPECT_EQ(ui::Clipboard().GetText(), "test");
    EXPECT_EQ(ui::Clipboard().GetText(ui::vbCFHTML), "<b>test</b>") << "the selected words keep their look";
    WebBrowser1.ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DODEFAULT);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // text begins with "Welcome".
    EXPECT_EQ(doc->selection()->createRange()->text().rfind("Welcome", 0), 0u);
    WebBrowser1.ExecWB(OLECMDID_CLEARSELECTION, OLECMDEXECOPT_DODEFAULT);
    EXPECT_EQ(doc->selection()->type(), "None");

    // The answer is set before the command, which needs it when it asks the dialog.
    services.AnswerPrinterDialog(true);
    WebBrowser1.ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER);
    ASSERT_EQ(services.PrintJobs().size(), 1u);
    EXPECT_EQ(services.PrintJobs()[0].pages[0].items[0].text, "Welcome to the test page.");
    services.AnswerPrinterDialog(false);
    WebBrowser1.ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER);
    EXPECT_EQ(services.PrintJobs().size(), 1u);  // cancelled in the dialog

    try {
        WebBrowser1.ExecWB(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DODEFAULT);
        // Reached only when the command did not throw.
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), errCommandNotSupported);
    }

    char tmpl[] = "/tmp/webbrowser_XXXXXX";
    // mkdtemp writes the real name over the X's in tmpl, so the path can be built only after this
    // call.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = std::string(tmpl) + "/saved.htm";
    services.AnswerFileDialog(path);
    WebBrowser1.ExecWB(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER);
    std::ifstream in(path);
    std::stringstream saved;
    saved << in.rdbuf();
    // The file must hold exactly the document element's outer HTML, with nothing added.
    EXPECT_EQ(saved.str(), doc->documentElement()->outerHTML());
    std::filesystem::remove_all(tmpl);
}

TEST(WebBrowserControl, HomeSearchAndNewWindows) {
    WebBrowser WebBrowser1(nullptr, "WebBrowser1");
    WebBrowser1.HomePage(Fixture("page2.html"));
    WebBrowser1.GoHome();
    Settle();
    EXPECT_EQ(WebBrowser1.LocationURL(), Fixture("page2.html"));
    WebBrowser1.GoSearch();
    Settle();
    EXPECT_EQ(WebBrowser1.LocationURL(), "about:blank");

    WebBrowser Other(nullptr, "Other");
    // The handler hands over the other control's object, so the page loads there and this control
    // stays on about:blank.
    WebBrowser1.NewWindow2 = [&](FramePtr& ppDisp, bool&) { ppDisp = Other.Object(); };
    WebBrowser1.Navigate(Fixture("links.html"), navOpenInNewWindow);
    Settle();
    EXPECT_EQ(Other.LocationURL(), Fixture("links.html"));
    EXPECT_EQ(WebBrowser1.LocationURL(), "about:blank");
}
