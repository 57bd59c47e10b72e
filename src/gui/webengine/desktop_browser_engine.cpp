#include "gui/webengine/desktop_browser_engine.h"

#include <QJsonDocument>
#include <QMenu>
#include <QWebEngineView>
#include <QJsonArray>
#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QWebEngineDownloadRequest>
#include <atomic>
#include <functional>
#include <memory>
#include <QFile>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include "gui/webengine/cookie_handover.h"
#include "platform/inet/file_address.h"
#include "platform/vb/error.h"
#include "platform/ui/printer.h"
#include "platform/ui/services.h"
#include "platform/web/fetcher.h"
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

// The markup of a selection. A selection inside bold, italic, a link and the
// like keeps that look: the inline elements around it are written too, as
// far as the block. Put in front of each script that reads the selection.
#define ENOTRA_SELECTION_HTML_JS \
    "function __enotraSelectionHtml(sel) {\n" \
    "  var range = sel.getRangeAt(0), box = document.createElement('div');\n" \
    "  box.appendChild(range.cloneContents());\n" \
    "  var html = box.innerHTML;\n" \
    "  var inline = /^(A|ABBR|B|BIG|CITE|CODE|EM|FONT|I|KBD|MARK|Q|S|SMALL|SPAN|STRIKE|STRONG|SUB|SUP|TT|U|VAR)$/;\n" \
    "  var el = range.commonAncestorContainer;\n" \
    "  if (el && el.nodeType !== 1) el = el.parentElement;\n" \
    "  while (el && inline.test(el.tagName)) {\n" \
    "    var wrap = el.cloneNode(false);\n" \
    "    wrap.innerHTML = html;\n" \
    "    html = wrap.outerHTML;\n" \
    "    el = el.parentElement;\n" \
    "  }\n" \
    "  return html;\n" \
    "}\n"

// Reads the page as the document model needs it: the markup, and the
// selection as text and markup.
const char* kSnapshotScript = ENOTRA_SELECTION_HTML_JS R"JS(
(function () {
  var sel = window.getSelection();
  var text = sel ? sel.toString() : '';
  var html = '';
  if (sel && sel.rangeCount > 0 && !sel.isCollapsed) html = __enotraSelectionHtml(sel);
  var dt = document.doctype, doctype = '';
  if (dt) {
    doctype = '<!DOCTYPE ' + dt.name;
    if (dt.publicId) doctype += ' PUBLIC "' + dt.publicId + '"';
    if (dt.systemId) doctype += (dt.publicId ? ' "' : ' SYSTEM "') + dt.systemId + '"';
    doctype += '>';
  }
  return { html: document.documentElement ? document.documentElement.outerHTML : '',
           selText: text, selHtml: html, doctype: doctype,
           scrollHeight: document.body ? document.body.scrollHeight : -1,
           lastModified: document.lastModified || '' };
})()
)JS";

const char* kSelectionScript = ENOTRA_SELECTION_HTML_JS R"JS(
(function () {
  var sel = window.getSelection();
  var html = '';
  if (sel && sel.rangeCount > 0 && !sel.isCollapsed) html = __enotraSelectionHtml(sel);
  return { selText: sel ? sel.toString() : '', selHtml: html };
})()
)JS";

