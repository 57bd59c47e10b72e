/*
 * Loads pages and their frames without drawing them, raising the browser's events as it goes. A
 * navigation becomes a Job whose steps run one at a time, through the message loop when a post
 * function was given. LoadTop and LoadFrame fetch and parse, AddFrames queues the frames found,
 * and Finish settles the state and raises the closing events. Handlers may navigate or stop from
 * inside an event, so a generation counter, raised by each new job and by Stop, is tested after an
 * event before the load goes on. History is a list of addresses with the index of the one shown.
 */
#include "platform/web/headless_engine.h"

#include "platform/web/complete_save.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>

#include "platform/vb/error.h"
#include "platform/web/html_parser.h"
#include "platform/web/text_util.h"

namespace web {

namespace {

using detail::Lower;
using detail::StartsWithNoCase;

std::string WithoutFragment(const std::string& url) {
    auto hash = url.find('#');
    return hash == std::string::npos ? url : url.substr(0, hash);
}

// Enough for text and for attributes in double quotes. Single quotes pass through unchanged, so
// markup built with it must not use them around a value.
std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// "MM/DD/YYYY HH:MM:SS" in local time, as document.lastModified gives it.
std::string FormatLastModified(std::int64_t unixSeconds) {
    // A negative time means unknown, and the current time is given instead.
    std::time_t t = unixSeconds >= 0 ? static_cast<std::time_t>(unixSeconds) : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

std::string FileNameOf(const std::string& url) {
    std::string path = WithoutFragment(url);
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the browser shows for a page it could not load. Its text is what the
// program looks for to tell an unreachable page.
std::string ErrorPage(const std::string& url) {
    return "<html><head><title>The page cannot be displayed</title></head><body>"
           "<h1>The page cannot be displayed</h1><p>The page at " +
           Escape(url) + " is not available.</p></body></html>";
}

const char* kBlankPage = "<html><head></head><body></body></html>";

bool IsFrameElement(const Element& e) {
    return e.namespaceURI() == Namespace::Html && (e.localName() == "frame" || e.localName() == "iframe");
}

}  // namespace

// One load under way and the work it still has to do. A job that is no longer the current one is
// not cancelled step by step: its remaining steps find that out through Current and do nothing.
struct HeadlessEngine::Job {
    unsigned generation = 0;
    NavigateRequest request;
    HistoryMove move = HistoryMove::Push;
    bool silent = false;      // a refresh: no navigation events
    FramePtr frame;           // what is navigated: the top or one frame
    // A deque, because a frame found during the load puts its work in front of what already waits.
    std::deque<std::function<void()>> steps;
    // Counts over the whole page, nested frames included, against kMaxFramesPerPage.
    int framesLoaded = 0;
};

HeadlessEngine::HeadlessEngine(PostFn post, std::shared_ptr<Fetcher> fetcher)
    : post_(std::move(post)),
      fetcher_(fetcher ? std::move(fetcher) : std::make_shared<StandardFetcher>()),
      alive_(std::make_shared<bool>(true)),
      top_(std::make_shared<Frame>()) {
    // Frames are shared and can outlive the engine. The navigator therefore holds a weak token
    // that expires with the engine, and tests it before using this.
    std::weak_ptr<bool> alive = alive_;
    top_->SetNavigator([this, alive](const std::string& url) {
        if (!alive.expired()) Navigate({url});
    });
}

HeadlessEngine::~HeadlessEngine() = default;

bool HeadlessEngine::Current(const std::shared_ptr<Job>& job) const {
    // Both tests are needed: Finish clears job_ without raising the generation, and a later
    // navigation raises it.
    return job && job == job_ && job->generation == generation_;
}

void HeadlessEngine::Schedule(const std::shared_ptr<Job>& job) {
    std::weak_ptr<bool> alive = alive_;
    // The closure keeps the job alive but not the engine, as the message loop may run it after the
    // engine is gone.
    auto run = [this, alive, job] {
        if (!alive.expired()) RunStep(job);
    };
    // Without a post function each step runs at once, so the whole load is over before Navigate
    // returns.
    if (post_) post_(std::move(run));
    else run();
}

void HeadlessEngine::RunStep(const std::shared_ptr<Job>& job) {
    if (!Current(job) || job->steps.empty()) return;
    // Taken off the queue before it runs, because the step may itself push new steps to the front.
    auto step = std::move(job->steps.front());
    job->steps.pop_front();
    step();
    // The next step is posted only now, which lets the program's other work run between steps. A
    // step that ended the job, or a handler that replaced it, stops the chain here.
    if (Current(job) && !job->steps.empty()) Schedule(job);
}

// ---------------------------------------------------------------------------
// Starting navigations

void HeadlessEngine::Navigate(const NavigateRequest& request) {
    NavigateRequest r = request;
    r.url = NormalizeAddress(r.url);
    // Lowered only to compare the reserved names; the search for a frame uses the name as given.
    const std::string target = Lower(r.targetFrame);
    if ((r.flags & navOpenInNewWindow) || target == "_blank") {
        OpenNewWindow(r, LocationURL());
        return;
    }
    // "_self", "_top" and "_parent" all mean the top page here, since the request comes from the
    // control and not from a frame. A name that matches no frame opens a new window.
    if (!target.empty() && target != "_self" && target != "_top" && target != "_parent") {
        if (FramePtr f = top_->FindFrame(r.targetFrame)) NavigateFrame(f, r);
        else OpenNewWindow(r, LocationURL());
        return;
    }
    // A move within the page shown needs no load and so no job.
    if (FragmentJump(top_, r.url)) return;
    StartTop(r, (r.flags & navNoHistory) ? HistoryMove::None : HistoryMove::Push, false);
}

void HeadlessEngine::StartTop(const NavigateRequest& request, HistoryMove move, bool silent) {
    if (!silent) {
        const unsigned before = generation_;
        bool cancel = false;
        if (events_)
            events_->BeforeNavigate2(top_, request.url, request.flags, request.targetFrame, request.postData,
                                     request.headers, cancel);
        // Cancelled, or the handler started another navigation of its own.
        if (cancel || generation_ != before) return;
    }
    // Script addresses run nothing here; mail addresses are the program's to hand on.
    if (StartsWithNoCase(request.url, "javascript:") || StartsWithNoCase(request.url, "mailto:")) return;
    auto job = std::make_shared<Job>();
    // Raising the generation is what makes an older load stale; its posted steps then fall through
    // in RunStep.
    job->generation = ++generation_;
    job->request = request;
    job->move = move;
    job->silent = silent;
    job->frame = top_;
    job_ = job;
    busy_ = true;
    readyState_ = READYSTATE_LOADING;
    job->steps.push_back([this, job] { LoadTop(job); });
    Schedule(job);
}

// Loads one frame anew while the rest of the page stays. The program is asked here, so LoadFrame
// is told not to ask a second time.
void HeadlessEngine::NavigateFrame(const FramePtr& frame, const NavigateRequest& request) {
    if (FragmentJump(frame, request.url)) return;
    const unsigned before = generation_;
    bool cancel = false;
    if (events_) events_->BeforeNavigate2(frame, request.url, request.flags, frame->name(), request.postData,
                                          request.headers, cancel);
    if (cancel || generation_ != before) return;
    int depth = 0;
    // Counts the frames above: one directly in the top page has depth 1, the same number LoadTop
    // hands to AddFrames for it.
    for (FramePtr p = frame->parent(); p; p = p->parent()) ++depth;
    auto job = std::make_shared<Job>();
    job->generation = ++generation_;
    job->request = request;
    job->move = HistoryMove::None;
    job->frame = frame;
    job_ = job;
    busy_ = true;
    job->steps.push_back([this, job, frame, url = request.url, depth] {
        if (events_) events_->DownloadBegin();
        if (Current(job)) LoadFrame(job, frame, url, depth, false);
    });
    // Queued now but run last, because LoadFrame puts its further steps in front of it.
    job->steps.push_back([this, job] { Finish(job); });
    Schedule(job);
}

// True means the address has been dealt with, also when the program cancelled it, so the caller
// must not load it. The document is kept and only its address changes. An address without "#", or
// one of another page, gives false.
bool HeadlessEngine::FragmentJump(const FramePtr& frame, const std::string& url) {
    auto doc = frame->document();
    if (!doc || url.find('#') == std::string::npos) return false;
    if (WithoutFragment(url) != WithoutFragment(frame->LocationURL())) return false;
    const unsigned before = generation_;
    bool cancel = false;
    if (events_) events_->BeforeNavigate2(frame, url, 0, frame->name(), "", "", cancel);
    if (cancel || generation_ != before) return true;
    frame->SetLocation(url);
    doc->SetURL(url);
    if (frame == top_) {
        // Drops the forward entries, as a push in LoadTop does. A jump inside a frame leaves the
        // history alone.
        history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(url);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    if (events_) events_->NavigateComplete2(frame, url);
    // A handler that started a load makes this report out of date, so it is skipped then.
    if (frame == top_ && generation_ == before) RaiseCommandState();
    return true;
}

// Offers the request through three events in turn, each of which can end it. The browser set in
// NewWindow2 is passed on to NewWindow3, which may replace it.
void HeadlessEngine::OpenNewWindow(const NavigateRequest& request, const std::string& context) {
    if (!events_) return;
    FramePtr pp;
    bool cancel = false;
    events_->NewWindow2(pp, cancel);
    if (cancel) return;
    events_->NewWindow3(pp, cancel, 0, context, request.url);
    if (cancel) return;
    bool processed = false;
    events_->NewWindow(request.url, request.flags, request.targetFrame, request.postData, request.headers, processed);
    if (processed) return;
    // A browser handed over by the program receives the navigation; without
    // one there is no window to open here.
    if (pp) pp->navigate(request.url);
}

// Finds the frame a link's target means, seen from the link's own frame. A null result comes only
// together with newWindow set. The parent of the top page is the top page itself.
FramePtr HeadlessEngine::ResolveTarget(const FramePtr& from, const std::string& target, bool& newWindow) {
    newWindow = false;
    const std::string t = Lower(target);
    if (t.empty() || t == "_self") return from;
    if (t == "_top") return top_;
    if (t == "_parent") return from->parent() ? from->parent() : top_;
    if (t == "_blank") {
        newWindow = true;
        return nullptr;
    }
    if (FramePtr f = top_->FindFrame(target)) return f;
    newWindow = true;
    return nullptr;
}

// ---------------------------------------------------------------------------
// History, refresh, stop

void HeadlessEngine::GoBack() {
    if (!CanGoBack()) vb::Raise(errUnspecified, "Unspecified error");
    // The index is not moved yet: LoadTop does so once the page has been taken in, so a cancelled
    // Back leaves the position as it was.
    StartTop({history_[static_cast<std::size_t>(index_ - 1)]}, HistoryMove::Back, false);
}

void HeadlessEngine::GoForward() {
    if (!CanGoForward()) vb::Raise(errUnspecified, "Unspecified error");
    StartTop({history_[static_cast<std::size_t>(index_ + 1)]}, HistoryMove::Forward, false);
}

void HeadlessEngine::Refresh(int level) {
    if (top_->LocationURL().empty()) return;
    // The level makes no difference here, as each refresh asks the fetcher again. It leaves the
    // history as it is and raises no navigation events.
    StartTop({top_->LocationURL()}, HistoryMove::None, true);
}

void HeadlessEngine::Stop() {
    if (!busy_) return;
    // Outdates the steps already posted, which cannot be taken back from the message loop.
    ++generation_;
    job_.reset();
    busy_ = false;
    // A page shown before the stopped load is still there and counts as complete.
    readyState_ = top_->document() ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
    if (events_) events_->DownloadComplete();
}

void HeadlessEngine::SetOffline(bool offline) {
    // Only the standard fetcher has an offline switch; another one handed to the constructor is
    // left as it is.
    if (auto* standard = dynamic_cast<StandardFetcher*>(fetcher_.get())) standard->SetOffline(offline);
}

void HeadlessEngine::RaiseCommandState() {
    if (!events_) return;
    const unsigned before = generation_;
    events_->CommandStateChange(CSC_NAVIGATEBACK, CanGoBack());
    // The handler may have navigated, and that load will report its own state.
    if (generation_ != before) return;
    events_->CommandStateChange(CSC_NAVIGATEFORWARD, CanGoForward());
}

// ---------------------------------------------------------------------------
// Loading

bool HeadlessEngine::FetchInto(const std::shared_ptr<Job>& job, const FramePtr& frame, const std::string& url,
                               const std::string& postData, const std::string& headers) {
    // False means either that the job is outdated or that the program cancelled the error page;
    // callers tell the two apart with Current. The frame keeps its document and address in both
    // cases.
    FetchResult res = fetcher_->Fetch(url, postData, headers);
    if (!Current(job)) return false;
    const std::string finalUrl = res.finalUrl.empty() ? url : res.finalUrl;
    const bool failed = !res.answered || res.status >= 400;
    if (frame == top_) {
        loadFailure_ = {};
        if (failed) {
            // With no answer and no code given, a connection failure is recorded, because status 0
            // stands for a page that loaded.
            loadFailure_.status = res.answered ? res.status : (res.status != 0 ? res.status : INET_E_CANNOT_CONNECT);
            loadFailure_.text = res.message;
        }
    }
    if (failed && !job->silent && events_) {
        bool cancel = false;
        events_->NavigateError(frame, url, frame->name(), res.status, cancel);
        if (!Current(job) || cancel) return false;
    }
    std::string html;
    bool isHtml = true;
    // An error answer with a body shows that body, while a 404 with an empty one gets the page
    // made here.
    if (!res.answered || (failed && res.body.empty())) {
        html = ErrorPage(url);
    } else {
        switch (res.kind) {
        case FetchResult::Html: html = DecodeToUtf8(res.body, res.contentType); break;
        case FetchResult::Text:
            html = "<html><head><title>" + Escape(FileNameOf(finalUrl)) + "</title></head><body><pre>" +
                   Escape(DecodeToUtf8(res.body, res.contentType)) + "</pre></body></html>";
            break;
        case FetchResult::Image:
            html = "<html><head><title>" + Escape(FileNameOf(finalUrl)) + "</title></head><body><img src=\"" +
                   Escape(finalUrl) + "\"></body></html>";
            break;
        case FetchResult::Folder:
        // Such an answer leaves the frame with a null document, though its address is still set
        // below.
        case FetchResult::Other: isHtml = false; break;
        }
    }
    DocumentPtr doc;
    if (isHtml) {
        if (html.empty()) html = kBlankPage;
        doc = ParseHtml(html, res.answered ? finalUrl : url);
        doc->SetLastModified(FormatLastModified(res.lastModified));
        doc->SetReadyState("interactive");
        doc->SetWindow(frame);
        doc->SetDefaultActions(this);
    }
    // The former page's frames must go before AddFrames adds those of the new document.
    frame->ClearFrames();
    frame->SetDocument(doc);
    frame->SetLocation(res.answered ? finalUrl : url);
    return true;
}

void HeadlessEngine::LoadTop(const std::shared_ptr<Job>& job) {
    // The reference stays valid even if a handler replaces job_, because the running step holds
    // its own share of the job.
    const NavigateRequest& r = job->request;
    if (events_) {
        events_->DownloadBegin();
        if (!Current(job)) return;
        events_->StatusTextChange("Opening page " + r.url + "...");
        if (!Current(job)) return;
        events_->ProgressChange(0, 100);
        if (!Current(job)) return;
    }
    if (!FetchInto(job, top_, r.url, r.postData, r.headers)) {
        // The program cancelled the error page: the load ends here.
        if (Current(job)) {
            busy_ = false;
            readyState_ = top_->document() ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
            job_.reset();
            if (events_) events_->DownloadComplete();
        }
        return;
    }
    readyState_ = READYSTATE_INTERACTIVE;
    const std::string url = top_->LocationURL();
    // The history changes only here, after the page was taken in, and with the address it ended at
    // after redirects. An error page that was not cancelled counts as a page too.
    switch (job->move) {
    case HistoryMove::Push:
        // With four entries and index 1, the list is cut to two and the new address becomes entry
        // 2. With index -1 it is cut to nothing first.
        history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(url);
        index_ = static_cast<int>(history_.size()) - 1;
        break;
    case HistoryMove::Back: --index_; break;
    case HistoryMove::Forward: ++index_; break;
    case HistoryMove::None:
        // Even a load that asked for no history becomes entry 0 when there is none yet, so that
        // the index names a page.
        if (index_ < 0) {
            history_.push_back(url);
            index_ = 0;
        }
        break;
    }
    if (!job->silent && events_) {
        events_->NavigateComplete2(top_, url);
        if (!Current(job)) return;
        RaiseCommandState();
        if (!Current(job)) return;
        events_->TitleChange(top_->LocationName());
        if (!Current(job)) return;
    }
    // Must be queued before AddFrames is called, which pushes the frames' steps in front of it;
    // that keeps Finish last.
    job->steps.push_back([this, job] { Finish(job); });
    AddFrames(job, top_, 1);
}

void HeadlessEngine::AddFrames(const std::shared_ptr<Job>& job, const FramePtr& frame, int depth) {
    auto doc = frame->document();
    if (!doc) return;
    std::vector<std::function<void()>> steps;
    for (const ElementPtr& el : doc->all()) {
        if (!IsFrameElement(*el)) continue;
        std::string name = el->name();
        // A frame without a name goes by its id.
        if (name.empty()) name = el->id();
        auto child = std::make_shared<Frame>(name);
        child->SetParent(frame);
        child->SetFrameElement(el);
        std::weak_ptr<bool> alive = alive_;
        // Weak, because the child stores this navigator: a shared pointer to itself would keep it
        // alive for good.
        std::weak_ptr<Frame> weakChild = child;
        child->SetNavigator([this, alive, weakChild](const std::string& url) {
            if (alive.expired()) return;
            if (auto c = weakChild.lock()) NavigateFrame(c, {NormalizeAddress(url)});
        });
        frame->AddFrame(child);
        const std::string src = el->src();
        bool recursive = false;
        // Compares the source with the address of every frame around it, fragments aside. A page
        // that frames itself, directly or through another, would otherwise go on loading down to
        // the depth limit.
        for (FramePtr p = frame; p && !recursive; p = p->parent())
            recursive = WithoutFragment(p->LocationURL()) == WithoutFragment(src);
        // These frames get a blank document at once, without a step or an event, so they still
        // have a document to read.
        if (src.empty() || StartsWithNoCase(src, "about:") || StartsWithNoCase(src, "javascript:") ||
            recursive || depth > kMaxFrameDepth || job->framesLoaded >= kMaxFramesPerPage) {
            auto blank = ParseHtml(kBlankPage, "about:blank");
            blank->SetWindow(child);
            blank->SetDefaultActions(this);
            child->SetDocument(blank);
            child->SetLocation("about:blank");
            continue;
        }
        ++job->framesLoaded;
        steps.push_back([this, job, child, src, depth] { LoadFrame(job, child, src, depth); });
    }
    // Pushed to the front in reverse to keep document order: for frames A and B before Finish, B
    // goes in first, then A, giving A, B, Finish.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) job->steps.push_front(std::move(*it));
}

// Loads one frame inside the running job and queues its completion and its own frames. An outdated
// job returns without touching the frame further.
void HeadlessEngine::LoadFrame(const std::shared_ptr<Job>& job, const FramePtr& frame, const std::string& url,
                               int depth, bool askFirst) {
    auto blank = [&] {
        auto doc = ParseHtml(kBlankPage, "about:blank");
        doc->SetWindow(frame);
        doc->SetDefaultActions(this);
        frame->SetDocument(doc);
        frame->SetLocation("about:blank");
    };
    if (askFirst && !job->silent && events_) {
        bool cancel = false;
        events_->BeforeNavigate2(frame, url, 0, frame->name(), "", "", cancel);
        if (!Current(job)) return;
        if (cancel) {
            // A refused frame keeps the document it has; a new one gets a blank page.
            if (!frame->document()) blank();
            return;
        }
    }
    if (!FetchInto(job, frame, url, "", "")) {
        if (Current(job)) blank();
        return;
    }
    if (!job->silent && events_) {
        events_->NavigateComplete2(frame, frame->LocationURL());
        if (!Current(job)) return;
    }
    // Pushed before AddFrames puts the nested frames ahead of it. With A1 inside A and B waiting,
    // the queue becomes A1, completion of A, B, Finish, so a frame completes after the frames
    // within it.
    job->steps.push_front([this, job, frame] {
        if (auto doc = frame->document()) doc->SetReadyState("complete");
        if (!job->silent && events_) events_->DocumentComplete(frame, frame->LocationURL());
    });
    AddFrames(job, frame, depth + 1);
}

void HeadlessEngine::Finish(const std::shared_ptr<Job>& job) {
    if (auto doc = top_->document()) doc->SetReadyState("complete");
    // The state is settled before the events, so that a handler sees a finished browser and may
    // start a new load at once.
    busy_ = false;
    readyState_ = READYSTATE_COMPLETE;
    job_.reset();
    if (!events_) return;
    // With job_ cleared, Current no longer answers for this job, and the generation alone shows
    // whether a handler navigated or a new load began.
    const unsigned gen = generation_;
    events_->ProgressChange(-1, 100);
    if (generation_ != gen) return;
    events_->DownloadComplete();
    if (generation_ != gen) return;
    if (!job->silent) {
        FramePtr frame = job->frame;
        // For a frame navigated by itself, the step queued in LoadFrame has already raised this
        // event.
        if (frame == top_) events_->DocumentComplete(top_, top_->LocationURL());
        if (generation_ != gen) return;
    }
    events_->StatusTextChange("Done");
}

// ---------------------------------------------------------------------------
// Links

void HeadlessEngine::FollowLink(const DocumentPtr& doc, const ElementPtr& link) {
    const std::string url = link->href();
    if (url.empty() || StartsWithNoCase(url, "javascript:")) return;
    std::string target = link->FindAttribute("target") ? *link->FindAttribute("target") : std::string();
    // An empty target counts as none. The first base element that has a target attribute then
    // decides, even if that is empty.
    if (target.empty())
        for (const ElementPtr& base : doc->getElementsByTagName("base"))
            if (const std::string* t = base->FindAttribute("target")) {
                target = *t;
                break;
            }
    // A document that is in no window has nowhere to navigate.
    FramePtr from = doc->parentWindow();
    if (!from) return;
    bool newWindow = false;
    FramePtr dest = ResolveTarget(from, target, newWindow);
    NavigateRequest r{url, 0, target, "", ""};
    if (newWindow) {
        OpenNewWindow(r, doc->URL());
        return;
    }
    if (dest == top_) {
        // Calls StartTop and not Navigate, because the target is resolved already and Navigate
        // would read it as seen from the top page. NavigateFrame makes the fragment test itself.
        if (!FragmentJump(top_, url)) StartTop(r, HistoryMove::Push, false);
    } else {
        NavigateFrame(dest, r);
    }
}

void HeadlessEngine::HoverLink(const DocumentPtr&, const ElementPtr& link) {
    // Over no link the status text is emptied.
    if (events_) events_->StatusTextChange(link ? link->href() : std::string());
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// The document holding a selection: the top page's, else a frame's.
DocumentPtr SelectionDocument(const FramePtr& frame) {
    if (auto doc = frame->document(); doc && doc->HasSelection()) return doc;
    // Searches depth first in frame order, and the first selection found wins.
    for (const FramePtr& f : frame->frames())
        if (auto doc = SelectionDocument(f)) return doc;
    return nullptr;
}

// Goes through every frame, since each document keeps a selection of its own.
void ClearSelections(const FramePtr& frame) {
    if (auto doc = frame->document()) doc->ClearSelection();
    for (const FramePtr& f : frame->frames()) ClearSelections(f);
}

}  // namespace

// Answers with status bits: Copy gives 3 (supported and enabled) with a host and a selection, and
// 1 without either of them. An unknown command gives 0.
int HeadlessEngine::QueryStatus(int command) {
    auto doc = Document();
    bool enabled;
    switch (command) {
    case OLECMDID_SELECTALL: enabled = doc != nullptr; break;
    case OLECMDID_CLEARSELECTION: enabled = SelectionDocument(top_) != nullptr; break;
    case OLECMDID_COPY: enabled = host_ && SelectionDocument(top_) != nullptr; break;
    case OLECMDID_PRINT:
    case OLECMDID_PRINTPREVIEW:
    case OLECMDID_SAVEAS: enabled = host_ && doc; break;
    case OLECMDID_PAGESETUP: enabled = host_ != nullptr; break;
    case OLECMDID_CUT:
    case OLECMDID_PASTE: return OLECMDF_SUPPORTED;  // a shown page is not editable
    default: return 0;
    }
    return OLECMDF_SUPPORTED | (enabled ? OLECMDF_ENABLED : 0);
}

void HeadlessEngine::Exec(int command, int option) {
    auto doc = Document();
    // Any option other than "don't prompt" lets the host ask the user, the default one included.
    const bool prompt = option != OLECMDEXECOPT_DONTPROMPTUSER;
    // Guards the commands that the host carries out. Selecting and clearing work without one.
    auto needHost = [&] {
        if (!host_) vb::Raise(errCommandNotSupported, "Trying to use a command the browser cannot carry out here");
    };
    switch (command) {
    case OLECMDID_SELECTALL:
        if (!doc) vb::Raise(errCommandNotSupported, "No document");
        doc->execCommand("SelectAll");
        return;
    case OLECMDID_CLEARSELECTION: ClearSelections(top_); return;
    case OLECMDID_COPY: {
        needHost();
        // Copy without a selection does nothing and raises no error.
        if (auto sel = SelectionDocument(top_)) {
            auto range = sel->selection()->createRange();
            host_->CopyToClipboard(range->text(), range->htmlText());
        }
        return;
    }
    case OLECMDID_PRINT: needHost(); host_->Print(doc, prompt); return;
    case OLECMDID_PRINTPREVIEW: needHost(); host_->PrintPreview(doc); return;
    case OLECMDID_PAGESETUP: needHost(); host_->PageSetup(); return;
    case OLECMDID_SAVEAS: needHost(); host_->SaveAs(doc, prompt); return;
    default: vb::Raise(errCommandNotSupported, "Command not supported");
    }
}

bool HeadlessEngine::SaveCompletePage(const std::string& path, const std::function<bool()>&) {
    // Refused while a load is under way, when the frames may not all be there yet. The page's
    // files are read through the engine's own fetcher, and the callback is not asked.
    if (busy_ || !fetcher_) return false;
    return WriteCompletePage(top_, *fetcher_, path);
}

}  // namespace web
