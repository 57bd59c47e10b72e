// The desktop browser engine: a Qt WebEngine page behind the same engine
// interface as the headless engine, so the WebBrowser control works the same
// over either.
//
// - Navigation requests of the page become BeforeNavigate2 (Cancel refuses
//   them); new-window requests become NewWindow2, NewWindow3 and NewWindow;
//   hovered links become StatusTextChange; load progress gives Busy,
//   ReadyState, NavigateComplete2, DocumentComplete and "Done".
// - Document() reads the page by injected script and parses it into our
//   document model. The read waits, letting the loop run, up to a bound; a
//   read that runs out of time answers as a missing document does (null).
//   A read while a page asked for is on its way waits for that page (a saved
//   page until it has loaded, a web page until it begins to show), as the
//   program reads the document right after it asks for a page.
// - Page events reach the hooks of the document: an injected script sends
//   them over a web channel. A link click is held back by the script and
//   carried out here once the hooks let it go.
// - A page from a local file loads the files of its own folder (the folder
//   web::LocalReachOf names: a record's folder for its saved page) and
//   nothing else: other files, web addresses and other schemes are refused
//   by a request guard, and it gets no peer connections. Saved copies stay
//   off the network and out of the user's other files.
//
// Frames: the page reports one navigation per sub-frame (to a frame object of
// its own) but no per-frame completion, so DocumentComplete comes for the top
// page only. Page events come from the top document and from the frames
// of the page's own site, each with its frame's document; a context menu
// over a selection shows the browser's own menu only when the hooks let it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>

#include "platform/web/engine.h"

class QWebEnginePage;
class QWebEngineProfile;
class QWebChannel;
class QWebEngineNewWindowRequest;
class QWebEngineView;

namespace gui {

class DesktopBrowserEngine : public QObject, public web::Engine, private web::DefaultActions {
    Q_OBJECT

public:
    // How long a web page whose document is complete may go on loading
    // before the program takes it as it is.
    static constexpr int kAsItIsMs = 5000;
    // A read of a web page waits for the answer while the browser still
    // loads the page's files, at most this long: a page of thousands of
    // pictures keeps its page busy and answers late, not never. (A saved
    // page's reading keeps its own bound: what waits on it, the display
    // check, takes no answer for a page not drawn yet.)
    static constexpr int kReadWhileLoadingMs = 60000;
    // The browser's archive of a page is written within this time, or the
    // capture fetches the page's files itself.
    static constexpr int kArchiveMs = 20000;

    // `profile` null: the profile all live browsers share, which keeps nothing
    // on disk and hands its cookies to the program's downloads.
    explicit DesktopBrowserEngine(QWebEngineProfile* profile = nullptr, QObject* parent = nullptr);
    ~DesktopBrowserEngine() override;

    // The page, for the view that shows it.
    QWebEnginePage* page() const;
    // Nothing was ever asked of the page to load (no Navigate, no Refresh).
    bool NeverAsked() const { return !everAsked_; }
    // How long a document read waits for the page (milliseconds).
    void SetReadTimeout(int ms) { readTimeoutMs_ = ms; }

    void Navigate(const web::NavigateRequest& request) override;
    void GoBack() override;
    void GoForward() override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void Refresh(int level) override;
    void Stop() override;

    bool Busy() const override { return busy_ || loadAsked_; }
    int ReadyState() const override { return readyState_; }
    std::string LocationURL() const override;
    std::string LocationName() const override;
    web::DocumentPtr Document() override;
    // From what the page's own script reports of its paints (kEventScript).
    web::Drawing PageDrawing() const override;
    web::FramePtr TopFrame() const override { return top_; }

    int QueryStatus(int command) override;
    void Exec(int command, int option) override;
    void SetSilent(bool silent) override { silent_ = silent; }
    // The page's own complete save: the page and "<name>_files" beside it.
    bool SaveCompletePage(const std::string& path, const std::function<bool()>& keepWaiting) override;
    // The browser's own archive of the page (MHTML): the pictures and other
    // files it shows, from its memory.
    bool SaveArchive(const std::string& path, const std::function<bool()>& keepWaiting) override;
    bool FindInPage(const std::string& text, bool matchCase) override;
    // Requests of pages from local files that the guard refused.
    int RefusedRequests() const;
    void SetScriptsEnabled(bool enabled) override;

    // Called by the page and the web channel.
    bool OnNavigationRequest(const QUrl& url, int type, bool isMainFrame);

signals:
    // A load of the page was asked for (before the browser begins it).
    void LoadAsked();

public:
    void OnPageEvent(const QVariantMap& event);
    bool Silent() const { return silent_; }

private:
    class Page;
    class Bridge;
    class LocalPageGuard;

