/*
 * Open and OpenLive both go through Load, which gives each visit a fresh profile, an interceptor
 * that notes the requests, and a page that is loaded, left to settle, probed and read for its
 * text. The waits process Qt's events on the calling thread, because the engine reports back
 * through them. The functions ending in Probe only return script text, to be passed to Open or
 * OpenLive and run inside the page. EnsureApplication has to come before any page is opened when
 * the process has no Qt application yet.
 */
#include "support/savedcopy/saved_copy.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <memory>

namespace savedcopy {

namespace {

// Lets local files and in-page data through, refuses and notes the rest
// (only notes it, for a live page).
class NetworkCut : public QWebEngineUrlRequestInterceptor {
public:
    // With `open` true the requests are noted but go out; with false they are noted and blocked.
    explicit NetworkCut(bool open = false) : open_(open) {}
    std::set<std::string> localFiles;
    std::vector<std::string> refused;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == "file") {
            localFiles.insert(url.toLocalFile().toStdString());
            return;
        }
        // These schemes need no network, so they are neither noted nor refused.
        if (scheme == "data" || scheme == "blob" || scheme == "about") return;
        // A list, not a set: an address asked for twice appears twice, while a local file read
        // twice is kept once.
        refused.push_back(url.toString().toStdString());
        info.block(!open_);
    }

private:
    bool open_;
};

View Load(const QUrl& address, bool live, const QString& probe, int settleMs);

}  // namespace

// The time is a minimum, as a slow handler can overrun it. With 0 no event is processed at all.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QVariant Run(QWebEnginePage& page, const QString& script, int timeoutMs) {
    // The answer may come after the wait has given up (a page of thousands
    // of pictures, a loaded machine), or only as the page is destroyed: it
    // must then land in something still alive, not in this returned frame.
    struct Answer {
        bool done = false;
        QVariant value;
    };
    auto answer = std::make_shared<Answer>();
    // The answer arrives through the event loop, which is why the loop below processes events; a
    // plain sleep would never see it.
    page.runJavaScript(script, [answer](const QVariant& v) {
        answer->value = v;
        answer->done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!answer->done && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // After a timeout this is an invalid QVariant, so callers check it or convert it to an empty
    // value.
    return answer->value;
}


// fromLocalFile keeps a '#' or a blank in the file name as part of the path instead of reading it
// as address syntax.
View Open(const std::string& path, const QString& probe, int settleMs) {
    return Load(QUrl::fromLocalFile(QString::fromStdString(path)), false, probe, settleMs);
}

View OpenLive(const std::string& address, const QString& probe, int settleMs) {
    return Load(QUrl(QString::fromStdString(address)), true, probe, settleMs);
}

namespace {

View Load(const QUrl& address, bool live, const QString& probe, int settleMs) {
    View out;
    // Declared before the profile, so it is destroyed after the profile and page that call into
    // it.
    NetworkCut cut(live);
    // A profile of its own, kept in memory: nothing of an earlier copy's
    // visit (cache, storage) helps this one.
    auto profile = std::make_unique<QWebEngineProfile>();
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setUrlRequestInterceptor(&cut);
    {
        // The inner block ends the page's life before the profile's, the order Qt WebEngine
        // requires.
        QuietPage page(profile.get());
        // As a browser opens a file from disk: the page may ask the web for
        // its pictures and the rest, and every such request meets the cut
        // (the engine's default would drop them unseen).
        page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        // A saved page's pictures, sheets and frames can be files of their own, which the page
        // must be allowed to read.
        page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        bool finished = false;
        // Connected before load() is called, so the signal cannot be missed.
        QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) {
            finished = true;
            out.loaded = ok;
        });
        page.load(address);
        // If loading does not finish within 30 seconds, `loaded` stays false, yet the probe and
        // the text are still tried on whatever is there.
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Pump(settleMs);
        if (!probe.isEmpty()) {
            // The probe may answer with a promise: its value is kept on the
            // page and read back once it settles.
            Run(page, "window.__probe = undefined; Promise.resolve((function(){ return " + probe +
                          "; })()).then(function(v){ window.__probe = JSON.stringify(v); },"
                          " function(e){ window.__probe = JSON.stringify({error: String(e)}); }); 0");
            QElapsedTimer w;
            w.start();
            QVariant json;
            while (w.elapsed() < 15000) {
                // The value travels as JSON text: {decoded: 3} is read back as the string
                // {"decoded":3}. Null means not settled yet. A probe that settles to undefined
                // leaves nothing to read and uses up the whole 15 seconds; one that fails answers
                // an object with `error`.
                json = Run(page, "window.__probe === undefined ? null : window.__probe");
                if (json.isValid() && !json.isNull()) break;
                Pump(20);
            }
            if (json.isValid() && !json.isNull())
                out.answer = QJsonDocument::fromJson(json.toString().toUtf8()).toVariant();
            Pump(200);  // what the probe itself made the page load
        }
        // Read after the probe, so text the probe itself changed is included.
        out.text = Run(page, "document.body ? document.body.innerText : ''").toString().toStdString();
    }
    out.localFiles = cut.localFiles;
    out.refused = cut.refused;
    return out;
}

}  // namespace