// Sends the page's mouse and key events to the engine, with the page's
// selection, and its markup only when the page changed since the last event
// that carried it (a hover sends neither: it changes nothing). The frames
// and inline frames of the page whose documents it may read (those of its
// own site) send theirs too, naming their frame by the path of its element.
// Mouse events name the link under the pointer. What a handler may cancel
// is held back here and carried out by the engine once the hooks let it go:
// a click on a link, the Ctrl keys of the program's shortcuts and F5. A
// context menu over a selection is marked: the engine shows the browser's
// menu only when the hooks let it. While no window listens to the page
// (the engine says so in __enotraHold), the Ctrl keys and the menu are the
// browser's own at once; links and F5 stay the engine's, which does them
// as the browser would. Keys the page's own scripts make up are
// not the user's and run no command of the program.
const char* kEventScript = ENOTRA_SELECTION_HTML_JS R"JS(
(function () {
  if (window.__pageEventsHooked) return;
  window.__pageEventsHooked = true;
  var bridge = null, queue = [];
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.bridge;
    queue.forEach(function (m) { bridge.pageEvent(m); });
    queue = [];
  });
  function send(m) { if (bridge) bridge.pageEvent(m); else queue.push(m); }
  function holding() { return window.__enotraHold !== false; }
  function path(el) {
    var p = [];
    while (el && el.parentElement) {
      var i = 0, s = el;
      while ((s = s.previousElementSibling)) i++;
      p.unshift(i);
      el = el.parentElement;
    }
    return p;
  }
  // The paths of the frame elements from the top page down to `doc`.
  function framePath(doc) {
    var p = [], w = doc.defaultView;
    while (w && w !== window) {
      var fe = w.frameElement;
      if (!fe) break;
      p.unshift(path(fe));
      w = w.parent;
    }
    return p;
  }
  // Counts the changes of a document; frames it gains are hooked.
  function watch(doc) {
    var st = { changes: 0, sent: -1, lastOver: null };
    try {
      new MutationObserver(function (records) {
        st.changes++;
        for (var i = 0; i < records.length; i++)
          if (records[i].addedNodes.length) { hookFrames(doc); break; }
      }).observe(doc, { childList: true, subtree: true, attributes: true, characterData: true });
    } catch (e) { st.changes = -2; }
    return st;
  }
  function markup(doc, st) {
    if (st.changes === st.sent && st.changes >= 0) return null;
    st.sent = st.changes;
    return doc.documentElement.outerHTML;
  }
  var topState = watch(document);
  var shortcutKeys = 'ACXVKSPZWDJGHFMTYEL';
  var types = ['mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu', 'keydown', 'keyup', 'keypress',
               'mouseover', 'dragstart'];
  function hook(doc, st) {
    types.forEach(function (type) {
      doc.addEventListener(type, function (ev) {
        if (type.indexOf('key') === 0 && !ev.isTrusted) return;
        var t = ev.target;
        if (t && t.nodeType !== 1) t = t.parentElement;
        if (type === 'mouseover') { if (t === st.lastOver) return; st.lastOver = t; }
        var mouse = type.indexOf('mouse') === 0 || type === 'click' || type === 'dblclick' ||
                    type === 'contextmenu' || type === 'dragstart';
        var m = { type: type, path: path(t),
                  button: !mouse ? 0 : ev.button === 2 ? 2 : ev.button === 1 ? 4 : 1,
                  keyCode: ev.keyCode || 0, shiftKey: !!ev.shiftKey, ctrlKey: !!ev.ctrlKey,
                  altKey: !!ev.altKey, clientX: ev.clientX || 0, clientY: ev.clientY || 0 };
        var sel = doc.defaultView.getSelection();
        if (type !== 'mouseover') {
          var html = markup(document, topState);
          if (html !== null) m.html = html;
          if (doc !== document) {
            m.frame = framePath(doc);
            m.frameUrl = doc.URL;
            var inner = markup(doc, st);
            if (inner !== null) m.frameHtml = inner;
          }
          m.selText = sel ? sel.toString() : '';
          m.selHtml = '';
          if (sel && sel.rangeCount > 0 && !sel.isCollapsed) m.selHtml = __enotraSelectionHtml(sel);
        } else if (doc !== document) {
          m.frame = framePath(doc);
          m.frameUrl = doc.URL;
          var hovered = markup(doc, st);
          if (hovered !== null) m.frameHtml = hovered;
        }
        var a = mouse && t && t.closest ? t.closest('a[href], area[href]') : null;
        if (a) m.hoverLink = a.href;
        if (type === 'click' && a && a.href.indexOf('javascript:') !== 0) {
          ev.preventDefault();
          m.link = a.href;
          m.target = a.target || '';
        }
        if (type === 'keydown' && (ev.keyCode === 116 || (holding() &&
            ev.ctrlKey && !ev.altKey && shortcutKeys.indexOf(String.fromCharCode(ev.keyCode)) >= 0))) {
          ev.preventDefault();
          m.held = true;
        }
        if (type === 'contextmenu' && holding() && sel && sel.toString().trim() !== '') m.held = true;
        send(m);
      }, true);
    });
    hookFrames(doc);
  }
  function hookFrames(doc) {
    var list = doc.querySelectorAll('iframe, frame');
    for (var i = 0; i < list.length; i++) hookFrame(list[i]);
  }
  // A frame's document is hooked as it loads, each time it loads; a frame
  // of another site keeps its events to itself.
  function hookFrame(el) {
    if (el.__pageEventsFrame) return;
    el.__pageEventsFrame = true;
    function attach() {
      var d = null;
      try { d = el.contentDocument; } catch (e) {}
      if (!d || !d.documentElement || d.__pageEventsHooked) return;
      d.__pageEventsHooked = true;
      hook(d, watch(d));
    }
    el.addEventListener('load', attach);
    attach();
  }
  hook(document, topState);
})();
)JS";

