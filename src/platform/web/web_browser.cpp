/*
 * Runs the browser control as a layer over a replaceable engine: commands and queries go down to
 * the engine, and its events come back through a sink that raises them on the control. The control
 * keeps the host and the silent, offline and script settings itself, so that an engine taking over
 * can be told them again. A list of the living controls lets them be put back on the headless
 * engine together. The control also serves as its own host for clipboard, printing and saving
 * while no other is set.
 */
#include "platform/web/web_browser.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/web/headless_engine.h"

namespace web {

// The control's event members bear the same names as these overrides, so a separate class receives
// the engine's calls and passes them on. It holds a plain reference; the control owns it through
// `sink_`.
class WebBrowser::Sink : public EngineEvents {
public:
    explicit Sink(WebBrowser& b) : b_(b) {}
    // `cancel` goes through by reference, so a handler's answer gets back to the engine. The same
    // holds for `ppDisp` and `processed` in the events below.
    void BeforeNavigate2(const FramePtr& frame, const std::string& url, int flags, const std::string& targetFrame,
                         const std::string& postData, const std::string& headers, bool& cancel) override {
        b_.BeforeNavigate2(frame, url, flags, targetFrame, postData, headers, cancel);
    }
    void NavigateComplete2(const FramePtr& frame, const std::string& url) override { b_.NavigateComplete2(frame, url); }
    void DocumentComplete(const FramePtr& frame, const std::string& url) override { b_.DocumentComplete(frame, url); }
    void NavigateError(const FramePtr& frame, const std::string& url, const std::string& frameName, int statusCode,
                       bool& cancel) override {
        b_.NavigateError(frame, url, frameName, statusCode, cancel);
    }
    void NewWindow2(FramePtr& ppDisp, bool& cancel) override { b_.NewWindow2(ppDisp, cancel); }
    void NewWindow3(FramePtr& ppDisp, bool& cancel, int flags, const std::string& urlContext,
                    const std::string& url) override {
        b_.NewWindow3(ppDisp, cancel, flags, urlContext, url);
    }
    void NewWindow(const std::string& url, int flags, const std::string& targetFrame, const std::string& postData,
                   const std::string& headers, bool& processed) override {
        b_.NewWindow(url, flags, targetFrame, postData, headers, processed);
    }
    void StatusTextChange(const std::string& text) override { b_.StatusTextChange(text); }
    void CommandStateChange(int command, bool enable) override { b_.CommandStateChange(command, enable); }
    void TitleChange(const std::string& title) override { b_.TitleChange(title); }
    void ProgressChange(int progress, int progressMax) override { b_.ProgressChange(progress, progressMax); }
    void DownloadBegin() override { b_.DownloadBegin(); }
    void DownloadComplete() override { b_.DownloadComplete(); }

private:
    WebBrowser& b_;
};

namespace {
// A static inside a function is made at its first use, so it is ready even when another file's
// static initialisation sets it. The name, the list of controls and the reach rule are kept in the
// same way.
EngineMaker& Maker() {
    static EngineMaker maker;
    return maker;
}
}  // namespace

// Controls that already exist keep their engine; the maker is asked only in the constructor.
void SetEngineMaker(EngineMaker maker) { Maker() = std::move(maker); }

namespace {
std::string& Named() {
    static std::string name = "headless";
    return name;
}
}  // namespace

std::string EngineName() { return Named(); }
void SetEngineName(std::string name) { Named() = std::move(name); }

namespace {
std::vector<WebBrowser*>& Browsers() {
    static std::vector<WebBrowser*> all;
    return all;
}
std::unique_ptr<Engine> NewHeadlessEngine() {
    return std::make_unique<HeadlessEngine>([](std::function<void()> work) { ui::Post(std::move(work)); });
}
}  // namespace

void ReturnBrowsersToHeadless() {
    // Goes over a copy of the list, so a control added meanwhile does not invalidate the
    // iteration.
    for (WebBrowser* b : std::vector<WebBrowser*>(Browsers()))
        if (!b->Headless()) b->UseEngine(NewHeadlessEngine());
}

namespace {
LocalReachRule& ReachRule() {
    static LocalReachRule rule;
    return rule;
}
}  // namespace

void SetLocalReachRule(LocalReachRule rule) { ReachRule() = std::move(rule); }

namespace {
unsigned gHoldDepth = 0;
unsigned gHoldNumber = 0;
OneReading::Need gHoldNeed = OneReading::kMarkupAndSelection;
}  // namespace

OneReading::OneReading(Need need) {
    // Holds nest, and only the outermost takes a new number and sets the need; inner ones share
    // both, whatever need they ask for. If the first hold gets 1, one inside it also sees 1,
    // Current answers 0 once both are gone, and the next hold gets 2.
    if (gHoldDepth++ == 0) {
        ++gHoldNumber;
        gHoldNeed = need;
    }
}
OneReading::~OneReading() { --gHoldDepth; }
unsigned OneReading::Current() { return gHoldDepth > 0 ? gHoldNumber : 0; }
bool OneReading::MarkupAlone() { return gHoldDepth > 0 && gHoldNeed == kMarkupAlone; }

// The installed rule is asked first; with no rule or an empty answer, the page's own folder is
// taken with its slash, so "/a/b/page.htm" gives "/a/b/". A path without a slash gives an empty
// string.
std::string LocalReachOf(const std::string& pagePath) {
    std::string folder = ReachRule() ? ReachRule()(pagePath) : std::string();
    if (!folder.empty()) return folder;
    const std::size_t slash = pagePath.rfind('/');
    return slash == std::string::npos ? std::string() : pagePath.substr(0, slash + 1);
}

// The sink must exist before UseEngine hands it to the engine. The maker gets the control while
// `engine_` is still null, so it must not call members that go to the engine.
WebBrowser::WebBrowser(ui::Form* form, std::string name, ui::Control* container)
    : ui::Control(form, std::move(name), container), sink_(std::make_unique<Sink>(*this)) {
    std::unique_ptr<Engine> engine;
    if (Maker()) engine = Maker()(*this);
    if (!engine) engine = NewHeadlessEngine();
    UseEngine(std::move(engine));
    Browsers().push_back(this);
}

WebBrowser::~WebBrowser() {
    auto& all = Browsers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // Members are destroyed in reverse order, the engine before the sink. Taking the events off
    // first keeps the engine's own shutdown from raising events on a control that is being
    // destroyed.
    if (engine_) engine_->SetEvents(nullptr);
}

// `engine` must not be null, as it is used at once and the other members call it without a test.
// The old engine loses its events before the assignment destroys it, so its end raises none here.
void WebBrowser::UseEngine(std::unique_ptr<Engine> engine) {
    if (engine_) engine_->SetEvents(nullptr);
    engine_ = std::move(engine);
    engine_->SetEvents(sink_.get());
    engine_->SetHost(host_ ? host_ : static_cast<BrowserHost*>(this));
    engine_->SetSilent(silent_);
    engine_->SetOffline(offline_);
    engine_->SetScriptsEnabled(scripts_);
}

bool WebBrowser::SaveCompletePage(const std::string& path, const std::function<bool()>& keepWaiting) {
    // Without a callback the wait is never called off from this side, as the stand-by answers true
    // each time.
    return engine_->SaveCompletePage(path, keepWaiting ? keepWaiting : [] { return true; });
}

bool WebBrowser::SaveArchive(const std::string& path, const std::function<bool()>& keepWaiting) {
    return engine_->SaveArchive(path, keepWaiting ? keepWaiting : [] { return true; });
}

HeadlessEngine* WebBrowser::Headless() const { return dynamic_cast<HeadlessEngine*>(engine_.get()); }

void WebBrowser::SetHost(BrowserHost* host) {
    host_ = host;
    engine_->SetHost(host_ ? host_ : static_cast<BrowserHost*>(this));
}

void WebBrowser::Navigate(const std::string& URL, int Flags, const std::string& TargetFrameName,
                          const std::string& PostData, const std::string& Headers) {
    // Set before the engine is called, so it holds the address asked for, whatever becomes of the
    // load. GoHome and GoSearch come through here too; GoBack and GoForward leave it as it was.
    if (TargetFrameName.empty() && PostData.empty()) lastNavigated_ = URL;
    engine_->Navigate({URL, Flags, TargetFrameName, PostData, Headers});
}

void WebBrowser::Navigate2(const std::string& URL, int Flags, const std::string& TargetFrameName,
                           const std::string& PostData, const std::string& Headers) {
    if (TargetFrameName.empty() && PostData.empty()) lastNavigated_ = URL;
    engine_->Navigate({URL, Flags, TargetFrameName, PostData, Headers});
}

void WebBrowser::GoBack() { engine_->GoBack(); }
void WebBrowser::GoForward() { engine_->GoForward(); }
void WebBrowser::GoHome() { Navigate(homePage_); }
void WebBrowser::GoSearch() { Navigate(searchPage_); }
void WebBrowser::Refresh() { engine_->Refresh(0); }
void WebBrowser::Stop() { engine_->Stop(); }

void WebBrowser::ExecWB(int cmdID, int cmdexecopt, const vb::Variant&, vb::Variant*) { engine_->Exec(cmdID, cmdexecopt); }
int WebBrowser::QueryStatusWB(int cmdID) const { return engine_->QueryStatus(cmdID); }

bool WebBrowser::FindInPage(const std::string& text, bool matchCase) { return engine_->FindInPage(text, matchCase); }

bool WebBrowser::Busy() const { return engine_->Busy(); }

namespace {
// Both questions below rest on this test, and they are not opposites: for a page at an "http:"
// address both answer false, loading or not.
bool ShowsFromDisk(const std::string& at) { return at.empty() || at.rfind("file:", 0) == 0; }
}  // namespace

bool WebBrowser::SavedPageSettled() const { return !Busy() && ShowsFromDisk(LocationURL()); }
bool WebBrowser::LoadingSavedPage() const { return Busy() && ShowsFromDisk(LocationURL()); }
int WebBrowser::ReadyState() const { return engine_->ReadyState(); }
std::string WebBrowser::LocationURL() const { return engine_->LocationURL(); }
std::string WebBrowser::LocationName() const { return engine_->LocationName(); }
DocumentPtr WebBrowser::Document() const { return engine_->Document(); }
FramePtr WebBrowser::Object() const { return engine_->TopFrame(); }

void WebBrowser::Silent(bool v) {
    silent_ = v;
    engine_->SetSilent(v);
}

void WebBrowser::Offline(bool v) {
    offline_ = v;
    engine_->SetOffline(v);
}

void WebBrowser::ScriptsEnabled(bool v) {
    scripts_ = v;
    engine_->SetScriptsEnabled(v);
}

void WebBrowser::RegisterAsDropTarget(bool v) {
    // Setting the value it already has reports no change.
    if (registerAsDropTarget_ == v) return;
    registerAsDropTarget_ = v;
    Changed("RegisterAsDropTarget");
}

// ---------------------------------------------------------------------------
// The commands over the ui services

bool WebBrowser::CopyToClipboard(const std::string& text, const std::string& html) {
    auto& clip = ui::Clipboard();
    // Cleared first, so that no format of an earlier copy stays beside the new text. The HTML is a
    // second format of the same content, set only when there is some.
    clip.Clear();
    clip.SetText(text, ui::vbCFText);
    if (!html.empty()) clip.SetText(html, ui::vbCFHTML);
    return true;
}

bool WebBrowser::Print(const DocumentPtr& doc, bool prompt) {
    if (!doc) vb::Raise(errCommandNotSupported, "No document to print");
    auto& services = ui::CurrentServices();
    ui::PrinterDialogRequest req;
    // Without the prompt the request keeps its defaults. An empty printer name then takes the
    // first printer listed, and stays empty when there is none.
    if (prompt && !services.PrinterDialog(req)) return false;
    ui::PrintJob job;
    job.printer = req.printerName;
    if (job.printer.empty()) {
        auto names = services.PrinterNames();
        if (!names.empty()) job.printer = names.front();
    }
    // The page's text, line by line, 60 lines to a sheet at 240 twips a line.
    const std::string text = doc->body() ? doc->body()->innerText() : std::string();
    ui::PrintedPage page;
    std::size_t from = 0;
    int line = 0;
    // With `<=` an empty text still goes round once and gives one empty line, so the job has at
    // least one page. "a\r\nb" gives two items, at 0 and 240 twips.
    while (from <= text.size()) {
        std::size_t end = text.find("\r\n", from);
        std::string piece = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        page.items.push_back({ui::PrintItem::Text, 0, static_cast<float>(240 * line), piece, {}});
        // The 60th line, at 240 * 59 = 14160 twips, closes the sheet and the next starts again at
        // 0: 60 lines fill one sheet, 61 need two.
        if (++line == 60) {
            job.pages.push_back(std::move(page));
            // The page was moved from, so it is set back to a known empty state before more lines
            // go in.
            page = {};
            line = 0;
        }
        if (end == std::string::npos) break;
        from = end + 2;
    }
    if (!page.items.empty()) job.pages.push_back(std::move(page));
    for (int copy = 1; copy < std::max(1, req.copies); ++copy) job.pages.push_back(job.pages.front());
    services.Print(job);
    return true;
}

bool WebBrowser::PrintPreview(const DocumentPtr&) {
    // Raise does not return, so no value follows it.
    vb::Raise(errCommandNotSupported, "Print preview needs the desktop view");
}

bool WebBrowser::PageSetup() { vb::Raise(errCommandNotSupported, "Page setup needs the desktop view"); }

bool WebBrowser::SaveAs(const DocumentPtr& doc, bool prompt) {
    if (!doc || !doc->documentElement()) vb::Raise(errCommandNotSupported, "No document to save");
    if (!prompt) vb::Raise(errCommandNotSupported, "Save As needs a file name");
    ui::FileDialogRequest req;
    req.save = true;
    req.title = "Save Web Page";
    req.filter = "Web Page, HTML only (*.htm;*.html)|*.htm;*.html";
    req.defaultExt = "htm";
    std::string name = doc->title();
    // The title becomes the proposed file name, so characters that Windows file names cannot hold
    // are replaced: "a/b: c" gives "a_b_ c.htm", and an empty title gives "page.htm".
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            c = '_';
    req.fileName = (name.empty() ? std::string("page") : name) + ".htm";
    if (!ui::CurrentServices().FileDialog(req) || req.chosenPath.empty()) return false;
    // Only the markup of the root element is written; pictures and other files of the page are not
    // saved with it.
    vb::WriteFileBytes(req.chosenPath, doc->documentElement()->outerHTML());
    return true;
}

}  // namespace web
