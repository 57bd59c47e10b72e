#include "gui/webengine/desktop_browser_engine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "gui/webengine/cookie_handover.h"
#include "gui/webengine/engine_internal.h"
#include "gui/webengine/print_preview.h"
#include "platform/inet/file_address.h"
#include "platform/vb/error.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"
#include "platform/ui/loop.h"
#include "platform/web/fetcher.h"
#include "platform/web/headless_engine.h"
#include "platform/web/html_parser.h"

namespace gui {

namespace {

std::string ToStd(const QUrl& url) { return url.isEmpty() ? std::string() : url.toString(QUrl::FullyEncoded).toStdString(); }

// The address to load. A local path (any blanks or letters outside ASCII
// included) becomes a file address of its own; anything else is read as an
// address, leniently, as typed addresses are.
QUrl ToQUrl(const std::string& address) {
    const QString a = QString::fromStdString(address);
    if (a.startsWith('/')) return QUrl::fromLocalFile(a);
    return QUrl(a, QUrl::TolerantMode);
}

// What the browser says of an error status is the text of its own error
// page's template, markup and empty slots included ("No webpage was found
// for the web address: <strong jscontent=...></strong>"): the words alone,
// with the address it names where the slot stood empty.
std::string StatusText(const QString& browserText, const QUrl& url) {
    QString text = browserText;
    text.remove(QRegularExpression("<[^>]*>"));
    text = text.simplified();
    if (text.endsWith(':')) text += ' ' + url.toDisplayString();
    return text.toStdString();
}

}  // namespace

// Keeps a page shown from a local file to the files of its own folder (the
// record folder, for a record's saved page): its sheets, pictures, frames
// and what its scripts read load from there, and nothing else does: no other
// file of the disk, no web address, no other scheme. Qt calls it on the
// thread of the page, before any load.
class DesktopBrowserEngine::LocalPageGuard : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return;
        const QUrl page = info.firstPartyUrl();
        if (!page.isLocalFile()) return;
        const QUrl& url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == "data" || scheme == "blob" || scheme == "about") return;
        if (url.isLocalFile()) {
            const std::string path = url.toLocalFile().toStdString();
            const std::string pagePath = page.toLocalFile().toStdString();
            if (!path.empty() && path.find('\0') == std::string::npos &&
                inet::PathWithin(path, web::LocalReachOf(pagePath)))
                return;
        }
        info.block(true);
        refused.fetch_add(1);
    }
    std::atomic<int> refused{0};
};

class DesktopBrowserEngine::Bridge : public QObject {
    Q_OBJECT
public:
    explicit Bridge(DesktopBrowserEngine& engine) : engine_(engine) {}
    // Handled at the next turn of the loop: the page cannot answer a read of
    // itself while the channel is still delivering this message.
    Q_INVOKABLE void pageEvent(const QVariantMap& event) {
        QMetaObject::invokeMethod(
            this, [this, event] { engine_.OnPageEvent(event); }, Qt::QueuedConnection);
    }

private:
    DesktopBrowserEngine& engine_;
};