// Takes peer connections away from a page shown from a local file and from
// every frame of it: their address gathering reaches the network past every
// request the guard sees. Runs before the page's own scripts, in each frame
// that loads a document; a frame made empty by the page's script gets no
// document of its own, so the frame elements take them away from the
// window they hand out. A frame that may not look at its top page belongs
// to it when it has no address of its own (about:blank, data:, blob:).
const char* kNoPeerConnectionsScript = R"JS(
(function () {
  var local = location.protocol === 'file:';
  if (!local && window.top !== window) {
    try { local = window.top.location.protocol === 'file:'; }
    catch (e) { local = location.protocol === 'about:' || location.protocol === 'data:' ||
                        location.protocol === 'blob:'; }
  }
  if (!local) return;
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCSessionDescription', 'RTCIceCandidate',
               'RTCDataChannel', 'RTCRtpSender', 'RTCRtpReceiver', 'RTCRtpTransceiver'];
  function bar(w) {
    if (w.__peerConnectionsBarred) return;
    Object.defineProperty(w, '__peerConnectionsBarred', { value: true });
    names.forEach(function (name) {
      try { Object.defineProperty(w, name, { value: undefined, writable: false, configurable: false }); }
      catch (e) {}
    });
    ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement'].forEach(function (kind) {
      var proto = w[kind] && w[kind].prototype;
      if (!proto) return;
      var win = Object.getOwnPropertyDescriptor(proto, 'contentWindow');
      var doc = Object.getOwnPropertyDescriptor(proto, 'contentDocument');
      if (win && win.get) Object.defineProperty(proto, 'contentWindow', { configurable: false, get: function () {
        var v = win.get.call(this);
        if (v) try { bar(v); } catch (e) {}
        return v;
      } });
      if (doc && doc.get) Object.defineProperty(proto, 'contentDocument', { configurable: false, get: function () {
        var v = doc.get.call(this);
        if (v && v.defaultView) try { bar(v.defaultView); } catch (e) {}
        return v;
      } });
    });
  }
  bar(window);
})();
)JS";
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


