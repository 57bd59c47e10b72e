// The headless engine over fixture pages: the events and their order per
// frame, cancelling, history, links, error pages and the browser commands.
#include <gtest/gtest.h>

#include <deque>

#include "fixture_url.h"
#include "platform/vb/error.h"
#include "platform/web/headless_engine.h"

using namespace web;

namespace {


// Posted work, run when the test turns the loop.
struct Queue {
    std::deque<std::function<void()>> work;
    // The function keeps a pointer to this queue, so the queue must stay in place and outlive
    // whoever posts to it.
    PostFn Poster() {
        return [this](std::function<void()> f) { work.push_back(std::move(f)); };
    }
    // Tasks may post more tasks. Each is taken off the queue before it runs, and what it posts
    // joins the end and is run in the same call. The guard ends the loop after 10000 tasks, so
    // work that keeps posting itself cannot hang the test.
    void RunAll() {
        for (int guard = 0; !work.empty() && guard < 10000; ++guard) {
            auto f = std::move(work.front());
            work.pop_front();
            f();
        }
    }
};

// Keeps what follows the last slash, including a mark in the page such as links.html#below; an
// address without a slash, such as about:blank, is kept whole.
std::string Short(const std::string& url) {
    auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Writes each event as a line of text, so that a test can compare a whole sequence at once, and
// cancels where its fields say so. The engine pointer must be set before the first event, because
// naming a frame compares it with the top frame.
struct Recorder : EngineEvents {
    HeadlessEngine* engine = nullptr;
    std::vector<std::string> log;
    // Asked on each BeforeNavigate2 with the frame and the full address. When empty, cancel is
    // left as the engine passed it.
    std::function<bool(const FramePtr&, const std::string&)> cancelNav;
    bool cancelNewWindow = false;
    bool cancelError = false;
    FramePtr handOver;  // another browser's frame to receive new windows

    // The top frame is recognised by being the same object, not by its name; other frames without
    // a name are logged as "frame".
    std::string Who(const FramePtr& f) const {
        if (f == engine->TopFrame()) return "top";
        return f->name().empty() ? "frame" : f->name();
    }
    void BeforeNavigate2(const FramePtr& f, const std::string& url, int, const std::string&, const std::string&,
                         const std::string&, bool& cancel) override {
        log.push_back("Before " + Who(f) + " " + Short(url));
        if (cancelNav) cancel = cancelNav(f, url);
    }
    void NavigateComplete2(const FramePtr& f, const std::string& url) override {
        log.push_back("NavComplete " + Who(f) + " " + Short(url));
    }
    // A frame without an HTML document has nothing to compare, so the address is then checked
    // against itself and passes.
    void DocumentComplete(const FramePtr& f, const std::string& url) override {
        // Each frame's own object: its document is that frame's page.
        EXPECT_EQ(f->document() ? f->document()->URL() : url, url);
        log.push_back("DocComplete " + Who(f) + " " + Short(url));
    }
    void NavigateError(const FramePtr& f, const std::string& url, const std::string&, int status, bool& cancel) override {
        log.push_back("Error " + Who(f) + " " + std::to_string(status));
        cancel = cancelError;
    }
    // Leaves pp alone; a frame for the new window is offered in NewWindow3.
    void NewWindow2(FramePtr& pp, bool& cancel) override {
        log.push_back("NewWindow2");
        cancel = cancelNewWindow;
    }
    void NewWindow3(FramePtr& pp, bool& cancel, int, const std::string&, const std::string& url) override {
        log.push_back("NewWindow3 " + Short(url));
        // A null handOver means that no other browser takes the window.
        pp = handOver;
    }
    void NewWindow(const std::string& url, int, const std::string&, const std::string&, const std::string&,
                   bool&) override {
        log.push_back("NewWindow " + Short(url));
    }
    // "Done" goes into the log because its place in the order matters. Other texts, such as
    // hovered addresses, are kept apart so that they do not disturb the expected sequences.
    void StatusTextChange(const std::string& text) override {
        if (text == "Done") log.push_back("Done");
        else status.push_back(text);
    }
    void CommandStateChange(int command, bool enable) override {
        log.push_back(std::string(command == CSC_NAVIGATEBACK ? "back " : "forward ") + (enable ? "on" : "off"));
    }
    void TitleChange(const std::string& t) override { log.push_back("Title " + t); }
    void ProgressChange(int, int) override {}
    void DownloadBegin() override { log.push_back("DownloadBegin"); }
    void DownloadComplete() override { log.push_back("DownloadComplete"); }

    std::vector<std::string> status;
};

// The queue is declared before the engine because the engine is built with its poster, and so it
// is also destroyed after the engine.
struct EngineTest : ::testing::Test {
    Queue queue;
    HeadlessEngine engine{queue.Poster()};
    Recorder rec;
    void SetUp() override {
        rec.engine = &engine;
        engine.SetEvents(&rec);
    }
    // Navigates and runs the posted work to the end, so the test sees the settled state. Tests
    // that look at a load under way call Navigate and RunAll themselves.
    void Load(const std::string& url) {
        engine.Navigate({url});
        queue.RunAll();
    }
};

}  // namespace

// Checks the state at two points: right after Navigate, when only the question to the host has
// been raised, and after the loop has run.
TEST_F(EngineTest, FramedPageRaisesEventsPerFrameTopLast) {
    engine.Navigate({Fixture("frames.html")});
    // BeforeNavigate2 comes inside Navigate; the load waits for the loop.
    EXPECT_EQ(rec.log, std::vector<std::string>{"Before top frames.html"});
    EXPECT_TRUE(engine.Busy());
    EXPECT_EQ(engine.ReadyState(), READYSTATE_LOADING);
    queue.RunAll();
    // A frame completes only after the frames inside it: main waits for inner, and top waits for
    // left and main. DownloadBegin and DownloadComplete come once for the whole tree and not per
    // frame, and Title comes only for the top page.
    EXPECT_EQ(rec.log, (std::vector<std::string>{
                           "Before top frames.html", "DownloadBegin", "NavComplete top frames.html", "back off",
                           "forward off", "Title Framed page",
                           "Before left left.html", "NavComplete left left.html", "DocComplete left left.html",
                           "Before main main.html", "NavComplete main main.html",
                           "Before inner inner.html", "NavComplete inner inner.html", "DocComplete inner inner.html",
                           "DocComplete main main.html",
                           "DownloadComplete", "DocComplete top frames.html", "Done"}));
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.ReadyState(), READYSTATE_COMPLETE);
    EXPECT_EQ(engine.LocationURL(), Fixture("frames.html"));
    EXPECT_EQ(engine.LocationName(), "Framed page");

