// What the engine's own files share, beside desktop_browser_engine.h: the
// page class, the scripts put into its pages, and the wait for a page's
// answer. Not for use outside src/gui/webengine.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <functional>
#include <memory>

#include "gui/webengine/desktop_browser_engine.h"

namespace gui {

// Reads the page as the document model needs it: the markup, and the
// selection as text and markup.
extern const char* const kSnapshotScript;
// Reads the selection alone, as text and markup, and whether the page's
// markup changed since it was last read.
extern const char* const kSelectionScript;
// Sends the page's mouse and key events, with what they change, to the engine.
extern const char* const kEventScript;
// Takes peer connections away from a page shown from a local file.
extern const char* const kNoPeerConnectionsScript;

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

// Starts an asynchronous call of the page and waits for its answer, at most
// `timeoutMs`. False when no answer came in time or the engine was deleted
// while the loop ran (the answer then arrives into a shared slot nobody
// reads).
template <class T>
bool AwaitAnswer(QObject* owner, int timeoutMs, const std::function<void(const std::function<void(const T&)>&)>& start,
                 T& out, const std::function<bool()>& longer = {}) {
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
        // `longer` may give the answer another while once the time is up.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            if (guard && longer && longer()) deadline.start(timeoutMs);
            else loop.quit();
        });
        deadline.start(timeoutMs);
        loop.exec();
    }
    answer->loop = nullptr;
    if (!guard || !answer->done) return false;
    out = std::move(answer->value);
    return true;
}

}  // namespace gui