    void OnLoadStarted();
    void OnUrlChanged(const QUrl& url);
    void OnLoadProgress(int progress);
    void OnLoadFinished(bool ok);
    // The page's document is parsed. A web page that keeps loading after
    // that (media, long polls, a picture that never ends, thousands of
    // resources) is taken as it is once kAsItIsMs have passed: the load
    // ends for the program as if the browser had finished.
    void OnDocumentReady(const QUrl& url, double origin);
    // The page's script tells how its document is drawn ("drawn", "blank",
    // "unseen"); `origin` names the document (its time origin), so that a
    // report of the page before comes to nothing.
    void OnDrawing(const QString& state, double origin);
    void LoadEnded(bool ok);
    // Busy from a load's request on, as the headless browser is: whoever
    // waits for the page, or leaves it alone while it loads, must not find
    // it idle before the browser has begun. Should the browser not begin at
    // all (a jump within the page), the mark does not stay.
    void MarkLoadAsked();
    void OnNewWindow(QWebEngineNewWindowRequest& request);
    void RaiseCommandState();
    void OpenNewWindow(const std::string& url);
    // A fresh reading of the page becomes the document; the hooks move to it.
    web::DocumentPtr Adopt(const QVariantMap& reading);
    // Lets the loop run until a page asked for is there to be read, within
    // the read's time bound.
    void WaitForNewPage();
    // OLECMDID_PRINT: the page laid out by the browser, to the printer
    // the user picks (when `prompt`). Raises the browser's unsupported-
    // command error when the page cannot be laid out, 482 when the printer
    // does not take it.
    void PrintPage(bool prompt);
    // OLECMDID_COPY: the selection on the clipboard, with rich text made
    // of its markup beside the browser's own formats.
    void CopySelection();
    // Runs `script` in the page's isolated world and waits for its answer.
    bool RunAndWait(const QString& script, QVariant& result);

    void CarryOutHeld(const QString& type, int keyCode);
    // The view that shows the page: its context menu waits for the page's
    // answer over a selection (AnswerMenu), then shows the browser's own.
    void HookView();
    void AnswerMenu(bool allow);
    void ShowBrowserMenu(QWebEngineView* view, const QPoint& pos);
    // DefaultActions: Element::click() on a link of a snapshot.
    void FollowLink(const web::DocumentPtr& doc, const web::ElementPtr& link) override;

    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<LocalPageGuard> guard_;
    Page* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    Bridge* bridge_ = nullptr;
    web::FramePtr top_;
    web::FramePtr subFrame_;  // stands for any sub-frame: the page does not say which
    web::DocumentPtr snapshot_;
    bool dirty_ = true;
    // The page's scripts changed its markup since it was last read (the page
    // tells so once after each reading): a capture reads it anew.
    bool markupChanged_ = false;
    bool busy_ = false;
    bool silent_ = false;
    bool programmatic_ = false;  // our own Navigate asked already
    bool loadPending_ = false;   // Navigate asked, the page has not begun to load
    bool reloading_ = false;
    bool navigated_ = false;     // NavigateComplete2 raised for this load
    int readyState_ = web::READYSTATE_UNINITIALIZED;
    int loadNumber_ = 0;         // counts the loads begun, so a late ceiling knows its own
    bool endedAsItIs_ = false;   // this load was taken as it is; the browser's own end is quiet
    // The browser still loads the page's files (its load has not ended,
    // whether or not the program took the page as it is).
    bool stillLoading_ = false;
    bool loadAsked_ = false;     // a load or refresh asked, the browser has not begun it
    // How the document shown is drawn, as its script last told: the
    // document of `drawnOrigin_` (none yet: 0), the one whose load began
    // after the document of `lastOrigin_`.
    web::Drawing drawing_ = web::Drawing::Coming;
    double drawnOrigin_ = 0;
    double lastOrigin_ = 0;
    bool newDocument_ = false;  // the load begun last brought a document of its own
    QElapsedTimer loadEnded_;   // since the last load ended
    // How long after its load a page's script tells how it is drawn, at the
    // most (it tells within some frames of the load).
    static constexpr int kDrawingToldMs = 3000;
    // The page before the load begun last, as it was drawn.
    web::Drawing keptDrawing_ = web::Drawing::Coming;
    double keptOrigin_ = 0;
    bool everAsked_ = false;
    int readTimeoutMs_ = 5000;
    int readsWaiting_ = 0;  // reads of the page waiting for its answer (RunAndWait), nested ones included
    // The capture's hold (web::OneReading) in which the snapshot's selection
    // was last read from the page; 0: outside any.
    unsigned readingHold_ = 0;
    int inPageEvent_ = 0;
    // The documents of the page's frames, by their frame's path.
    std::map<QString, web::DocumentPtr> frameDocs_;
    QPointer<QWebEngineView> menuView_;
    std::optional<QPoint> menuPending_;  // the view asked, the page has not answered
    int menuAnswer_ = 0;                 // the page answered (1 show, -1 not), the view has not asked
    QElapsedTimer menuAnswerAge_;
    int holdPushed_ = -1;  // what the page was told of listeners: -1 nothing yet (it holds), 0 none, 1 some
    bool holdQueued_ = false;
    void QueueHoldPolicy();
};

}  // namespace gui
