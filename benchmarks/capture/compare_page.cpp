// compare_page [--shots DIR] [--no-header] [--name NAME] LIVE_URL [LABEL=]SAVED_FILE...
//
// Opens a live page and one or more saved copies of it side by side in Qt
// WebEngine on the offscreen platform, each in a window of the same size,
// the copies with the network cut (local files and in-page data only), and
// prints one row for the live page and one for each copy:
//
//   pictures     pictures decoded (<img> of every frame the page can read)
//   backgrounds  background pictures of elements that load
//   rules        style rules that match at least one element
//   fonts        web fonts loaded
//   frames       frames (and of them, those whose document can be read)
//   text         length of the text shown
//   pixels       share of pixels that differ from the live page's
//   origin       requests the copy tried to send to the live page's server
//   other        requests it tried to send anywhere else on the network
//   guarded      requests the copy's own policy stopped before they left
//   whole        every figure of the live page met, pixels within 1 %, and
//                no request to the network
//
// A copy's figures are given as copy/live. With --shots, the pictures of
// each window are written to DIR (live.png, then LABEL.png). The page is
// named by NAME, else by its address's file name. With COMPARE_PAGE_TRACE
// set, standard error lists every request and, for each copy, the pictures
// and style rules of the live page it does not show.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/savedcopy/saved_copy.h"

namespace {

using savedcopy::Pump;
using savedcopy::QuietPage;
using savedcopy::Run;

// Notes every request; with `cut`, lets only local files and in-page data
// through.
class Watch : public QWebEngineUrlRequestInterceptor {
public:
    Watch(bool cut, QString origin) : cut_(cut), origin_(std::move(origin)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        last_.store(Now());
        if (qEnvironmentVariableIsSet("COMPARE_PAGE_TRACE"))
            std::fprintf(stderr, "%s %s\n", cut_ ? "copy" : "live", url.toString().toUtf8().constData());
        if (scheme == "file" || scheme == "data" || scheme == "blob" || scheme == "about" || scheme == "qrc") return;
        if (!cut_) return;
        info.block(true);
        const QString where = url.scheme() + "://" + url.authority();
        std::lock_guard lock(mutex_);
        if (where == origin_) ++origin;
        else ++other;
        refused.push_back(url.toString().toStdString());
    }
    static qint64 Now() {
        static QElapsedTimer t = [] {
            QElapsedTimer e;
            e.start();
            return e;
        }();
        return t.elapsed();
    }
    qint64 Last() const { return last_.load(); }
    std::vector<std::string> Refused() {
        std::lock_guard lock(mutex_);
        return refused;
    }
    int Origin() {
        std::lock_guard lock(mutex_);
        return origin;
    }
    int Other() {
        std::lock_guard lock(mutex_);
        return other;
    }

private:
    bool cut_;
    QString origin_;
    std::atomic<qint64> last_{0};
    std::mutex mutex_;
    int origin = 0, other = 0;
    std::vector<std::string> refused;
};

// Counts what the page stopped by its own policy, from its first moment.
const char* kPolicyWatch = R"JS(
(function(){ window.__guarded = 0;
  document.addEventListener('securitypolicyviolation', function(){ window.__guarded++; }, true); })();
)JS";

// The figures of the page, every frame it can read included. Backgrounds
// are loaded again by the probe to see whether they load at all; the
// answer comes back through a promise.
const char* kProbe = R"JS(
(async function(){
  var docs = [], frames = 0, readable = 0;
  (function walk(d){ docs.push(d);
    d.querySelectorAll('iframe,frame,object').forEach(function(f){
      if (f.tagName === 'OBJECT' && !f.data) return;
      frames++;
      var inner = null; try { inner = f.contentDocument; } catch (e) {}
      if (inner && inner.body) { readable++; walk(inner); }
    }); })(document);
  var pictures = 0, keys = [], urls = {}, withBg = 0, rules = 0, text = 0, fonts = 0, matched = [];
  for (const d of docs) {
    d.querySelectorAll('img').forEach(function(i){
      if (i.complete && i.naturalWidth > 0) { pictures++; keys.push(i.alt || i.id || ''); } });
    d.querySelectorAll('*').forEach(function(e){
      var bg = d.defaultView.getComputedStyle(e).backgroundImage;
      if (!bg || bg.indexOf('url(') < 0) return;
      var found = false, re = /url\("?([^")]*)"?\)/g, m;
      while ((m = re.exec(bg))) { urls[m[1]] = 0; found = true; }
      if (found) withBg++; });
    (function count(list){ for (const r of list) {
        if (r.type === 1) { try { if (d.querySelector(r.selectorText)) { rules++; matched.push(r.selectorText); } } catch (e) {} }
        else if (r.type === 3) { try { if (r.styleSheet) count(r.styleSheet.cssRules); } catch (e) {} }
        else if (r.cssRules) { try { count(r.cssRules); } catch (e) {} } } })(
      [].concat.apply([], Array.from(d.styleSheets).map(function(s){
        try { return Array.from(s.cssRules); } catch (e) { return []; } })));
    if (d.body) text += d.body.innerText.length;
    try { await d.fonts.ready; d.fonts.forEach(function(f){ if (f.status === 'loaded') fonts++; }); } catch (e) {}
  }
  var loaded = 0;
  await Promise.all(Object.keys(urls).map(function(u){ return new Promise(function(done){
    var i = new Image(); var t = setTimeout(function(){ done(); }, 3000);
    i.onload = function(){ clearTimeout(t); if (i.naturalWidth > 0) loaded++; done(); };
    i.onerror = function(){ clearTimeout(t); done(); }; i.src = u; }); }));
  return JSON.stringify({pictures: pictures, keys: keys, backgrounds: loaded, bgElements: withBg,
    rules: rules, matched: matched, fonts: fonts, frames: frames, readable: readable, text: text,
    guarded: window.__guarded || 0});
})()
)JS";