DesktopBrowserEngine::DesktopBrowserEngine(QWebEngineProfile* profile, QObject* parent)
    : QObject(parent),
      profile_(profile ? profile : SharedBrowserProfile()),
      guard_(std::make_unique<LocalPageGuard>()),
      top_(std::make_shared<web::Frame>()),
      subFrame_(std::make_shared<web::Frame>("frame")) {
    page_ = new Page(*this, profile_);
    page_->setParent(this);
    page_->setUrlRequestInterceptor(guard_.get());
    auto* settings = page_->settings();
    // Local files a page may read are the guard's to decide: the engine's own
    // bar on them would keep a saved page from its own sheets and pictures.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);

    channel_ = new QWebChannel(this);
    bridge_ = new Bridge(*this);
    bridge_->setParent(this);
    channel_->registerObject("bridge", bridge_);
    page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);

    QString channelJs;
    QFile api(":/qtwebchannel/qwebchannel.js");
    if (api.open(QIODevice::ReadOnly)) channelJs = QString::fromUtf8(api.readAll());
    QWebEngineScript hook;
    hook.setName("page-events");
    hook.setInjectionPoint(QWebEngineScript::DocumentReady);
    hook.setWorldId(QWebEngineScript::ApplicationWorld);
    hook.setRunsOnSubFrames(false);
    hook.setSourceCode(channelJs + "\n" + QString::fromUtf8(kEventScript));
    page_->scripts().insert(hook);
    QWebEngineScript noPeers;
    noPeers.setName("no-peer-connections");
    noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noPeers.setWorldId(QWebEngineScript::MainWorld);
    noPeers.setRunsOnSubFrames(true);
    noPeers.setSourceCode(QString::fromUtf8(kNoPeerConnectionsScript));
    page_->scripts().insert(noPeers);

    top_->SetNavigator([this](const std::string& url) { Navigate({url}); });

    connect(page_, &QWebEnginePage::loadStarted, this, &DesktopBrowserEngine::OnLoadStarted);
    connect(page_, &QWebEnginePage::urlChanged, this, &DesktopBrowserEngine::OnUrlChanged);
    connect(page_, &QWebEnginePage::loadProgress, this, &DesktopBrowserEngine::OnLoadProgress);
    connect(page_, &QWebEnginePage::loadFinished, this, &DesktopBrowserEngine::OnLoadFinished);
    // Why a page did not load: the server's error status, or the network's
    // error when no answer came. A load the user or the program stopped
    // (net::ERR_ABORTED) shows what it had and counts as no failure.
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return;
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            loadFailure_ = {info.errorCode(), StatusText(info.errorString(), info.url())};
        } else if (info.errorCode() != -3) {
            loadFailure_ = {info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain ? web::INET_E_RESOURCE_NOT_FOUND
                                                                                         : web::INET_E_CANNOT_CONNECT,
                            info.errorString().toStdString()};
        }
    });
    connect(page_, &QWebEnginePage::newWindowRequested, this, &DesktopBrowserEngine::OnNewWindow);
    connect(page_, &QWebEnginePage::selectionChanged, this, [this] { dirty_ = true; });
    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (events_) events_->TitleChange(title.toStdString());
    });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (events_) events_->StatusTextChange(url.toStdString());
    });
}

DesktopBrowserEngine::~DesktopBrowserEngine() {
    events_ = nullptr;
    // The page goes before the guard it uses.
    delete page_;
    page_ = nullptr;
}

QWebEnginePage* DesktopBrowserEngine::page() const { return page_; }

// Only the page's own scripts stop: the program's event script runs in a
// world of its own.
void DesktopBrowserEngine::SetScriptsEnabled(bool enabled) {
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
}

// ---------------------------------------------------------------------------
// Navigation

