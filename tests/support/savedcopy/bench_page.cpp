/*
 * Judges a saved copy by content, not by file name: the bytes of each resource in the site's
 * folder are looked for among the bytes of the local files the opened copy read, so a saver may
 * rename or move files freely. The main page is opened first; its probe yields the address of page
 * 2, which is opened next for the linked page's picture and the way back. Both visits feed one
 * BenchJudgement.
 */
#include "support/savedcopy/bench_page.h"

#include <QUrl>
#include <QVariantMap>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/savedcopy/saved_copy.h"

namespace savedcopy {

namespace fs = std::filesystem;

// JudgeBenchCopy compares the name "linked page" as text, so that entry must keep the same
// spelling in both places. The \x escapes spell the file name in UTF-8.
const std::vector<Kind>& BenchKinds() {
    static const std::vector<Kind> kinds = {
        {"linked sheet's @import", "img/imp.png"},
        {"url() in a sheet", "img/bg.png"},
        {"style block's @import", "img/imp2.png"},
        {"url() in a style block", "img/styleblock.png"},
        {"inline style", "img/inline.png"},
        {"srcset", "img/s1.png"},
        {"picture/source", "img/p1.png"},
        {"query string", "img/q.png"},
        {"non-ASCII name", "img/\xC3\xA9t\xC3\xA9.png"},
        {"blank in the name", "img/sp ace.png"},
        {"lazy image (src set by script)", "img/lazy.png"},
        {"script-added image", "img/js.png"},
        {"input image", "img/input.png"},
        {"video poster", "img/poster.png"},
        {"body background", "img/bodybg.png"},
        {"SVG image", "img/svgimg.png"},
        {"frame's sheet", "img/framecss.png"},
        {"frame's image", "img/frameimg.png"},
        {"web font", "fonts/f.woff2"},
        {"linked page", "img/p2.png"},
    };
    return kinds;
}

namespace {

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The contents of every local file a view read.
std::multiset<std::string> Contents(const View& v) {
    std::multiset<std::string> out;
    // A page may ask for a local path that does not exist or is a folder; such requests are noted
    // too, and only regular files count as content.
    for (const auto& f : v.localFiles)
        if (fs::is_regular_file(f)) out.insert(Bytes(f));
    return out;
}

// The main copy's answer: the numbered pictures decoded, the address of the
// "page 2" link; the web font is asked for, as a page using it would.
const char* kMainProbe = R"JS((async function () {
  try { await document.fonts.load('16px F'); } catch (e) {}
  await new Promise(function (r) { setTimeout(r, 300); });
  var decoded = 0;
  document.querySelectorAll('img').forEach(function (i) {
    if (/^n\d+$/.test(i.alt) && i.complete && i.naturalWidth > 0) decoded++;
  });
  var link = Array.from(document.querySelectorAll('a')).find(function (a) { return a.textContent.trim() === 'page 2'; });
  var bg = document.body.getAttribute('background');
  return { decoded: decoded, page2: link ? link.href : '', bodyBackground: bg ? new URL(bg, document.baseURI).href : '' };
})())JS";

// `href` is the resolved address, not the attribute's text, so a relative link comes back as a
// full file address.
const char* kPage2Probe = R"JS((function () {
  var link = Array.from(document.querySelectorAll('a')).find(function (a) { return a.textContent.trim() === 'back'; });
  return { back: link ? link.href : '' };
})())JS";

}  // namespace

BenchJudgement JudgeBenchCopy(const std::string& site, const std::string& copy) {
    BenchJudgement out;
    View main = Open(copy, kMainProbe, 1000);
    out.loaded = main.loaded;
    out.refused = main.refused;
    const QVariantMap answer = main.answer.toMap();
    out.imagesDecoded = answer.value("decoded").toInt();
    std::multiset<std::string> shown = Contents(main);
    // Without a "page 2" link the probe answers an empty text, which is no local file, and the
    // kind goes to `lost` below.
    const QUrl page2 = QUrl(answer.value("page2").toString());
    if (page2.isLocalFile() && fs::is_regular_file(page2.toLocalFile().toStdString())) {
        out.page2 = page2.toLocalFile().toStdString();
        View second = Open(out.page2, kPage2Probe, 300);
        out.refused.insert(out.refused.end(), second.refused.begin(), second.refused.end());
        const QUrl back(second.answer.toMap().value("back").toString());
        // A link that does not lead to a local file keeps its whole address, so the caller can see
        // where it points.
        out.backLink = back.isLocalFile() ? back.toLocalFile().toStdString() : back.toString().toStdString();
        if (Contents(second).count(Bytes(fs::path(site) / "img/p2.png"))) out.kept.push_back("linked page");
        else out.lost.push_back("linked page");
    } else {
        out.lost.push_back("linked page");
    }
    // The page's style sheet paints the body over its background
    // attribute, so no browser loads that picture: the copy keeps the kind
    // when the attribute names a local file holding it.
    const QUrl bodyBackground(answer.value("bodyBackground").toString());
    if (bodyBackground.isLocalFile()) shown.insert(Bytes(bodyBackground.toLocalFile().toStdString()));
    for (const Kind& k : BenchKinds()) {
        // Already decided from the second page above; judging it here too would list it twice.
        if (std::string(k.name) == "linked page") continue;
        // For "srcset", the bytes of img/s1.png under the site are sought in `shown`; whatever the
        // copy calls that file, equal bytes put the kind in `kept`.
        const std::string want = Bytes(fs::path(site) / k.file);
        (shown.count(want) ? out.kept : out.lost).push_back(k.name);
    }
    return out;
}

}  // namespace savedcopy
