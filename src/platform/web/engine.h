// The engine beneath the browser control. The control (web_browser.h) holds
// the properties the program sets and raises the events; the engine loads
// pages, keeps the history and answers the document reads. Two engines
// answer this interface: the headless engine (headless_engine.h), used by the
// tests and by captures made without a window, and the desktop view's engine.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/web/dom.h"

namespace web {

// Navigate flags.
inline constexpr int navOpenInNewWindow = 0x1;
inline constexpr int navNoHistory = 0x2;
inline constexpr int navNoReadFromCache = 0x4;
inline constexpr int navNoWriteToCache = 0x8;

// ReadyState values.
inline constexpr int READYSTATE_UNINITIALIZED = 0;
inline constexpr int READYSTATE_LOADING = 1;
inline constexpr int READYSTATE_LOADED = 2;
inline constexpr int READYSTATE_INTERACTIVE = 3;
inline constexpr int READYSTATE_COMPLETE = 4;

// ExecWB / QueryStatusWB commands, options and status bits.
inline constexpr int OLECMDID_SAVEAS = 4;
inline constexpr int OLECMDID_PRINT = 6;
inline constexpr int OLECMDID_PRINTPREVIEW = 7;
inline constexpr int OLECMDID_PAGESETUP = 8;
inline constexpr int OLECMDID_CUT = 11;
inline constexpr int OLECMDID_COPY = 12;
inline constexpr int OLECMDID_PASTE = 13;
inline constexpr int OLECMDID_SELECTALL = 17;
inline constexpr int OLECMDID_CLEARSELECTION = 18;
inline constexpr int OLECMDEXECOPT_DODEFAULT = 0;
inline constexpr int OLECMDEXECOPT_PROMPTUSER = 1;
inline constexpr int OLECMDEXECOPT_DONTPROMPTUSER = 2;
inline constexpr int OLECMDF_SUPPORTED = 1;
inline constexpr int OLECMDF_ENABLED = 2;

// CommandStateChange commands.
inline constexpr int CSC_UPDATECOMMANDS = -1;
inline constexpr int CSC_NAVIGATEFORWARD = 1;
inline constexpr int CSC_NAVIGATEBACK = 2;

// Error numbers the browser raises: a command the engine cannot carry out
// (ExecWB), and Back or Forward with no page to go to.
inline constexpr int errCommandNotSupported = -2147221248;  // &H80040100
inline constexpr int errUnspecified = -2147467259;           // &H80004005
// NavigateError status codes for loads that got no HTTP answer.
inline constexpr int INET_E_CANNOT_CONNECT = -2146697212;
inline constexpr int INET_E_RESOURCE_NOT_FOUND = -2146697211;

// The folder whose files a page shown from the local file `pagePath` may
// load: its sheets, pictures, frames and, where scripts run, what its scripts
// read. Nothing outside that folder, nothing from the network. The program
// sets the rule (a record's saved page reaches its record folder); without
// one, or where the rule answers "", a page reaches its own folder.
using LocalReachRule = std::function<std::string(const std::string& pagePath)>;
void SetLocalReachRule(LocalReachRule rule);
std::string LocalReachOf(const std::string& pagePath);

// While one is alive, a page read again whose reading is still that of
// the page shown (no load since, no selection change the browser reported)
// is answered from that reading, without asking the page once more for its
// selection: a capture reads the page it saves several times over, and a
// page still busy with its files answers each question late. The first read
// inside the outermost hold still asks, so the hold begins with the page as
// it is then; unless the outermost hold needs the markup alone (a command
// that saves the whole page, whose record takes nothing of the selection):
// then even its first read is answered from a reading still current, so a
// page of thousands of pictures, which answers each question seconds late,
// is not asked at all. Holds nest; the outermost says what they need.
class OneReading {
public:
    enum Need { kMarkupAndSelection, kMarkupAlone };
    explicit OneReading(Need need = kMarkupAndSelection);
    ~OneReading();
    OneReading(const OneReading&) = delete;
    OneReading& operator=(const OneReading&) = delete;
    // The outermost hold alive now, counted from 1; 0 when none is.
    static unsigned Current();
    // The outermost hold alive needs the page's markup alone.
    static bool MarkupAlone();
};

// What an engine can tell of its top page as the user sees it.
enum class Drawing {
    Unknown,  // the engine draws nothing it could report on (headless)
    Coming,   // asked for, loading, or loaded with no frame of it painted yet
    Drawn,    // content of it (words, a picture, a drawing) painted in the view
    Blank,    // loaded and painted, and nothing of it with any content
    Unseen,   // loaded where the user cannot see it (a hidden or minimised view)
};

struct NavigateRequest {
    NavigateRequest() = default;
    NavigateRequest(std::string url_, int flags_ = 0, std::string targetFrame_ = {}, std::string postData_ = {},
                    std::string headers_ = {})
        : url(std::move(url_)), flags(flags_), targetFrame(std::move(targetFrame_)), postData(std::move(postData_)),
          headers(std::move(headers_)) {}
    std::string url;
    int flags = 0;
    std::string targetFrame;
    std::string postData;
    std::string headers;
};

// What the engine raises; the control implements it and hands each event to
// the program's handler. Handlers may navigate again from inside any event.
class EngineEvents {
public:
    virtual ~EngineEvents() = default;
    virtual void BeforeNavigate2(const FramePtr& frame, const std::string& url, int flags,
                                 const std::string& targetFrame, const std::string& postData,
                                 const std::string& headers, bool& cancel) = 0;
    virtual void NavigateComplete2(const FramePtr& frame, const std::string& url) = 0;
    virtual void DocumentComplete(const FramePtr& frame, const std::string& url) = 0;
    virtual void NavigateError(const FramePtr& frame, const std::string& url, const std::string& frameName,
                               int statusCode, bool& cancel) = 0;
    // A page asks for a new window. `ppDisp` may be set to another browser's
    // Object() to receive the navigation.
    virtual void NewWindow2(FramePtr& ppDisp, bool& cancel) = 0;
    virtual void NewWindow3(FramePtr& ppDisp, bool& cancel, int flags, const std::string& urlContext,
                            const std::string& url) = 0;
    // The older form of the same request, with the address (Processed True:
    // the browser opens nothing).
    virtual void NewWindow(const std::string& url, int flags, const std::string& targetFrame,
                           const std::string& postData, const std::string& headers, bool& processed) = 0;
    virtual void StatusTextChange(const std::string& text) = 0;
    virtual void CommandStateChange(int command, bool enable) = 0;
    virtual void TitleChange(const std::string& title) = 0;
    virtual void ProgressChange(int progress, int progressMax) = 0;
    virtual void DownloadBegin() = 0;
    virtual void DownloadComplete() = 0;
};

// The services a browser command needs from the program's surroundings: the
// clipboard, the printer and the save dialog. Each answers whether it did it.
class BrowserHost {
public:
    virtual ~BrowserHost() = default;
    virtual bool CopyToClipboard(const std::string& text, const std::string& html) = 0;
    virtual bool Print(const DocumentPtr& doc, bool prompt) = 0;
    virtual bool PrintPreview(const DocumentPtr& doc) = 0;
    virtual bool PageSetup() = 0;
    virtual bool SaveAs(const DocumentPtr& doc, bool prompt) = 0;
};

// How an engine runs work at a later turn of the program's message loop.
using PostFn = std::function<void(std::function<void()>)>;

class Engine {
public:
    virtual ~Engine() = default;
    void SetEvents(EngineEvents* events) { events_ = events; }
    void SetHost(BrowserHost* host) { host_ = host; }