class DesktopBrowserEngine::Page : public QWebEnginePage {
public:
    Page(DesktopBrowserEngine& engine, QWebEngineProfile* profile) : QWebEnginePage(profile), engine_(engine) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return engine_.OnNavigationRequest(url, static_cast<int>(type), isMainFrame);
    }
    // A silent browser shows no dialogs of the page's own.
    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (!engine_.Silent()) QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
        return engine_.Silent() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def, QString* result) override {
        return engine_.Silent() ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    DesktopBrowserEngine& engine_;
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

void DesktopBrowserEngine::GoBack() {
    if (!CanGoBack()) vb::Raise(web::errUnspecified, "Unspecified error");
    page_->triggerAction(QWebEnginePage::Back);
}

void DesktopBrowserEngine::GoForward() {
    if (!CanGoForward()) vb::Raise(web::errUnspecified, "Unspecified error");
    page_->triggerAction(QWebEnginePage::Forward);
}

bool DesktopBrowserEngine::CanGoBack() const { return page_->history()->canGoBack(); }
bool DesktopBrowserEngine::CanGoForward() const { return page_->history()->canGoForward(); }

void DesktopBrowserEngine::Refresh(int level) {
    if (page_->url().isEmpty()) return;
    reloading_ = true;
    page_->triggerAction(level >= 3 ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void DesktopBrowserEngine::Stop() { page_->triggerAction(QWebEnginePage::Stop); }

std::string DesktopBrowserEngine::LocationURL() const { return ToStd(page_->url()); }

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
    holdPushed_ = -1;  // the new page's script holds until told otherwise
    frameDocs_.clear();
    loadPending_ = false;
    busy_ = true;
    readyState_ = web::READYSTATE_LOADING;
    dirty_ = true;
    navigated_ = false;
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

void DesktopBrowserEngine::OnLoadFinished(bool ok) {
    loadPending_ = false;
    const bool reload = reloading_;
    reloading_ = false;
    busy_ = false;
    readyState_ = web::READYSTATE_COMPLETE;
    dirty_ = true;
    // The loaded page's script holds what a listener may cancel; it is let
    // go when no window listens to the page.
    holdPushed_ = -1;
    QueueHoldPolicy();
    if (!events_) return;
    const std::string url = LocationURL();
    if (!ok && !reload) {
        bool cancel = false;
        events_->NavigateError(top_, url, "", web::INET_E_CANNOT_CONNECT, cancel);
        if (!events_) return;
    }
    events_->DownloadComplete();
    if (!reload && events_) events_->DocumentComplete(top_, url);
    if (events_) events_->StatusTextChange("Done");
}

// ---------------------------------------------------------------------------
// Reading the page

namespace {

// Starts an asynchronous call of the page and waits for its answer, at most
// `timeoutMs`. False when no answer came in time or the engine was deleted
// while the loop ran (the answer then arrives into a shared slot nobody
// reads).
template <class T>
bool AwaitAnswer(QObject* owner, int timeoutMs, const std::function<void(const std::function<void(const T&)>&)>& start,
                 T& out) {
    struct Answer {
        bool done = false;
        T value;
        QEventLoop* loop = nullptr;
    };
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    answer->loop = &loop;
    QPointer<QObject> guard(owner);
    start([answer](const T& v) {
        answer->done = true;
        answer->value = v;
        if (answer->loop) answer->loop->quit();
    });
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    answer->loop = nullptr;
    if (!guard || !answer->done) return false;
    out = std::move(answer->value);
    return true;
}

}  // namespace

bool DesktopBrowserEngine::RunAndWait(const QString& script, QVariant& result) {
    return AwaitAnswer<QVariant>(
        this, readTimeoutMs_,
        [&](const std::function<void(const QVariant&)>& done) {
            page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, done);
        },
        result);
}

void DesktopBrowserEngine::WaitForNewPage() {
    // A saved page loads in a moment: it is there once the load ends. A
    // page from the web is read as soon as it has begun to show.
    auto arrived = [this] {
        if (!loadPending_ && !busy_) return true;
        return !page_->url().isLocalFile() && readyState_ >= web::READYSTATE_INTERACTIVE && !loadPending_;
    };
    if (arrived()) return;
    QEventLoop loop;
    QPointer<QObject> guard(this);
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!guard || arrived()) loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(readTimeoutMs_, &loop, &QEventLoop::quit);
    loop.exec();
}

web::DocumentPtr DesktopBrowserEngine::Document() {
    // Inside a page event the reading that came with it is the page.
    if (inPageEvent_ > 0) return snapshot_;
    // A page asked for but not there yet: its document is the one the
    // caller means, as it would be once the browser has it.
    if (loadPending_ || busy_) {
        QPointer<QObject> guard(this);
        WaitForNewPage();
        if (!guard) return nullptr;
    }
    if (page_->url().isEmpty()) return nullptr;
    QVariant value;
    if (snapshot_ && !dirty_) {
        // The markup is as last read; the selection may have moved since.
        if (RunAndWait(QString::fromUtf8(kSelectionScript), value)) {
            const QVariantMap sel = value.toMap();
            snapshot_->SetShownSelection(sel.value("selText").toString().toStdString(),
                                         sel.value("selHtml").toString().toStdString());
        }
        return snapshot_;
    }
    if (!RunAndWait(QString::fromUtf8(kSnapshotScript), value)) return nullptr;  // no answer in time
    return Adopt(value.toMap());
}

web::DocumentPtr DesktopBrowserEngine::Adopt(const QVariantMap& map) {
    const std::string html = map.value("html").toString().toStdString();
    if (html.empty()) return nullptr;  // no HTML document (a PDF in the viewer, a folder)
    auto doc = web::ParseHtml(html, LocationURL());
    doc->SetReadyState(busy_ ? "interactive" : "complete");
    doc->SetWindow(top_);
    doc->SetDefaultActions(this);
    doc->SetHooksWatcher([alive = QPointer<DesktopBrowserEngine>(this)] {
        if (alive) alive->QueueHoldPolicy();
    });
    doc->SetShownSelection(map.value("selText").toString().toStdString(), map.value("selHtml").toString().toStdString());
    // The figures of the page as it is laid out: its height, its doctype and
    // the time the server says it changed.
    if (map.contains("doctype")) doc->SetDoctype(map.value("doctype").toString().toStdString());
    if (map.contains("lastModified")) doc->SetLastModified(map.value("lastModified").toString().toStdString());
    if (map.contains("scrollHeight") && map.value("scrollHeight").toInt() >= 0)
        if (web::ElementPtr body = doc->body()) body->SetScrollHeight(map.value("scrollHeight").toInt());
    if (snapshot_) snapshot_->MoveHooksTo(doc);
    snapshot_ = doc;
    top_->SetDocument(doc);
    dirty_ = false;
    return doc;
}

void DesktopBrowserEngine::OnPageEvent(const QVariantMap& m) {
    HookView();
    const QString type = m.value("type").toString();
    // The page sends its markup with the event when it changed: a read of
    // the page from here would wait on the very page that is delivering it.
    web::DocumentPtr doc = m.contains("html") || !snapshot_ ? Adopt(m) : snapshot_;
    if (!doc || !doc->documentElement()) return;
    if (!m.contains("html") && m.contains("selText"))
        doc->SetShownSelection(m.value("selText").toString().toStdString(), m.value("selHtml").toString().toStdString());
    // An event of a frame names its element in the frame's own document.
    web::ElementPtr el = doc->documentElement();
    if (m.contains("frame")) {
        const QString key = QString::fromUtf8(QJsonDocument::fromVariant(m.value("frame")).toJson(QJsonDocument::Compact));
        web::DocumentPtr& frameDoc = frameDocs_[key];
        if (m.contains("frameHtml")) {
            frameDoc = web::ParseHtml(m.value("frameHtml").toString().toStdString(),
                                      m.value("frameUrl").toString().toStdString());
            frameDoc->SetWindow(subFrame_);
            frameDoc->SetDefaultActions(this);
        }
        if (!frameDoc || !frameDoc->documentElement()) return;
        el = frameDoc->documentElement();
    }
    for (const QVariant& step : m.value("path").toList()) {
        auto kids = el->children();
        const int i = step.toInt();
        if (i < 0 || i >= static_cast<int>(kids.size())) break;
        el = kids[static_cast<std::size_t>(i)];
    }
    // The browser shows the address of the link under the pointer before
    // the button goes down: the program reads it from there.
    if (type == "mousedown" && m.contains("hoverLink") && events_)
        events_->StatusTextChange(m.value("hoverLink").toString().toStdString());
    auto ev = std::make_shared<web::EventObject>();
    ev->type = type.toStdString();
    ev->srcElement = el;
    ev->button = m.value("button").toInt();
    ev->keyCode = m.value("keyCode").toInt();
    ev->shiftKey = m.value("shiftKey").toBool();
    ev->ctrlKey = m.value("ctrlKey").toBool();
    ev->altKey = m.value("altKey").toBool();
    ev->clientX = m.value("clientX").toInt();
    ev->clientY = m.value("clientY").toInt();
    ++inPageEvent_;
    bool allow = true;
    QPointer<QObject> alive(this);
    try {
        allow = doc->Dispatch(ev);
    } catch (...) {
        // Nothing may leave the page's event into the Qt loop; a handler's
        // error cancels the page's own action.
        allow = false;
    }
    if (!alive) return;
    --inPageEvent_;
    if (type == "click" && m.contains("link") && allow) {
        const std::string link = m.value("link").toString().toStdString();
        const std::string target = m.value("target").toString().toStdString();
        Navigate({link, 0, target});
    }
    if (type == "contextmenu" && m.value("held").toBool()) return AnswerMenu(allow);
    if (m.value("held").toBool() && allow) CarryOutHeld(type, ev->keyCode);
}

// The browser's own context menu over a selection waits for the page's
// answer: the hooks may show the program's menu in its place. The page's
// answer and the view's request come in either order.
void DesktopBrowserEngine::HookView() {
    QWebEngineView* view = QWebEngineView::forPage(page_);
    if (!view || view == menuView_) return;
    menuView_ = view;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        if (page_->selectedText().trimmed().isEmpty() || holdPushed_ == 0) return ShowBrowserMenu(view, pos);
        if (menuAnswer_ != 0 && menuAnswerAge_.isValid() && menuAnswerAge_.elapsed() < 2000) {
            const bool allow = menuAnswer_ > 0;
            menuAnswer_ = 0;
            if (allow) ShowBrowserMenu(view, pos);
            return;
        }
        menuAnswer_ = 0;
        menuPending_ = pos;
    });
}