    auto doc = engine.Document();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->readyState(), "complete");
    // In a framed page the frameset takes the place of the body.
    EXPECT_EQ(doc->body()->tagName(), "FRAMESET");
    auto frames = doc->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->document()->title(), "Left");
    // The text of the inline frame belongs to its own document, so here only the words around it
    // appear.
    EXPECT_EQ(frames[1]->document()->body()->innerText(), "Main frame\r\n\r\nAfter the inline frame.");
    auto inner = frames[1]->document()->frames();
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->document()->body()->innerText(), "Inner text");
    EXPECT_EQ(inner[0]->LocationURL(), Fixture("inner.html"));
    // Leads from a frame back to the element that holds it in the parent's document.
    EXPECT_EQ(inner[0]->frameElement()->tagName(), "IFRAME");
}

// Since the cancel comes before any work is posted, the engine is left as if Navigate had not been
// called: no document, no address and no ready state beyond the initial one.
TEST_F(EngineTest, CancelInBeforeNavigateStopsTheLoad) {
    rec.cancelNav = [](const FramePtr&, const std::string&) { return true; };
    Load(Fixture("links.html"));
    EXPECT_EQ(rec.log, std::vector<std::string>{"Before top links.html"});
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(engine.ReadyState(), READYSTATE_UNINITIALIZED);
    EXPECT_EQ(engine.Document(), nullptr);
    EXPECT_EQ(engine.LocationURL(), "");
}

TEST_F(EngineTest, CancelledFrameStaysBlankAndTheRestLoads) {
    rec.cancelNav = [&](const FramePtr& f, const std::string&) { return f->name() == "left"; };
    Load(Fixture("frames.html"));
    // The blanks around the name match the frame and not the file, so "Before left left.html" is
    // counted once. A second match would mean that the frame went on loading after the cancel.
    EXPECT_EQ(std::count_if(rec.log.begin(), rec.log.end(), [](const std::string& s) { return s.find(" left ") != std::string::npos; }), 1);
    auto frames = engine.Document()->frames();
    // A cancelled frame still has an empty document, so code that walks the frames does not meet a
    // null.
    EXPECT_EQ(frames[0]->LocationURL(), "about:blank");
    EXPECT_EQ(frames[0]->document()->body()->innerText(), "");
    EXPECT_EQ(frames[1]->document()->title(), "Main");
    EXPECT_EQ(rec.log.back(), "Done");
}