struct Figures {
    bool loaded = false;
    int pictures = 0, backgrounds = 0, rules = 0, fonts = 0, frames = 0, readable = 0, text = 0, guarded = 0;
    QStringList keys, matched;
    QImage shot;
    int origin = 0, other = 0;
    std::vector<std::string> refused;
};

constexpr int kWidth = 1000, kHeight = 800;

Figures Look(const QUrl& url, bool cut, const QString& origin) {
    Figures out;
    Watch watch(cut, origin);
    auto profile = std::make_unique<QWebEngineProfile>();
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setUrlRequestInterceptor(&watch);
    {
        auto* page = new QuietPage(profile.get());
        // A copy reads the files beside it, as a browser opening it from disk does.
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        QWebEngineScript policy;
        policy.setName("policy-watch");
        policy.setInjectionPoint(QWebEngineScript::DocumentCreation);
        policy.setWorldId(QWebEngineScript::MainWorld);
        policy.setRunsOnSubFrames(false);
        policy.setSourceCode(QString::fromUtf8(kPolicyWatch));
        page->scripts().insert(policy);
        QWebEngineView view;
        view.setPage(page);
        view.resize(kWidth, kHeight);
        view.show();
        bool finished = false;
        QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) {
            finished = true;
            out.loaded = ok;
        });
        page->load(url);
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Settled: nothing asked for in the last half second (scripts that
        // add pictures later), at most ten seconds.
        t.restart();
        while (t.elapsed() < 10000 && Watch::Now() - watch.Last() < 500) Pump(50);
        Pump(300);
        // A loaded machine may still be drawing what the scripts added: the
        // picture is the one that two grabs a moment apart agree on, within
        // five seconds.
        out.shot = view.grab().toImage();
        t.restart();
        for (QImage again; t.elapsed() < 5000; out.shot = again) {
            Pump(250);
            again = view.grab().toImage();
            if (again == out.shot) break;
        }
        out.origin = watch.Origin();
        out.other = watch.Other();
        out.refused = watch.Refused();
        Run(*page, "window.__probe = undefined; (" + QString::fromUtf8(kProbe) +
                       ").then(function(v){ window.__probe = v; }, function(e){ window.__probe = JSON.stringify({error: String(e)}); }); 0");
        QVariant json;
        t.restart();
        while (t.elapsed() < 20000) {
            json = Run(*page, "window.__probe === undefined ? null : window.__probe");
            if (json.isValid() && !json.isNull()) break;
            Pump(50);
        }
        const QJsonObject o = QJsonDocument::fromJson(json.toString().toUtf8()).object();
        out.pictures = o["pictures"].toInt();
        for (const auto& k : o["keys"].toArray()) out.keys << k.toString();
        for (const auto& k : o["matched"].toArray()) out.matched << k.toString();
        out.backgrounds = o["backgrounds"].toInt();
        out.rules = o["rules"].toInt();
        out.fonts = o["fonts"].toInt();
        out.frames = o["frames"].toInt();
        out.readable = o["readable"].toInt();
        out.text = o["text"].toInt();
        out.guarded = o["guarded"].toInt();
        view.setPage(nullptr);
        delete page;
    }
    return out;
}

// Share of pixels, in per cent, that differ from the live page's picture by
// more than a faint shade.
double PixelsDiffering(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(x.width(), y.width()), h = std::min(x.height(), y.height());
    if (w == 0 || h == 0) return 100.0;
    long differ = 0;
    for (int j = 0; j < h; ++j) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < w; ++i) {
            const int d = std::max({std::abs(qRed(p[i]) - qRed(q[i])), std::abs(qGreen(p[i]) - qGreen(q[i])),
                                    std::abs(qBlue(p[i]) - qBlue(q[i]))});
            if (d > 24) ++differ;
        }
    }
    const long all = static_cast<long>(std::max(x.width(), y.width())) * std::max(x.height(), y.height());
    return 100.0 * (differ + (all - static_cast<long>(w) * h)) / all;
}