// Tells the page whether a window listens to it, once the hooks have
// settled (a fresh reading of the page moves them from the old document to
// the new one, passing through none).
void DesktopBrowserEngine::QueueHoldPolicy() {
    if (holdQueued_) return;
    holdQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        holdQueued_ = false;
        const int hold = snapshot_ && snapshot_->hooked() ? 1 : 0;
        if (hold == holdPushed_) return;
        holdPushed_ = hold;
        page_->runJavaScript(hold ? QStringLiteral("window.__enotraHold = true;") : QStringLiteral("window.__enotraHold = false;"),
                             QWebEngineScript::ApplicationWorld);
    }, Qt::QueuedConnection);
}

void DesktopBrowserEngine::AnswerMenu(bool allow) {
    if (menuPending_ && menuView_) {
        const QPoint pos = *menuPending_;
        menuPending_.reset();
        if (allow) ShowBrowserMenu(menuView_, pos);
        return;
    }
    menuAnswer_ = allow ? 1 : -1;
    menuAnswerAge_.start();
}

void DesktopBrowserEngine::ShowBrowserMenu(QWebEngineView* view, const QPoint& pos) {
    QMenu* menu = view->createStandardContextMenu();
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    menu->popup(view->mapToGlobal(pos));
}

// What the page held back for the hooks, done as the browser would have.
void DesktopBrowserEngine::CarryOutHeld(const QString& type, int keyCode) {
    if (type == "keydown") {
        switch (keyCode) {
        case 116: Refresh(0); return;
        case 'A': page_->triggerAction(QWebEnginePage::SelectAll); return;
        case 'C': page_->triggerAction(QWebEnginePage::Copy); return;
        case 'X': page_->triggerAction(QWebEnginePage::Cut); return;
        case 'V': page_->triggerAction(QWebEnginePage::Paste); return;
        case 'Z': page_->triggerAction(QWebEnginePage::Undo); return;
        default: return;  // the other shortcuts are the program's, not the page's
        }
    }
}