TEST_F(EngineTest, PageReads) {
    Load(Fixture("links.html"));
    auto doc = engine.Document();
    EXPECT_EQ(doc->title(), "Links & images");
    // No script ran: the page is as its markup says.
    EXPECT_EQ(doc->body()->innerText().find("never run"), std::string::npos);
    EXPECT_EQ(doc->getElementById("intro")->innerText(), "Welcome to the test page.");
    auto links = doc->links();
    ASSERT_EQ(links.size(), 4u);
    EXPECT_EQ(links[0]->href(), Fixture("page2.html"));
    // An address that is only a mark is joined to the page's own address.
    EXPECT_EQ(links[2]->href(), Fixture("links.html") + "#below");
    auto images = doc->images();
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->src(), Fixture("images/a.gif"));
    EXPECT_EQ(images[1]->src(), "http://example.com/b.png");
    // The markup keeps the address as written, although the href property of a link gives the full
    // one.
    EXPECT_NE(doc->documentElement()->outerHTML().find(R"(<a id="blank" href="page2.html" target="_blank">)"),
              std::string::npos);
    // Ten characters of date, one blank and eight of time make 19.
    EXPECT_EQ(doc->lastModified().size(), 19u);  // MM/DD/YYYY HH:MM:SS
    EXPECT_GT(doc->body()->scrollHeight(), 0);
}

// Going back is a navigation like any other: it asks BeforeNavigate2 first and needs the loop to
// finish, hence a RunAll after each step.
TEST_F(EngineTest, BackAndForward) {
    // With no history there is nothing to go back to, and the call raises an error instead of
    // being ignored.
    EXPECT_THROW(engine.GoBack(), vb::Error);
    Load(Fixture("links.html"));
    Load(Fixture("page2.html"));
    EXPECT_TRUE(engine.CanGoBack());
    rec.log.clear();
    engine.GoBack();
    queue.RunAll();
    EXPECT_EQ(engine.LocationURL(), Fixture("links.html"));
    // Returning to the first of two entries turns forward on and back off. Only their presence is
    // checked, not their order.
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "forward on"), rec.log.end());
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "back off"), rec.log.end());
    engine.GoForward();
    queue.RunAll();
    EXPECT_EQ(engine.LocationURL(), Fixture("page2.html"));
    EXPECT_FALSE(engine.CanGoForward());

    // A cancelled Back leaves the history where it was.
    rec.cancelNav = [](const FramePtr&, const std::string&) { return true; };
    engine.GoBack();
    queue.RunAll();
    // The index counts from zero, so 1 is the second entry, page2.html.
    EXPECT_EQ(engine.HistoryIndex(), 1);
    EXPECT_EQ(engine.LocationURL(), Fixture("page2.html"));

    // A new page after going back drops the forward entries.
    rec.cancelNav = nullptr;
    engine.GoBack();
    queue.RunAll();
    Load(Fixture("self.html"));
    // Going back made links.html the current entry; the new page then took the place of page2.html
    // behind it.
    EXPECT_EQ(engine.History(), (std::vector<std::string>{Fixture("links.html"), Fixture("self.html")}));
}

TEST_F(EngineTest, LinkClicksNavigateOpenWindowsOrJump) {
    Load(Fixture("links.html"));
    auto doc = engine.Document();

    rec.log.clear();
    UserClick(doc->getElementById("blank"));
    // These events come inside the click itself, without a turn of the loop. NewWindow2 is asked
    // first, and cancelling it, as below, keeps the other two from being raised.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"NewWindow2", "NewWindow3 page2.html", "NewWindow page2.html"}));
    rec.log.clear();
    rec.cancelNewWindow = true;
    UserClick(doc->getElementById("blank"));
    EXPECT_EQ(rec.log, std::vector<std::string>{"NewWindow2"});

    // A jump to a mark in the page keeps the document.
    rec.log.clear();
    UserClick(doc->getElementById("jump"));
    queue.RunAll();
    // Nothing is downloaded for a jump, so DownloadBegin, DocComplete and Done are missing; it
    // still makes a history entry, which turns back on.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"Before top links.html#below", "NavComplete top links.html#below",
                                                 "back on", "forward off"}));
    EXPECT_EQ(engine.Document(), doc);
    EXPECT_EQ(engine.LocationURL(), Fixture("links.html") + "#below");

    // A script link runs nothing and goes nowhere.
    rec.log.clear();
    UserClick(doc->getElementById("script"));
    queue.RunAll();
    EXPECT_TRUE(rec.log.empty());

    // New windows are still being cancelled at this point, but this link opens in the same window
    // and so is not affected.
    UserClick(doc->getElementById("same"));
    queue.RunAll();
    EXPECT_EQ(engine.LocationURL(), Fixture("page2.html"));
    // The hovered link's address became the status text.
    EXPECT_NE(std::find(rec.status.begin(), rec.status.end(), Fixture("page2.html")), rec.status.end());
}