QString WordsProbe() {
    // Each document's text is added before its frames are walked, so an outer document precedes
    // its inner ones. A document without a body, such as an SVG drawing, gives its root's text
    // content. A frame whose document cannot be reached is passed over.
    return R"JS((function(){
  var texts = [], words = [];
  (function walk(d){
    texts.push(d.body ? d.body.innerText : (d.documentElement ? d.documentElement.textContent : ''));
    d.querySelectorAll('img[alt],area[alt],input[alt]').forEach(function(e){ words.push('alt: ' + e.getAttribute('alt')); });
    d.querySelectorAll('input,textarea,select').forEach(function(e){
      words.push('value: ' + e.value); if (e.placeholder) words.push('hint: ' + e.placeholder); });
    d.querySelectorAll('[title]').forEach(function(e){ words.push('title: ' + e.getAttribute('title')); });
    d.querySelectorAll('iframe,frame,object,embed').forEach(function(f){
      var inner = null;
      try { inner = f.contentDocument || (f.getSVGDocument && f.getSVGDocument()); } catch (e) {}
      if (inner && inner.documentElement) walk(inner); });
  })(document);
  return {title: document.title, texts: texts, words: words};
})())JS";
}

QString DecodedImagesProbe() {
    // A broken picture also counts as `complete`, so the width is tested too. The key falls back
    // from alt text to id to the src attribute, and pictures sharing a key are reported once.
    return "(function(){ var d = {}; document.querySelectorAll('img').forEach(function(i){"
           " if (i.complete && i.naturalWidth > 0) d[i.alt || i.id || i.getAttribute('src')] = 1; });"
           " return Object.keys(d); })()";
}

QString ShownProbe() {
    // Style sheets give no load state for a background, so every url() found is loaded again as an
    // Image. An element with two backgrounds is listed only when both load. The waits run side by
    // side, each capped at 5 seconds, which keeps the whole probe within the 15 seconds Load
    // allows. The backgrounds are sorted because their loads finish in no fixed order.
    return R"JS((async function(){
  var docs = [];
  (function walk(d){ docs.push(d); d.querySelectorAll('iframe,frame,object').forEach(function(f){
    var inner = null; try { inner = f.contentDocument; } catch (e) {}
    if (inner && inner.body) walk(inner); }); })(document);
  // Each load the probe waits on has a ceiling of its own: a picture or a
  // font that never settles counts as not shown instead of holding every
  // other answer back.
  function within(p, ms, otherwise){ return Promise.race([p, new Promise(function(done){
    setTimeout(function(){ done(otherwise); }, ms); })]); }
  var pictures = {}, backgrounds = [], fonts = {}, checks = [];
  docs.forEach(function(d){
    var file = d.location.pathname.replace(/^.*\//, '');
    d.querySelectorAll('img').forEach(function(i){
      if (i.complete && i.naturalWidth > 0) pictures[i.alt || i.id || i.getAttribute('src')] = 1; });
    d.querySelectorAll('*').forEach(function(e){
      var bg = d.defaultView.getComputedStyle(e).backgroundImage, urls = [], re = /url\("?([^")]*)"?\)/g, m;
      while ((m = re.exec(bg || ''))) urls.push(m[1]);
      if (!urls.length) return;
      var key = e.id || (typeof e.className === 'string' && e.className) || (e.tagName + '@' + file);
      checks.push(Promise.all(urls.map(function(u){ return within(new Promise(function(done){
        var i = new Image(); i.onload = function(){ done(i.naturalWidth > 0); };
        i.onerror = function(){ done(false); }; i.src = u; }), 5000, false); })).then(function(ok){
          if (ok.every(function(x){ return x; })) backgrounds.push(key); }));
    });
    checks.push(within(d.fonts.ready, 5000, null).then(function(){ d.fonts.forEach(function(f){
      if (f.status === 'loaded') fonts[f.family.replace(/"/g, '')] = 1; }); }));
  });
  await Promise.all(checks);
  return {pictures: Object.keys(pictures), backgrounds: backgrounds.sort(), fonts: Object.keys(fonts)};
})())JS";
}

void EnsureApplication() {
    // An application the process already has is left as it is, with its own platform and sandbox
    // settings.
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Like the environment variables above, this has to be set before the application is
    // constructed to take effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // QApplication keeps references to argc and argv, so they are static to last as long as it
    // does.
    static int argc = 1;
    static char name[] = "savedcopy";
    static char* argv[] = {name, nullptr};
    // Not deleted here: the application stays for the rest of the process, for every later page.
    new QApplication(argc, argv);
}

// RGB32 has no alpha, so the picture is opaque, and PNG is lossless, so the exact colour survives.
// A side of 8 gives 64 equal pixels.
std::string SolidPng(QRgb colour, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to tell it from.
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace savedcopy