void DesktopBrowserEngine::FollowLink(const web::DocumentPtr&, const web::ElementPtr& link) {
    const std::string url = link->href();
    if (url.empty() || url.rfind("javascript:", 0) == 0) return;
    const std::string* target = link->FindAttribute("target");
    Navigate({url, 0, target ? *target : std::string()});
}

// ---------------------------------------------------------------------------
// Saving the page whole

int DesktopBrowserEngine::RefusedRequests() const { return guard_->refused.load(); }

bool DesktopBrowserEngine::FindInPage(const std::string& text, bool matchCase) {
    if (text.empty() || page_->url().isEmpty()) return false;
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
    QPointer<QWebEngineDownloadRequest> download;
    QMetaObject::Connection c =
        connect(profile_, &QWebEngineProfile::downloadRequested, this, [this, &download](QWebEngineDownloadRequest* d) {
            if (d->page() == page_ && d->isSavePageDownload()) download = d;
        });
    page_->save(QString::fromStdString(path), QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
    bool ok = false;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(50);
    connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    QPointer<QObject> alive(this);
    // The save runs with the loop running; the caller is asked each turn
    // whether to go on waiting.
    while (true) {
        loop.exec();
        if (!alive) return false;
        if (download && download->isFinished()) {
            ok = download->state() == QWebEngineDownloadRequest::DownloadCompleted;
            break;
        }
        if (!keepWaiting()) {
            if (download) download->cancel();
            break;
        }
    }
    disconnect(c);
    return ok && QFile::exists(QString::fromStdString(path));
}

// ---------------------------------------------------------------------------
// Commands

int DesktopBrowserEngine::QueryStatus(int command) {
    bool enabled;
    const bool shown = !page_->url().isEmpty();
    switch (command) {
    case web::OLECMDID_SELECTALL: enabled = shown; break;
    case web::OLECMDID_COPY:
    case web::OLECMDID_CLEARSELECTION: enabled = page_->hasSelection(); break;
    case web::OLECMDID_PRINT:
    case web::OLECMDID_PRINTPREVIEW:
    case web::OLECMDID_SAVEAS: enabled = host_ && shown; break;
    case web::OLECMDID_PAGESETUP: enabled = host_ != nullptr; break;
    case web::OLECMDID_CUT:
    case web::OLECMDID_PASTE: return web::OLECMDF_SUPPORTED;
    default: return 0;
    }
    return web::OLECMDF_SUPPORTED | (enabled ? web::OLECMDF_ENABLED : 0);
}

void DesktopBrowserEngine::PrintPage(bool prompt) {
    // The page as the user sees it, laid out by the browser itself: its
    // pictures, styles and frames, on Letter pages with half-inch margins.
    ui::Services& services = ui::CurrentServices();
    ui::PrinterDialogRequest req;
    req.flags = 0x4;  // a page offers no selection to print
    if (prompt && !services.PrinterDialog(req)) return;
    const std::string printer = !req.printerName.empty() ? req.printerName : ui::Printer().DeviceName();
    const QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0.5, 0.5, 0.5, 0.5),
                             QPageLayout::Inch);
    QByteArray pdf;
    const bool laidOut = AwaitAnswer<QByteArray>(
        this, 60000, [&](const std::function<void(const QByteArray&)>& done) { page_->printToPdf(done, layout); },
        pdf);
    if (!laidOut || pdf.isEmpty()) vb::Raise(web::errCommandNotSupported, "The page could not be laid out for printing");
    if (!services.PrintPdf(pdf.toStdString(), printer, req.copies)) vb::Raise(482, "Printer error");
}