// The new window's load is posted to the other engine's queue, because the frame handed over
// belongs to that engine. Running that queue finishes the load, while the first engine stays on
// its page.
TEST_F(EngineTest, NewWindowHandedToAnotherBrowser) {
    Queue otherQueue;
    HeadlessEngine other(otherQueue.Poster());
    rec.handOver = other.TopFrame();
    Load(Fixture("links.html"));
    UserClick(engine.Document()->getElementById("blank"));
    otherQueue.RunAll();
    EXPECT_EQ(other.LocationURL(), Fixture("page2.html"));
    EXPECT_EQ(engine.LocationURL(), Fixture("links.html"));
}

// The click is in the left frame, but the target names its sibling. Only that frame raises
// navigation events: the top page keeps its document and address and does not complete a second
// time.
TEST_F(EngineTest, LinkTargetingAFrameLoadsOnlyThatFrame) {
    Load(Fixture("frames.html"));
    auto top = engine.Document();
    auto left = top->frames()[0]->document();
    rec.log.clear();
    UserClick(left->getElementById("tomain"));
    queue.RunAll();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"Before main page2.html", "DownloadBegin", "NavComplete main page2.html",
                                                 "DocComplete main page2.html", "DownloadComplete", "Done"}));
    EXPECT_EQ(engine.Document(), top);
    EXPECT_EQ(top->frames()[1]->document()->title(), "Page two");
    EXPECT_EQ(engine.LocationURL(), Fixture("frames.html"));
}

// A failed load raises NavigateError and then still ends like a normal one, with an error page as
// the document and the address that was asked for.
TEST_F(EngineTest, MissingPageRaisesNavigateErrorAndShowsTheErrorPage) {
    Load(Fixture("missing.html"));
    EXPECT_NE(std::find(rec.log.begin(), rec.log.end(), "Error top " + std::to_string(INET_E_RESOURCE_NOT_FOUND)),
              rec.log.end());
    EXPECT_EQ(rec.log.back(), "Done");
    EXPECT_NE(engine.Document()->body()->innerText().find("The page cannot be displayed"), std::string::npos);
    EXPECT_EQ(engine.LocationURL(), Fixture("missing.html"));

    // Cancelled in NavigateError: the page before stays.
    Load(Fixture("page2.html"));
    rec.cancelError = true;
    rec.log.clear();
    Load(Fixture("missing.html"));
    // A cancelled error ends the download, but no page is completed, so "Done" does not follow.
    EXPECT_EQ(rec.log.back(), "DownloadComplete");
    EXPECT_EQ(engine.Document()->title(), "Page two");
    EXPECT_FALSE(engine.Busy());
}

// A frame that names the page it stands in would load itself without end, so it is left blank and
// the load can finish.
TEST_F(EngineTest, SelfFramingPageLoadsOnce) {
    Load(Fixture("self.html"));
    auto frames = engine.Document()->frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->LocationURL(), "about:blank");
    EXPECT_EQ(rec.log.back(), "Done");
}

TEST_F(EngineTest, RefreshReloadsWithoutNavigationEvents) {
    Load(Fixture("page2.html"));
    // Holding the old document keeps it alive through the reload, so the new one cannot turn up at
    // the same address in memory and look equal.
    auto before = engine.Document();
    rec.log.clear();
    engine.Refresh(0);
    queue.RunAll();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"DownloadBegin", "DownloadComplete", "Done"}));
    EXPECT_NE(engine.Document(), before);
    EXPECT_EQ(engine.Document()->title(), "Page two");
    // Loading the page again adds no history entry.
    EXPECT_EQ(engine.History().size(), 1u);
}

