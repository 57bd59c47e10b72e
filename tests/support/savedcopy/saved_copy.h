// Opens a page saved on disk in Qt WebEngine with the network cut, as a
// reader would open the copy with no connection, and reports what it showed:
// the local files it read, the addresses it asked the network for (refused,
// never sent), and the answer of a probe script run once the page settled.
// Used to judge a saved copy, the program's or another saver's, the same way.
//
// A QApplication must exist (offscreen platform is enough).
#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <set>
#include <string>
#include <vector>

namespace savedcopy {

// A page that keeps its scripts' console to itself.
class QuietPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

// Lets Qt's events run for `ms`.
void Pump(int ms);
// Runs `script` in the page and waits for its value (at most `timeoutMs`).
QVariant Run(QWebEnginePage& page, const QString& script, int timeoutMs = 10000);

struct View {
    bool loaded = false;                 // the page finished loading
    std::set<std::string> localFiles;    // paths of the local files the page read
    std::vector<std::string> refused;    // addresses that would have left for the network
    QVariant answer;                     // what the probe script returned
    std::string text;                    // the body's text as shown
};

// Loads `path`, lets it settle `settleMs` after the load (scripts that add
// pictures after the document has loaded), runs `probe` (a script whose
// value is returned; a promise is waited for), and answers.
View Open(const std::string& path, const QString& probe = {}, int settleMs = 1000);
// The same for the live page at `address`, with the network open (what it
// asked for is in `refused` all the same, unrefused): what a reader saw
// before the page was saved.
View OpenLive(const std::string& address, const QString& probe = {}, int settleMs = 1000);

// The pictures of the page (every frame's own document included) that were
// decoded: complete with a width, keyed by their alt text.
QString DecodedImagesProbe();

// What the page shows, every frame document it can read included: an
// object {pictures, backgrounds, fonts} of the pictures decoded (by alt
// text, id or address), the elements whose background pictures all load
// (by id, else class, else tag and the file of their document: "BODY@a.htm")
// and the web fonts loaded (by family).
QString ShownProbe();

// The words the page shows, every frame, object and embedded drawing it can
// read included: an object {title, texts (the shown text of each document,
// in document order), words (every picture's alternative text, every
// field's value and hint, every element's tooltip)}.
QString WordsProbe();

// The Qt application the copies are opened in: the one the process has, or
// one made for the offscreen platform (and without the browser's sandbox,
// which cannot start as root).
void EnsureApplication();

// The bytes of a PNG picture `side` pixels square of one colour, for pages
// whose pictures a check finds again by their colour.
std::string SolidPng(QRgb colour, int side);

}  // namespace savedcopy