void DesktopBrowserEngine::Exec(int command, int option) {
    const bool prompt = option != web::OLECMDEXECOPT_DONTPROMPTUSER;
    auto needHost = [&] {
        if (!host_) vb::Raise(web::errCommandNotSupported, "Trying to use a command the browser cannot carry out here");
    };
    switch (command) {
    case web::OLECMDID_SELECTALL:
        page_->runJavaScript("if (document.body) window.getSelection().selectAllChildren(document.body);",
                             QWebEngineScript::ApplicationWorld);
        return;
    case web::OLECMDID_CLEARSELECTION:
        page_->runJavaScript("window.getSelection().removeAllRanges();", QWebEngineScript::ApplicationWorld);
        return;
    case web::OLECMDID_COPY: page_->triggerAction(QWebEnginePage::Copy); return;
    case web::OLECMDID_PRINT: PrintPage(prompt); return;
    case web::OLECMDID_PRINTPREVIEW: needHost(); host_->PrintPreview(Document()); return;
    case web::OLECMDID_PAGESETUP: needHost(); host_->PageSetup(); return;
    case web::OLECMDID_SAVEAS: needHost(); host_->SaveAs(Document(), prompt); return;
    default: vb::Raise(web::errCommandNotSupported, "Command not supported");
    }
}

}  // namespace gui

#include "desktop_browser_engine.moc"