std::string Ratio(int saved, int live) { return std::to_string(saved) + "/" + std::to_string(live); }

int Usage() {
    std::fprintf(stderr, "usage: compare_page [--shots DIR] [--no-header] [--name NAME] LIVE_URL [LABEL=]SAVED_FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QString shots, given;
    bool header = true;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) shots = argv[++i];
        else if (!std::strcmp(argv[i], "--no-header")) header = false;
        else if (!std::strcmp(argv[i], "--name") && i + 1 < argc) given = QString::fromLocal8Bit(argv[++i]);
        else args.push_back(argv[i]);
    }
    if (args.size() < 2) return Usage();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Root (CI) can start the browser only without its sandbox.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    if (!shots.isEmpty()) QDir().mkpath(shots);

    const QUrl liveUrl(QString::fromStdString(args[0]));
    const QString origin = liveUrl.scheme() + "://" + liveUrl.authority();
    const QString name = !given.isEmpty() ? given : liveUrl.fileName().isEmpty() ? liveUrl.toString() : liveUrl.fileName();
    const Figures live = Look(liveUrl, false, origin);
    if (!shots.isEmpty()) live.shot.save(shots + "/live.png");

    if (header)
        std::printf("%-16s %-10s %-9s %-11s %-8s %-6s %-7s %-11s %-7s %-6s %-5s %-7s %s\n", "page", "copy", "pictures",
                    "backgrounds", "rules", "fonts", "frames", "text", "pixels", "origin", "other", "guarded", "whole");
    std::printf("%-16s %-10s %-9d %-11d %-8d %-6d %-7s %-11d %-7s %-6s %-5s %-7s %s\n", name.toUtf8().constData(), "live",
                live.pictures, live.backgrounds, live.rules, live.fonts,
                (std::to_string(live.frames) + "(" + std::to_string(live.readable) + ")").c_str(), live.text, "-", "-",
                "-", "-", live.loaded ? "-" : "not loaded");
    int notWhole = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string label = "copy" + std::to_string(i), file = args[i];
        if (const auto eq = file.find('='); eq != std::string::npos && eq > 0 && file[0] != '/') {
            label = file.substr(0, eq);
            file = file.substr(eq + 1);
        }
        Figures copy;
        if (!file.empty() && QFileInfo::exists(QString::fromStdString(file)))
            copy = Look(QUrl::fromLocalFile(QFileInfo(QString::fromStdString(file)).absoluteFilePath()), true, origin);
        if (!shots.isEmpty() && copy.loaded) copy.shot.save(shots + "/" + QString::fromStdString(label) + ".png");
        const double pixels = copy.loaded ? PixelsDiffering(live.shot, copy.shot) : 100.0;
        bool keys = true;
        for (const QString& k : live.keys) keys = keys && copy.keys.contains(k);
        const bool whole = copy.loaded && keys && copy.pictures >= live.pictures &&
                           copy.backgrounds >= live.backgrounds && copy.rules >= live.rules &&
                           copy.fonts >= live.fonts && copy.frames >= live.frames &&
                           copy.text * 100 >= live.text * 99 && pixels <= 1.0 && copy.origin == 0 && copy.other == 0;
        notWhole += whole ? 0 : 1;
        char px[32];
        std::snprintf(px, sizeof px, "%.2f%%", pixels);
        std::printf("%-16s %-10s %-9s %-11s %-8s %-6s %-7s %-11s %-7s %-6d %-5d %-7d %s\n", "", label.c_str(),
                    Ratio(copy.pictures, live.pictures).c_str(), Ratio(copy.backgrounds, live.backgrounds).c_str(),
                    Ratio(copy.rules, live.rules).c_str(), Ratio(copy.fonts, live.fonts).c_str(),
                    Ratio(copy.frames, live.frames).c_str(), Ratio(copy.text, live.text).c_str(), px, copy.origin,
                    copy.other, copy.guarded, !copy.loaded ? "no copy" : whole ? "yes" : "no");
        // What the copy lacks, for the one who looks into a copy that is not whole.
        if (qEnvironmentVariableIsSet("COMPARE_PAGE_TRACE")) {
            for (const QString& k : live.keys)
                if (!copy.keys.contains(k)) std::fprintf(stderr, "%s %s: picture not drawn: %s\n", name.toUtf8().constData(), label.c_str(), k.toUtf8().constData());
            for (const QString& k : live.matched)
                if (!copy.matched.contains(k)) std::fprintf(stderr, "%s %s: rule not applied: %s\n", name.toUtf8().constData(), label.c_str(), k.toUtf8().constData());
        }
        for (const std::string& r : copy.refused) std::fprintf(stderr, "%s %s: asked for %s\n", name.toUtf8().constData(),
                                                               label.c_str(), r.c_str());
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The browser engine's threads are not worth a tidy end here.
    _exit(notWhole == 0 ? 0 : 1);
}
