// Reading the page for the document model, and the page's events: what the
// user does in it reaches the hooks, which may hold back what the browser does.
#include "gui/webengine/engine_internal.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMenu>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include "platform/web/html_parser.h"

namespace gui {

bool DesktopBrowserEngine::RunAndWait(const QString& script, QVariant& result) {
    QElapsedTimer asked;
    asked.start();
    ++readsWaiting_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{readsWaiting_};
    return AwaitAnswer<QVariant>(
        this, readTimeoutMs_,
        [&](const std::function<void(const QVariant&)>& done) {
            page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, done);
        },
        result, [&] { return stillLoading_ && !page_->url().isLocalFile() && asked.elapsed() < kReadWhileLoadingMs; });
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
    const unsigned hold = web::OneReading::Current();
    // A capture saves the page as it is when the capture begins: a page
    // whose scripts changed it since its last reading (an article they
    // fetched, a picture they added) is read anew for it, once. The page's
    // word that it changed may still be on its way when the capture begins,
    // so a hold's first look asks a page that has loaded; one still busy
    // with its files answers late, and a hold that needs the markup alone
    // takes the reading it finds.
    const bool newHold = hold != 0 && hold != readingHold_;
    if (snapshot_ && !dirty_ && !(newHold && markupChanged_)) {
        // Within one capture's hold the reading made at its start holds.
        if (hold != 0 && hold == readingHold_) return snapshot_;
        if (busy_ && web::OneReading::MarkupAlone()) return snapshot_;
        // Asked again from inside the loop a read of this page runs (the
        // next key of fast typing in a header box, each of which looks at
        // the page): the browser answers the later read first and holds the
        // earlier one back until it is done, so every key's wait would
        // stack on the last. The markup is as last read, and the selection
        // as last read or reported by the page.
        if (readsWaiting_ > 0) return snapshot_;
        // The markup is as last read; the selection may have moved since.
        if (!RunAndWait(QString::fromUtf8(kSelectionScript), value)) return snapshot_;
        const QVariantMap sel = value.toMap();
        if (!newHold || !sel.value("changed").toBool()) {
            // A hold that needs the markup alone keeps the selection the
            // reading it finds has.
            if (!web::OneReading::MarkupAlone())
                snapshot_->SetShownSelection(sel.value("selText").toString().toStdString(),
                                             sel.value("selHtml").toString().toStdString());
            readingHold_ = hold;
            return snapshot_;
        }
    }
    if (!RunAndWait(QString::fromUtf8(kSnapshotScript), value)) return nullptr;  // no answer in time
    web::DocumentPtr doc = Adopt(value.toMap());
    if (doc) readingHold_ = web::OneReading::Current();
    return doc;
}

namespace {

// The frames a reading of the page found, below `parent`, each with the
// document its markup makes.
void AddFrames(const web::FramePtr& parent, const QVariantList& frames) {
    for (const QVariant& v : frames) {
        const QVariantMap m = v.toMap();
        auto frame = std::make_shared<web::Frame>(m.value("name").toString().toStdString());
        const std::string url = m.value("url").toString().toStdString();
        const std::string html = m.value("html").toString().toStdString();
        frame->SetParent(parent);
        frame->SetLocation(url);
        if (!html.empty()) {
            web::DocumentPtr doc = web::ParseHtml(html, url);
            doc->SetWindow(frame);
            frame->SetDocument(doc);
        }
        parent->AddFrame(frame);
        AddFrames(frame, m.value("frames").toList());
    }
}

}  // namespace

web::DocumentPtr DesktopBrowserEngine::Adopt(const QVariantMap& map) {
    const std::string html = map.value("html").toString().toStdString();
    if (html.empty()) return nullptr;  // no HTML document (a PDF in the viewer, a folder)
    markupChanged_ = false;
    auto doc = web::ParseHtml(html, LocationURL());
    // The document's own state: a document whose markup is still coming
    // reads "loading", whatever its page loads besides.
    doc->SetReadyState(map.contains("readyState") ? map.value("readyState").toString().toStdString()
                                                  : busy_ ? "interactive" : "complete");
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
    if (map.contains("fetched")) {
        std::vector<std::string> fetched;
        for (const QVariant& v : map.value("fetched").toList()) fetched.push_back(v.toString().toStdString());
        doc->SetDataFetched(std::move(fetched));
    }
    if (map.contains("scrollHeight") && map.value("scrollHeight").toInt() >= 0)
        if (web::ElementPtr body = doc->body()) body->SetScrollHeight(map.value("scrollHeight").toInt());
    if (snapshot_) snapshot_->MoveHooksTo(doc);
    snapshot_ = doc;
    top_->SetDocument(doc);
    if (map.contains("frames")) {
        top_->ClearFrames();
        AddFrames(top_, map.value("frames").toList());
    }
    dirty_ = false;
    return doc;
}

void DesktopBrowserEngine::OnPageEvent(const QVariantMap& m) {
    HookView();
    const QString type = m.value("type").toString();
    if (type == QLatin1String("ready")) {
        OnDocumentReady(QUrl(m.value("url").toString()), m.value("origin").toDouble());
        return;
    }
    if (type == QLatin1String("drawing")) {
        OnDrawing(m.value("state").toString(), m.value("origin").toDouble());
        return;
    }
    if (type == QLatin1String("changed")) {
        markupChanged_ = true;
        return;
    }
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

}  // namespace gui