    virtual void Navigate(const NavigateRequest& request) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    // level: 0 normal, 1 if expired, 3 completely (bypassing caches).
    virtual void Refresh(int level) = 0;
    virtual void Stop() = 0;

    virtual bool Busy() const = 0;
    virtual int ReadyState() const = 0;
    virtual std::string LocationURL() const = 0;
    virtual std::string LocationName() const = 0;
    // The top-level HTML document; null before the first page, while the first
    // response is awaited, and for pages that are no HTML document (a folder,
    // a PDF).
    virtual DocumentPtr Document() = 0;
    // How the top page is drawn (asked often: it reads no page).
    virtual Drawing PageDrawing() const { return Drawing::Unknown; }
    // The top-level window: the object events name for the top page.
    virtual FramePtr TopFrame() const = 0;

    virtual int QueryStatus(int command) = 0;
    virtual void Exec(int command, int option) = 0;

    // Saves the page shown with everything it is made of: the page itself at
    // `path`, its frame documents and the files they use in the folder
    // "<name>_files" beside it (name: the file name without its extension),
    // the references rewritten to the saved files. `keepWaiting` is asked now
    // and then while the save is under way; False gives up. True when the
    // page file was written.
    virtual bool SaveCompletePage(const std::string& path, const std::function<bool()>& keepWaiting) {
        return false;
    }

    // Writes the engine's own archive of the page shown (page_archive.h) to
    // `path`: the files of the page it holds, as it holds them, without
    // asking the network. `keepWaiting` is asked now and then while it is
    // written; False gives up. False where the engine keeps no such files
    // (the headless engine reads a page's files as they are asked for).
    virtual bool SaveArchive(const std::string& path, const std::function<bool()>& keepWaiting) { return false; }

    // Finds the next occurrence of `text` in the page shown, after the
    // current selection, and selects it; false when there is none.
    virtual bool FindInPage(const std::string& text, bool matchCase) { return false; }

    // No dialogs of the page's own (script errors, alerts).
    virtual void SetSilent(bool silent) {}
    // Offline: loads from the network are refused.
    virtual void SetOffline(bool offline) {}
    // Whether the pages' own scripts run (the program's pages of its own
    // folder are shown with them off).
    virtual void SetScriptsEnabled(bool enabled) {}

    // Why the top page shown now did not load: the HTTP status it was
    // answered with (400 and over), or one of the INET_E_ codes when no
    // answer came, with the engine's own words for it; status 0 when it
    // loaded (or nothing was asked for yet). A new load of the top page
    // starts from 0.
    struct LoadFailure {
        int status = 0;
        std::string text;
    };
    const LoadFailure& TopLoadFailure() const { return loadFailure_; }

protected:
    EngineEvents* events_ = nullptr;
    BrowserHost* host_ = nullptr;
    LoadFailure loadFailure_;
};

}  // namespace web