void DesktopBrowserEngine::Navigate(const web::NavigateRequest& request) {
    const std::string url = web::NormalizeAddress(request.url);
    const QString target = QString::fromStdString(request.targetFrame).toLower();
    if ((request.flags & web::navOpenInNewWindow) || target == "_blank") {
        OpenNewWindow(url);
        return;
    }
    bool cancel = false;
    if (events_)
        events_->BeforeNavigate2(top_, url, request.flags, request.targetFrame, request.postData, request.headers,
                                 cancel);
    if (cancel) return;
    QWebEngineHttpRequest req{ToQUrl(url)};
    if (!request.postData.empty()) {
        req.setMethod(QWebEngineHttpRequest::Post);
        req.setPostData(QByteArray::fromStdString(request.postData));
    }
    // Extra headers: "Name: value" lines.
    for (const QString& line : QString::fromStdString(request.headers).split("\n", Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            req.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
    }
    programmatic_ = true;
    loadPending_ = true;
    MarkLoadAsked();
    page_->load(req);
}

bool DesktopBrowserEngine::OnNavigationRequest(const QUrl& url, int type, bool isMainFrame) {
    if (isMainFrame && programmatic_) {
        programmatic_ = false;  // BeforeNavigate2 was raised inside Navigate
        return true;
    }
    if (type == QWebEnginePage::NavigationTypeReload) return true;
    bool cancel = false;
    if (events_) events_->BeforeNavigate2(isMainFrame ? top_ : subFrame_, ToStd(url), 0, "", "", "", cancel);
    return !cancel;
}

void DesktopBrowserEngine::OpenNewWindow(const std::string& url) {
    if (!events_) return;
    web::FramePtr pp;
    bool cancel = false;
    events_->NewWindow2(pp, cancel);
    if (cancel) return;
    events_->NewWindow3(pp, cancel, 0, LocationURL(), url);
    if (cancel) return;
    bool processed = false;
    events_->NewWindow(url, 0, "", "", "", processed);
    if (processed) return;
    // A browser the program handed over receives the page; no other window opens.
    if (pp) pp->navigate(url);
}

void DesktopBrowserEngine::OnNewWindow(QWebEngineNewWindowRequest& request) {
    OpenNewWindow(ToStd(request.requestedUrl()));
}

namespace {

// The history step goes to another document than the one shown (a step
// within the page loads nothing).
bool StepLoads(const QWebEngineHistoryItem& to, const QUrl& shown) {
    return to.isValid() && to.url().adjusted(QUrl::RemoveFragment) != shown.adjusted(QUrl::RemoveFragment);
}

}  // namespace

void DesktopBrowserEngine::GoBack() {
    if (!CanGoBack()) vb::Raise(web::errUnspecified, "Unspecified error");
    if (StepLoads(page_->history()->backItem(), page_->url())) MarkLoadAsked();
    page_->triggerAction(QWebEnginePage::Back);
}

void DesktopBrowserEngine::GoForward() {
    if (!CanGoForward()) vb::Raise(web::errUnspecified, "Unspecified error");
    if (StepLoads(page_->history()->forwardItem(), page_->url())) MarkLoadAsked();
    page_->triggerAction(QWebEnginePage::Forward);
}

bool DesktopBrowserEngine::CanGoBack() const { return page_->history()->canGoBack(); }
bool DesktopBrowserEngine::CanGoForward() const { return page_->history()->canGoForward(); }

void DesktopBrowserEngine::Refresh(int level) {
    if (page_->url().isEmpty()) return;
    reloading_ = true;
    MarkLoadAsked();
    page_->triggerAction(level >= 3 ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void DesktopBrowserEngine::MarkLoadAsked() {
    loadAsked_ = true;
    everAsked_ = true;
    emit LoadAsked();
    const int load = loadNumber_;
    QTimer::singleShot(2000, this, [this, load] {
        if (load == loadNumber_) loadAsked_ = false;
    });
}

void DesktopBrowserEngine::Stop() { page_->triggerAction(QWebEnginePage::Stop); }

std::string DesktopBrowserEngine::LocationURL() const { return ToStd(page_->url()); }

web::Drawing DesktopBrowserEngine::PageDrawing() const {
    if (loadPending_ || loadAsked_) return web::Drawing::Coming;
    // No page asked for and none shown: nothing will come.
    if (page_->url().isEmpty()) return busy_ ? web::Drawing::Coming : web::Drawing::Blank;
    if (drawing_ == web::Drawing::Drawn || busy_) return drawing_;
    // A page whose script told nothing well after its load (one the
    // program's script does not reach) is one this engine cannot judge.
    if (drawing_ == web::Drawing::Coming && loadEnded_.isValid() && loadEnded_.elapsed() > kDrawingToldMs)
        return web::Drawing::Unknown;
    // A view the user cannot see paints nothing of the page.
    const QWebEngineView* view = QWebEngineView::forPage(page_);
    if (!view || !view->isVisible() || view->window()->isMinimized()) return web::Drawing::Unseen;
    return drawing_;
}

void DesktopBrowserEngine::OnDrawing(const QString& state, double origin) {
    if (origin != drawnOrigin_) return;
    if (state == QLatin1String("drawn")) drawing_ = web::Drawing::Drawn;
    else if (state == QLatin1String("blank")) drawing_ = web::Drawing::Blank;
    else if (state == QLatin1String("unseen")) drawing_ = web::Drawing::Unseen;
}

std::string DesktopBrowserEngine::LocationName() const {
    const QString title = page_->title();
    return title.isEmpty() ? LocationURL() : title.toStdString();
}

void DesktopBrowserEngine::RaiseCommandState() {
    if (!events_) return;
    events_->CommandStateChange(web::CSC_NAVIGATEBACK, CanGoBack());
    if (events_) events_->CommandStateChange(web::CSC_NAVIGATEFORWARD, CanGoForward());
}

void DesktopBrowserEngine::OnLoadStarted() {
    HookView();
    loadAsked_ = false;
    holdPushed_ = -1;  // the new page's script holds until told otherwise
    frameDocs_.clear();
    loadPending_ = false;
    busy_ = true;
    stillLoading_ = true;
    readyState_ = web::READYSTATE_LOADING;
    ++loadNumber_;
    // The page shown so far is no longer the one the view will show; a
    // load that brings no document of its own (one cut off before it came)
    // gives it back at its end.
    lastOrigin_ = std::max(lastOrigin_, drawnOrigin_);
    keptDrawing_ = drawing_;
    keptOrigin_ = drawnOrigin_;
    drawing_ = web::Drawing::Coming;
    newDocument_ = false;
    endedAsItIs_ = false;
    dirty_ = true;
    navigated_ = false;
    loadFailure_ = {};
    if (events_ && !reloading_) events_->DownloadBegin();
}

void DesktopBrowserEngine::OnUrlChanged(const QUrl& url) {
    dirty_ = true;
    top_->SetLocation(ToStd(url));
    if (reloading_ || navigated_ || !events_) return;
    // During a load this is the top page's navigation; outside one, a jump
    // within the page.
    if (busy_) navigated_ = true;
    events_->NavigateComplete2(top_, ToStd(url));
    RaiseCommandState();
}

void DesktopBrowserEngine::OnLoadProgress(int progress) {
    if (progress > 10 && readyState_ < web::READYSTATE_INTERACTIVE) readyState_ = web::READYSTATE_INTERACTIVE;
    if (events_) events_->ProgressChange(progress, 100);
}

void DesktopBrowserEngine::OnDocumentReady(const QUrl& url, double origin) {
    // Documents begin in the order they are loaded: one that began after
    // the page before is the page shown now.
    if (origin > lastOrigin_ && origin > drawnOrigin_) {
        drawnOrigin_ = origin;
        drawing_ = web::Drawing::Coming;
        newDocument_ = true;
    }
    if (!busy_ || url.adjusted(QUrl::RemoveFragment) != page_->url().adjusted(QUrl::RemoveFragment)) return;
    if (readyState_ < web::READYSTATE_INTERACTIVE) readyState_ = web::READYSTATE_INTERACTIVE;
    // A saved page's files are on the disk: it finishes.
    if (page_->url().isLocalFile()) return;
    const int load = loadNumber_;
    QTimer::singleShot(kAsItIsMs, this, [this, load] {
        if (!busy_ || load != loadNumber_) return;
        endedAsItIs_ = true;
        LoadEnded(true);
    });
}

void DesktopBrowserEngine::OnLoadFinished(bool ok) {
    stillLoading_ = false;
    if (endedAsItIs_) {
        // The program took this page as it was already.
        endedAsItIs_ = false;
        reloading_ = false;
        loadPending_ = false;
        dirty_ = true;
        return;
    }
    LoadEnded(ok);
}

void DesktopBrowserEngine::LoadEnded(bool ok) {
    loadPending_ = false;
    loadEnded_.start();
    // A load asked while another was starting may end with no start of its
    // own; a load cut off by the next one asked leaves that one's mark.
    if (ok) loadAsked_ = false;
    const bool reload = reloading_;
    reloading_ = false;
    busy_ = false;
    readyState_ = web::READYSTATE_COMPLETE;
    dirty_ = true;
    // The loaded page's script holds what a listener may cancel; it is let
    // go when no window listens to the page.
    holdPushed_ = -1;
    QueueHoldPolicy();
    if (!newDocument_) {
        // No document has told of itself since the load began: either its
        // report is still on its way, or the load left the page before in
        // place, which is drawn as it was.
        const int load = loadNumber_;
        page_->runJavaScript(QStringLiteral("performance.timeOrigin"), QWebEngineScript::ApplicationWorld,
                             [alive = QPointer<DesktopBrowserEngine>(this), load](const QVariant& v) {
                                 if (!alive || load != alive->loadNumber_ || alive->newDocument_) return;
                                 if (v.toDouble() == alive->keptOrigin_) alive->drawing_ = alive->keptDrawing_;
                             });
    }
    if (!events_) return;
    const std::string url = LocationURL();
    if (!ok && !reload) {
        bool cancel = false;
        events_->NavigateError(top_, url, "", loadFailure_.status ? loadFailure_.status : web::INET_E_CANNOT_CONNECT,
                               cancel);
        if (!events_) return;
    }
    events_->DownloadComplete();
    if (!reload && events_) {
        // Its handler looks at the page several times over, and a page
        // still busy with thousands of files answers each question seconds
        // late: one reading serves the whole handler.
        const web::OneReading reading;
        events_->DocumentComplete(top_, url);
    }
    if (events_) events_->StatusTextChange("Done");
}

// ---------------------------------------------------------------------------
// Saving the page whole

int DesktopBrowserEngine::RefusedRequests() const { return guard_->refused.load(); }

bool DesktopBrowserEngine::FindInPage(const std::string& text, bool matchCase) {
    if (text.empty() || page_->url().isEmpty()) return false;
    readingHold_ = 0;
    // The page's own find moves the selection to the next match, so what
    // was found reads back as the page's selection.
    const QByteArray arg = QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
    const QString script = QStringLiteral("window.find(%1[0], %2, false, false, false, false, false)")
                               .arg(QString::fromUtf8(arg), matchCase ? QStringLiteral("true") : QStringLiteral("false"));
    QVariant found;
    return RunAndWait(script, found) && found.toBool();
}

bool DesktopBrowserEngine::SaveCompletePage(const std::string& path, const std::function<bool()>& keepWaiting) {
    if (page_->url().isEmpty()) return false;
    // The page and its frames are read again by the program's own reader,
    // which writes every document with the files it names, those its style
    // sheets name included (the engine's own complete save leaves a
    // sheet's pictures and imported sheets on the web).
    web::HeadlessEngine reader([](std::function<void()> work) { ui::Post(std::move(work)); });
    reader.Navigate(web::NavigateRequest(ToStd(page_->url())));
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    QPointer<QObject> alive(this);
    while (reader.Busy()) {
        loop.exec();
        if (!alive || !keepWaiting()) return false;
    }
    return reader.SaveCompletePage(path, keepWaiting) && QFile::exists(QString::fromStdString(path));
}

bool DesktopBrowserEngine::SaveArchive(const std::string& path, const std::function<bool()>& keepWaiting) {
    const QUrl url = page_->url();
    if (url.isEmpty() || url.isLocalFile()) return false;
    const QString target = QString::fromStdString(path);
    QFile::remove(target);
    // The browser hands the archive over as a download of the page's
    // profile; this one is known by the file it is written to. What is
    // heard of it after the wait has ended (given up) is heard by no one.
    struct State {
        bool finished = false, completed = false;
        QPointer<QWebEngineDownloadRequest> download;
    };
    auto state = std::make_shared<State>();
    const QMetaObject::Connection asked = connect(
        profile_, &QWebEngineProfile::downloadRequested, this, [state, target](QWebEngineDownloadRequest* d) {
            if (!d || QDir(d->downloadDirectory()).filePath(d->downloadFileName()) != target) return;
            state->download = d;
            auto ended = [state, d] {
                if (!d->isFinished()) return;
                state->finished = true;
                state->completed = d->state() == QWebEngineDownloadRequest::DownloadCompleted;
            };
            connect(d, &QWebEngineDownloadRequest::isFinishedChanged, d, ended);
            if (d->state() == QWebEngineDownloadRequest::DownloadRequested) d->accept();
            ended();
        });
    page_->save(target, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(10);
    connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    QElapsedTimer spent;
    spent.start();
    QPointer<QObject> alive(this);
    // A page of thousands of pictures is written in a moment; one the
    // browser cannot write soon is left to the downloads.
    while (!state->finished && spent.elapsed() < kArchiveMs) {
        loop.exec();
        if (!alive || !keepWaiting()) break;
    }
    if (!alive) return false;
    disconnect(asked);
    if (!state->finished) {
        if (state->download) state->download->cancel();
        QFile::remove(target);
        return false;
    }
    return state->completed && QFile::exists(target);
}

}  // namespace gui

#include "desktop_browser_engine.moc"