// Both halves leave work of an abandoned load in the queue; when that work runs, it must not carry
// the old load on.
TEST_F(EngineTest, StopAndANewNavigationEndTheLoadUnderWay) {
    engine.Navigate({Fixture("frames.html")});
    engine.Stop();
    queue.RunAll();
    EXPECT_FALSE(engine.Busy());
    EXPECT_EQ(rec.log.back(), "DownloadComplete");
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "Done"), 0);

    rec.log.clear();
    engine.Navigate({Fixture("frames.html")});
    engine.Navigate({Fixture("page2.html")});
    queue.RunAll();
    EXPECT_EQ(engine.LocationURL(), Fixture("page2.html"));
    // Counts the entries that begin with "DocComplete". The framed page would give four of its
    // own, so a single one shows that only page2.html was completed.
    EXPECT_EQ(std::count_if(rec.log.begin(), rec.log.end(), [](const std::string& s) { return s.rfind("DocComplete", 0) == 0; }), 1);
}

TEST_F(EngineTest, FolderAndPlainAddresses) {
    std::string folder = FixturePath("folder");
    // A plain path is accepted and reported as a file: address.
    Load(folder);
    EXPECT_EQ(engine.LocationURL(), Fixture("folder"));
    EXPECT_EQ(engine.Document(), nullptr);  // a folder view is no HTML document
    Load(folder + "/readme.txt");
    // A text file is shown as a document of its own, and its final line break is kept and read as
    // CR LF.
    EXPECT_EQ(engine.Document()->body()->innerText(), "x\r\n");
    Load("about:blank");
    EXPECT_EQ(engine.Document()->body()->innerText(), "");
    EXPECT_EQ(engine.LocationURL(), "about:blank");
}

namespace {
// Plays the program around the browser: it records what the engine asks for and answers that each
// request was carried out.
struct Host : BrowserHost {
    std::vector<std::string> done;
    bool CopyToClipboard(const std::string& text, const std::string& html) override {
        done.push_back("copy " + text + " | " + html);
        return true;
    }
    bool Print(const DocumentPtr& doc, bool prompt) override {
        done.push_back(std::string("print ") + (prompt ? "prompt" : "direct"));
        return true;
    }
    bool PrintPreview(const DocumentPtr&) override { done.push_back("preview"); return true; }
    bool PageSetup() override { done.push_back("setup"); return true; }
    bool SaveAs(const DocumentPtr& doc, bool) override { done.push_back("saveas " + doc->title()); return true; }
};
}  // namespace

// The engine takes selection commands to the frame that holds the selection and hands printing,
// page setup and saving to the host.
TEST_F(EngineTest, BrowserCommands) {
    Load(Fixture("frames.html"));
    // Without a host the commands that need one raise the browser's error.
    try {
        engine.Exec(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT);
        FAIL();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), errCommandNotSupported);
    }
    // Without a host the command is known but cannot be used now: supported, but not enabled.
    EXPECT_EQ(engine.QueryStatus(OLECMDID_PRINT), OLECMDF_SUPPORTED);

    Host host;
    engine.SetHost(&host);
    EXPECT_EQ(engine.QueryStatus(OLECMDID_COPY), OLECMDF_SUPPORTED);  // nothing selected
    // The text is selected in a child frame, yet Copy on the engine as a whole is enabled by it,
    // and ClearSelection clears it there.
    auto mainDoc = engine.Document()->frames()[1]->document();
    ASSERT_TRUE(mainDoc->SelectText("Main frame"));
    EXPECT_EQ(engine.QueryStatus(OLECMDID_COPY), OLECMDF_SUPPORTED | OLECMDF_ENABLED);
    engine.Exec(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER);
    engine.Exec(OLECMDID_CLEARSELECTION, OLECMDEXECOPT_DODEFAULT);
    EXPECT_FALSE(mainDoc->HasSelection());
    // The option decides the prompt flag that the host receives.
    engine.Exec(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER);
    engine.Exec(OLECMDID_PRINTPREVIEW, OLECMDEXECOPT_DODEFAULT);
    engine.Exec(OLECMDID_PAGESETUP, OLECMDEXECOPT_DODEFAULT);
    engine.Exec(OLECMDID_SAVEAS, OLECMDEXECOPT_PROMPTUSER);
    // Copy took its text from the child frame, whereas SaveAs was given the top document, as its
    // title shows.
    EXPECT_EQ(host.done, (std::vector<std::string>{"copy Main frame | Main frame", "print prompt", "preview", "setup",
                                                   "saveas Framed page"}));
    // Command 99 raises an error even though a host is set.
    EXPECT_THROW(engine.Exec(99, 0), vb::Error);
}
