// Pages of the kinds that are hard to save whole (tests/support/fixtures/
// kinds, served with the rules of its site.txt), each saved by the program
// from its own start, on the desktop view (Qt WebEngine, Save Web Page from
// the drop pad beside the live page) and headless (the program's own page
// reader): the copy, opened in Qt WebEngine with the network cut, shows its
// text, pictures, backgrounds and fonts from the record folder and asks the
// page's server for nothing, whatever of the page was broken, based
// elsewhere, framed, in another character set, oddly named, styled in
// unusual ways or built by its scripts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <QVariantMap>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/common/leaf_name.h"
#include "capture/common/page_guard.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "desktop_fixture.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "gui/qt_loop.h"
#include "http/test_server.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/inet/file_address.h"
#include "program_fixture.h"
#include "support/savedcopy/save_command.h"
#include "support/savedcopy/saved_copy.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const fs::path& KindsFolder() {
    static const fs::path f = fs::path(ENOTRA_SOURCE_DIR) / "tests/support/fixtures/kinds";
    return f;
}

// The n-th picture of site.txt (from 1): its colour.
QRgb PictureColour(int n) { return qRgb((37 * n) % 256, (101 * n + 60) % 256, 160); }

// Serves the kinds folder as site.txt says.
void ServeKinds(testhttp::Server& server) {
    std::ifstream rules(KindsFolder() / "site.txt");
    std::string line;
    int pictures = 0;
    const std::string origin = server.Url("");
    const std::string host = origin.substr(7, origin.size() - 8);
    while (std::getline(rules, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string kind, path;
        in >> kind >> path;
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        // A path may hold blanks: what follows the kind up to the argument.
        if (kind == "picture") path = line.substr(8);
        if (kind == "picture") {
            server.Page(path, savedcopy::SolidPng(PictureColour(++pictures), 20), "image/png");
        } else if (kind == "font") {
            testhttp::Reply r;
            r.file = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
            r.contentType = "font/ttf";
            server.Set(path, r);
        } else if (kind == "empty") {
            server.Page(path, "", rest);
        } else if (kind == "status") {
            server.Error(path, std::stoi(rest));
        } else if (kind == "type") {
            testhttp::Reply r;
            r.file = (KindsFolder() / path.substr(7)).string();
            r.contentType = rest;
            server.Set(path, r);
        } else if (kind == "template") {
            std::string page = Read(KindsFolder() / path.substr(7));
            for (auto [key, value] : {std::pair<std::string, std::string>{"{origin}", origin.substr(0, origin.size() - 1)},
                                      {"{host}", host}})
                for (std::size_t at = page.find(key); at != std::string::npos; at = page.find(key, at))
                    page.replace(at, key.size(), value);
            server.Page(path, page);
        }
    }
}

// What the copy of one page must show, and what its saver must not have
// asked the server for (the live page may: the engine resolves a data:
// sheet's references against the page, which a saved copy must not lean on).
struct Kind {
    const char* path;
    std::vector<std::string> texts;
    std::vector<QString> pictures;
    std::vector<QString> backgrounds;
    std::vector<QString> fonts;
    std::vector<std::string> neverAsked;
    // Its scripts build addresses of the server while the copy runs: only
    // the guard the copy carries keeps those in.
    bool scriptsBuildAddresses = false;
};

const Kind kBroken{"/kinds/broken.htm", {"Broken parts words"}, {"ok"}, {}, {}, {}};
const Kind kCharsets[] = {
    {"/kinds/charset/big5.htm", {"Big5 words 中文字體"}, {"path", "query"}, {}, {}, {}},
    {"/kinds/charset/sjis.htm", {"Shift_JIS words 日本語の文章"}, {"path", "query"}, {}, {}, {}},
    {"/kinds/charset/cp1252.htm", {"Windows-1252 words café naïve “quoted” – €5"}, {"path", "query"}, {}, {}, {}},
};
const Kind kNames{"/kinds/names/names.htm",
                  {"File name words"},
                  {"colon", "star", "question", "quote", "angle", "pipe", "percent", "hash", "long", "astral", "same1",
                   "same2", "same3", "same4", "raw", "upper", "lower"},
                  {},
                  {},
                  {}};
const Kind kSheets{"/kinds/css/css.htm",
                   {"Style sheet words"},
                   {},
                   {"box a", "box b", "box d", "box e", "box f", "box g", "box i1", "box i2", "box i3", "box m"},
                   {"Kept Face"},
                   {"/kinds/css/img/never.png", "/kinds/css/img/h.png"}};
// Sheets imported in every form of the rule (url() with and without
// quotes, a bare string, media queries, layers, a condition, capitals); the
// words "@import" in the page's text, a <pre>, a script and a comment are
// the page's own, kept as they came and never followed.
const Kind kImports{"/kinds/css/imports.htm",
                    {"Import form words: write an @import rule; in a sheet.", "@import url(\"theme.css\");",
                     "Or @import \"rule\"; as a string."},
                    {},
                    {"box u1", "box u2", "box s1", "box s2", "box l1", "box m1", "box up"},
                    {},
                    {"/kinds/css/theme.css", "/kinds/css/rule", "/kinds/css/print.css", "/kinds/css/forms/never.css"}};
// Its scripts also load a picture and a script named by paths below the
// page's folder, joined to a prefix at run time: the copy finds them below
// its own.
const Kind kScripts{"/kinds/script/script.htm", {"Script words", "Copy button words", "Loaded script words"}, {"menu"}, {}, {}, {}, true};
// Saved from the page the user sees, the copy also shows what its scripts
// drew there: a picture at an address built from the page's own, and one
// the script wrote in with the server's full address.
const Kind kScriptsDrawn{"/kinds/script/script.htm", {"Script words", "Copy button words", "Loaded script words"}, {"run", "written", "menu"}, {}, {}, {}, true};
// A page below the site's root whose root loader joins the names it loads
// to the page's way up, kept in a variable: the copy keeps those files
// beside itself and its scripts find them there.
const Kind kRooted{"/kinds/script/deep/rooted.htm", {"Rooted page words", "Loaded from the root words"}, {}, {}, {}, {}};
const Kind kFrames{"/kinds/frames/frames.htm",
                   {"Outer words"},
                   {"same", "sandboxed", "scripted", "object", "srcdoc"},
                   {"BODY@same.htm", "BODY@sandboxed.htm", "BODY@scripted.htm", "BODY@object.htm", "sd"},
                   {},
                   {}};
const Kind kFrameSet{"/kinds/frames/frameset.htm",
                     {},
                     {"same", "sandboxed"},
                     {"BODY@same.htm", "BODY@sandboxed.htm"},
                     {},
                     {}};

// Frames that load each other in a circle, and one that loads itself.
const Kind kCircle{"/kinds/circle/a.htm", {"Circle A words"}, {"circle-a", "circle-b", "circle-self"}, {}, {}, {}};
// Seven pictures whose names differ only in letter case or in how their
// accented letter is written (composed or not): seven files.
const Kind kNamesAlike{"/kinds/case/names.htm",
                       {"Names alike words"},
                       {"upper-first", "lower", "upper", "composed", "decomposed", "a-umlaut-upper", "a-umlaut-lower"},
                       {},
                       {},
                       {}};
// An SVG drawing by <embed> (with a picture of its own), an <object> that
// shows a page without saying its type, and a page by <embed>.
const Kind kEmbedded{"/kinds/embed/embed.htm", {"Embed words"}, {"object2"}, {}, {}, {}};

// Pages whose words name what the capture rewrites in markup (scripts,
// pictures, sheets, trackers, cookies, pop-ups), as an article and a
// tutorial write them; and a page whose server and meta name different
// sets, with a frame of the same slip and one that declares none. None of
// what their words name is asked for.
const Kind kArticle{"/kinds/words/article.htm",
                    {"Node.js 24 ships, socket.io follows"},
                    {"Dev Weekly: Node.js news", "Chart of Node.js, socket.io.js and jquery.min.js downloads"},
                    {"masthead"},
                    {},
                    {"/kinds/words/jquery.min.js", "/kinds/words/socket.io.js", "/socket.io/socket.io.js",
                     "/kinds/words/button.js", "/kinds/words/main.js", "/kinds/words/sprite.png",
                     "/kinds/words/print.css", "/kinds/words/app.js"}};
const Kind kTutorial{"/kinds/words/tutorial.htm",
                     {"How a page loads its files", "<script src=\"vendor/chai.js\"></script>"},
                     {"tutorial"},
                     {"PRE@tutorial.htm"},
                     {},
                     {"/kinds/words/vendor/chai.js", "/kinds/words/css/print.css", "/kinds/words/img/cat.gif",
                      "/kinds/words/img/cat@2x.gif", "/kinds/words/theme.css", "/kinds/words/fonts.css",
                      "/kinds/words/img/tile.png", "/kinds/words/try.js", "/kinds/words/img/try.png",
                      "/kinds/words/rule.css", "/kinds/words/x.gif", "/kinds/words/demo.htm",
                      "/kinds/words/shown.js", "/kinds/words/shown.css"}};
const Kind kMismatch{"/kinds/words/mismatch.htm",
                     {"Mismatch words: Grüße, naïve café, “quoted” — 5 €."},
                     {"mismatch"},
                     {},
                     {},
                     {}};
// What sites embed, written as they write it: a frame given inline that
// frames a page of its own, pages held by objects (one a server script's
// answer, one named from the root without a type), a drawing by <embed>
// without its type, a sheet importing after its @charset in every form
// (a comment inside, capitals, spaces, a line break, media lists), one
// picture named in several spellings and names odd in every way, and
// three frames in a ring.
const Kind kSites{"/kinds/sites/nested.htm",
                  {"Sites words"},
                  {"nested-inner", "card", "widget", "enc-upper", "enc-raw", "enc-lower", "tilde-escaped", "tilde",
                   "percent-space", "hash-space", "question-space", "space-raw", "space-escaped", "japanese", "greek",
                   "japanese-escaped", "ring-1", "ring-2", "ring-3"},
                  {"box b1", "box b2", "box b3", "box b4", "box b5", "card"},
                  {},
                  {}};

// A tech news front page whose links are named as files are: tag pages
// ("/tags/node.js", one of them a page its server gives, as a registry's
// "jquery.min.js" is), a wiki's article, a gallery's picture, the regions of
// a picture map, a drawing's link, a newsletter form and its preview
// button, the feed and a translation the head links, a theme chosen by a
// query. None of them is asked for; what the page loads (a sheet, a script,
// a module it preloads, its pictures) is saved.
const Kind kLinks{"/kinds/links/front.htm",
                  {"Node.js 24 lands in the long-term line", "Starry theme"},
                  {"Dev Weekly", "Keynote stage", "Meetups by region"},
                  {},
                  {},
                  {"/kinds/links/tags/node.js", "/kinds/links/wiki/Socket.io", "/kinds/links/topics/vue.js",
                   "/kinds/links/package/jquery.min.js", "/kinds/links/r/three.js",
                   "/kinds/links/jobs/react.js-developer", "/kinds/links/count.js", "/kinds/links/wiki/Node.js",
                   "/kinds/links/gallery/launch.png", "/kinds/links/photos/keynote-full.jpg",
                   "/kinds/links/meetups/europe.js", "/kinds/links/meetups/asia.js", "/kinds/links/tags/d3.js",
                   "/kinds/links/newsletter/subscribe.js", "/kinds/links/newsletter/preview.js",
                   "/kinds/links/prefs", "/kinds/links/stars.png", "/kinds/links/de/tags/node.js",
                   "/kinds/links/tags/node.js/feed"}};

// Where a page's links, forms and citations lead, as its document gives
// them: one line per element and attribute.
QString LeadsProbe() {
    return R"JS((function(){ var out = [];
  document.querySelectorAll('a,area,form,button,input,blockquote,q,link').forEach(function(e){
    if (e.tagName === 'LINK' && !/\balternate\b/i.test(e.getAttribute('rel') || '')) return;
    ['href', 'xlink:href', 'ping', 'action', 'formaction', 'cite'].forEach(function(n){
      var v = e.getAttribute(n); if (v !== null) out.push(e.tagName.toLowerCase() + ' ' + n + '=' + v); }); });
  return out; })())JS";
}

// What both ways of saving share: the server, the copy opened with the
// network cut and judged.
class KindsCheck {
public:
    void JudgeKind(const fs::path& main, const Kind& kind) { Judge(main, kind); }

protected:
    // Opens the copy with the network cut: everything it read lies in the
    // record folder, nothing was asked of the server, and it shows what
    // `kind` says.
    void Judge(const fs::path& main, const Kind& kind) {
        SCOPED_TRACE(kind.path);
        ASSERT_FALSE(main.empty()) << "no record was made";
        const fs::path folder = main.parent_path();
        for (const std::string& p : kind.neverAsked) EXPECT_EQ(server->Requests(p), 0) << p << " was fetched";
        const int served = server->TotalRequests();
        const savedcopy::View copy = savedcopy::Open(main.string(), savedcopy::ShownProbe(), 300);
        EXPECT_TRUE(copy.loaded);
        for (const std::string& r : copy.refused) ADD_FAILURE() << "the copy asked the network for " << r;
        for (const std::string& f : copy.localFiles)
            EXPECT_TRUE(inet::PathWithin(f, folder.string())) << "read outside the record folder: " << f;
        EXPECT_EQ(server->TotalRequests(), served);
        for (const std::string& t : kind.texts) EXPECT_NE(copy.text.find(t), std::string::npos) << copy.text;
        // A probe that never settles (a picture or font whose load never
        // ends) says so, rather than as nothing shown.
        EXPECT_TRUE(copy.answer.isValid()) << "the copy's probe gave no answer";
        const QVariantMap shown = copy.answer.toMap();
        auto holds = [&](const char* what, const std::vector<QString>& wanted) {
            const QStringList got = shown.value(what).toStringList();
            for (const QString& w : wanted)
                EXPECT_TRUE(got.contains(w)) << what << " " << w.toStdString() << " not shown; shown: "
                                             << got.join(", ").toStdString();
        };
        holds("pictures", kind.pictures);
        holds("backgrounds", kind.backgrounds);
        holds("fonts", kind.fonts);
        if (!kind.scriptsBuildAddresses) AsksNothingWithoutItsGuard(main);
    }

    // The record folder copied with the guard taken out of every page it
    // holds, and that copy opened: what could not be saved names nothing the
    // engine would ask the network for, so the markup alone keeps the copy
    // off the network, in any browser.
    void AsksNothingWithoutItsGuard(const fs::path& main) {
        const fs::path bare = fs::temp_directory_path() /
                              ("unguarded-" + std::to_string(::getpid()) + "-" + main.parent_path().filename().string());
        fs::remove_all(bare);
        fs::copy(main.parent_path(), bare, fs::copy_options::recursive);
        for (const auto& e : fs::recursive_directory_iterator(bare)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".htm" && ext != ".html") continue;
            std::string page = Read(e.path());
            const std::string guard(capture::kPageGuard);
            for (std::size_t at = page.find(guard); at != std::string::npos; at = page.find(guard, at))
                page.erase(at, guard.size());
            std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << page;
        }
        const int served = server->TotalRequests();
        const savedcopy::View copy = savedcopy::Open((bare / main.filename()).string(), {}, 300);
        EXPECT_TRUE(copy.loaded);
        for (const std::string& r : copy.refused) ADD_FAILURE() << "without its guard the copy asked for " << r;
        EXPECT_EQ(server->TotalRequests(), served);
        fs::remove_all(bare);
    }

    // Every <link> of the saved page names a file of the record folder or
    // nothing: an icon (named by a rel in words of its own case and order)
    // and a preload are saved beside the page, what failed and the servers
    // to connect to ahead name nothing, so the copy reaches neither the
    // network nor a file that is not there.
    static void LinksNameOnlyTheFolder(const fs::path& main) {
        const std::string page = Read(main);
        int saved = 0;
        for (std::size_t lt = page.find("<link"); lt != std::string::npos; lt = page.find("<link", lt + 5)) {
            const std::string tag = page.substr(lt, page.find('>', lt) - lt);
            const std::size_t href = tag.find("href=\"");
            if (href == std::string::npos) continue;
            const std::string name = tag.substr(href + 6, tag.find('"', href + 6) - href - 6);
            const bool kept = tag.find("Shortcut Icon") != std::string::npos || tag.find("preload") != std::string::npos;
            if (name == "data:" && !kept) continue;
            EXPECT_TRUE(fs::is_regular_file(main.parent_path() / name)) << tag;
            saved += kept;
        }
        EXPECT_EQ(saved, 2) << page;
    }

    // The saver asked for a picture of the query with the page's own
    // letters sent in the page's own set, as the browser sends them.
    // A saver on the desktop takes the pictures the browser shows from it,
    // by the very addresses the browser asked for them by: asked for again,
    // a picture would have been named otherwise.
    void QuerySentAs(const std::string& expected) {
        const auto seen = server->Last("/kinds/charset/q.png");
        if (!seen && browserHoldsPictures_) return;
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->query, expected);
    }
    bool browserHoldsPictures_ = false;

    // Each picture the page spells several ways was saved once, and every
    // file of the folder has a name any file system takes.
    static void NamesAreSafeAndSingle(const fs::path& folder) {
        std::map<std::string, std::vector<std::string>> copies;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            EXPECT_EQ(name.find_first_of(":*?\"<>|%#\\"), std::string::npos) << name;
            for (unsigned char c : name) EXPECT_LT(c, 0x80) << name;
            EXPECT_LE(name.size(), 128u) << name;
            if (e.path().extension() == ".png") copies[Read(e.path())].push_back(name);
        }
        for (const auto& [bytes, names] : copies)
            EXPECT_EQ(names.size(), 1u) << "one picture saved as " << ::testing::PrintToString(names);
    }

    // The copy shows, word for word, what the live page showed: the text
    // of the page and of every frame, object and drawing in it, its title,
    // its pictures' alternative texts, its fields and tooltips.
    void ShowsTheWordsOfTheLivePage(const fs::path& main, const Kind& kind) {
        SCOPED_TRACE(kind.path);
        const savedcopy::View live = savedcopy::OpenLive(server->Url(kind.path), savedcopy::WordsProbe(), 300);
        const savedcopy::View copy = savedcopy::Open(main.string(), savedcopy::WordsProbe(), 300);
        ASSERT_TRUE(live.answer.isValid());
        const QVariantMap seen = live.answer.toMap(), kept = copy.answer.toMap();
        EXPECT_EQ(kept.value("title").toString().toStdString(), seen.value("title").toString().toStdString());
        const QStringList seenTexts = seen.value("texts").toStringList(), keptTexts = kept.value("texts").toStringList();
        EXPECT_EQ(keptTexts.size(), seenTexts.size()) << keptTexts.join("\n----\n").toStdString();
        for (qsizetype i = 0; i < std::min(seenTexts.size(), keptTexts.size()); ++i)
            EXPECT_EQ(keptTexts[i].toStdString(), seenTexts[i].toStdString()) << "document " << i;
        EXPECT_EQ(kept.value("words").toStringList().join("\n").toStdString(),
                  seen.value("words").toStringList().join("\n").toStdString());
    }

    // Every link, form and citation of the copy leads where the live
    // page's led, and the scripts the page loads stand at their saved files.
    void LeadsWhereTheLivePageLed(const fs::path& main) {
        const savedcopy::View live = savedcopy::OpenLive(server->Url(kLinks.path), LeadsProbe(), 300);
        const savedcopy::View copy = savedcopy::Open(main.string(), LeadsProbe(), 300);
        const QStringList seen = live.answer.toStringList(), kept = copy.answer.toStringList();
        EXPECT_TRUE(seen.contains("a href=/kinds/links/tags/node.js")) << seen.join("\n").toStdString();
        EXPECT_EQ(seen.size(), 19) << seen.join("\n").toStdString();
        EXPECT_EQ(kept.join("\n").toStdString(), seen.join("\n").toStdString());
        const std::string page = Read(main);
        for (const char* saved : {"src=\"front.js\"", "href=\"widgets.js\"", "href=\"front.css\"", "'comments.js'"})
            EXPECT_NE(page.find(saved), std::string::npos) << saved << " in\n" << page;
        for (const char* file : {"front.js", "widgets.js", "comments.js", "front.css", "logo.png", "keynote.png"})
            EXPECT_TRUE(fs::is_regular_file(main.parent_path() / file)) << file << " not saved";
    }

    // The pages of words, each saved by `save` and judged; where the saver
    // titles the record from the page (`titled`), with the title as it read
    // live.
    template <class Save>
    void WordsAsTheLivePage(Save&& save, bool titled) {
        for (const Kind* kind : {&kArticle, &kTutorial, &kMismatch}) {
            const fs::path main = save(kind->path);
            Judge(main, *kind);
            ShowsTheWordsOfTheLivePage(main, *kind);
        }
        if (titled)
            EXPECT_NE(vb::ToText(records::Rst()->Value("Title")).find("Grüße aus Köln"), std::string::npos)
                << vb::ToText(records::Rst()->Value("Title"));
    }
    // The page of what sites embed, saved by `save` and judged.
    template <class Save>
    void SitesSavedWhole(Save&& save) {
        const fs::path main = save(kSites.path);
        Judge(main, kSites);
        ShowsTheWordsOfTheLivePage(main, kSites);
        NamesAreSafeAndSingle(main.parent_path());
        TheRingIsSavedOnceEach(main.parent_path());
        // The drawings' own pictures, and those of the pages the objects hold.
        for (const char* file : {"logo.svg", "logo-in.png", "chart.svg", "bars.png", "card.jpeg", "widget.webp"})
            EXPECT_TRUE(fs::is_regular_file(main.parent_path() / file)) << file << " not saved";
    }

    // Each frame of the ring saved once, each naming the next.
    static void TheRingIsSavedOnceEach(const fs::path& folder) {
        for (const char* page : {"ring1", "ring2", "ring3"}) {
            int files = 0;
            for (const auto& e : fs::directory_iterator(folder))
                files += e.path().filename().string().rfind(page, 0) == 0 && e.path().extension() == ".htm";
            EXPECT_EQ(files, 1) << page;
        }
        EXPECT_NE(Read(folder / "ring3.htm").find("src=\"ring1.htm\""), std::string::npos) << Read(folder / "ring3.htm");
    }

    // The seven pictures of kNamesAlike lie in the folder, each its own
    // file with the bytes its server gave.
    static void SevenNamesSevenFiles(const fs::path& folder) {
        std::set<std::string> kept;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".png") kept.insert(Read(e.path()));
        // Each picture of the page is of a colour of its own.
        EXPECT_EQ(kept.size(), 7u) << "pictures of names alike saved over each other";
    }
    // The embedded drawing and pages are saved with their own files, and
    // the drawing names its picture in the folder.
    static void EmbeddedSavedWhole(const fs::path& main) {
        const fs::path folder = main.parent_path();
        const std::string page = Read(main);
        for (const char* file : {"drawing.svg", "inside.png", "object2.htm", "object2.png", "embedded.htm", "embedded.png"})
            EXPECT_TRUE(fs::is_regular_file(folder / file)) << file << " not saved";
        EXPECT_NE(page.find("src=\"drawing.svg\""), std::string::npos) << page;
        EXPECT_NE(page.find("src=\"embedded.htm\""), std::string::npos) << page;
        EXPECT_NE(Read(folder / "drawing.svg").find("href=\"inside.png\""), std::string::npos) << Read(folder / "drawing.svg");
    }

    std::unique_ptr<testhttp::Server> server;
};

class PageKinds : public DesktopStart, protected KindsCheck {
protected:
    void SetUp() override {
        DesktopStart::SetUp();
        static gui::QtLoop* loop = new gui::QtLoop;
        ui::SetCurrentLoop(loop);
        server = std::make_unique<testhttp::Server>();
        ServeKinds(*server);
        browserHoldsPictures_ = true;
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(Main());
        mainwin::StorePref("PrefText03", vb::Variant("True"));
        nav::gbDropHintShown = true;
        // The start's own look at the record it shows comes first, as for a
        // user who saves a page after the program has come up.
        ASSERT_TRUE(SettleUntil([] { return !mainwin::Form1a->Timer32.Enabled(); }, 30000));
    }
    void TearDown() override {
        if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
        if (auto* f = mainwin::Form1.IfLoaded()) f->Unload();
        SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        server.reset();
        ui::SetCurrentLoop(nullptr);
        DesktopStart::TearDown();
    }

    // Shows `path` of the server in a live window and gives Save Web Page
    // from the drop pad beside it; the saved main file, "" when no record
    // was made.
    fs::path Save(const std::string& path) {
        mainwin::Form1Form* main = mainwin::Form1.IfLoaded();
        if (!main) return {};
        const std::string address = server->Url(path);
        gsTxtAddress = address;
        if (!child::ShowNewChild("web")) return {};
        child::frmChildForm* browser = child::MDI(child::giMDI);
        if (!browser) return {};
        SettleUntil([&] { return !browser->WebBrowser1.LocationURL().empty(); }, 3000);
        if (browser->WebBrowser1.LocationURL().empty()) browser->WebBrowser1.Navigate(address);
        if (!SettleUntil([&] { return !browser->WebBrowser1.Busy() && browser->WebBrowser1.LocationURL() == address; },
                         20000))
            return {};
        // The agent the page was shown with.
        if (auto seen = server->Last(path)) pageAgent = seen->headers["user-agent"];
        // From here on the server hears the saver only.
        server->ResetCounts();
        const std::int32_t last = records::GetLastDBRecord();
        ChoosePopupItem("SaveWebPageWB");
        main->rtbDropPad.UserClick();
        SettleUntil([&] { return !IsImportBusy(); }, 60000);
        const std::int32_t docNum = records::GetLastDBRecord();
        if (docNum <= last) return {};
        const child::CurrentRecord rec = child::Rec();
        if (!rec.exists || rec.DocNum != docNum) return {};
        return fs::path(gsDataPath) / "Web" / std::to_string(docNum) / vb::CStr(rec.WebRoot);
    }

    std::string pageAgent;
};

class PageKindsHeadless : public ProgramStart, protected KindsCheck {
protected:
    void SetUp() override {
        ProgramStart::SetUp();
        savedcopy::EnsureApplication();
        server = std::make_unique<testhttp::Server>();
        ServeKinds(*server);
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(Main());
        RunFor(3000);
        nav::gbDropHintShown = true;
    }
    void TearDown() override {
        if (auto* f = mainwin::Form1.IfLoaded()) {
            if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
            f->Unload();
            RunFor(1000);
        }
        ForgetProblems();
        server.reset();
        ProgramStart::TearDown();
    }

    // The program's own browser shows `path`, as the address box opens it,
    // and Save Web Page saves it; the saved main file.
    fs::path Save(const std::string& path) {
        gsTxtAddress = server->Url(path);
        if (!child::ShowNewChild("frmaddress")) return {};
        RunFor(2000);
        server->ResetCounts();
        const savedcopy::SaveResult saved = savedcopy::SaveWebPage();
        RunFor(500);
        return saved.mainFile;
    }
};

// Parts that are missing (404), refused (403, a port nobody listens on) or
// empty are saved or made inert: the copy shows what its page showed, from
// its own folder, and goes back to the origin for nothing.
TEST_F(PageKinds, BrokenPartsLeaveTheCopyWholeAndInert) {
    const fs::path main = Save(kBroken.path);
    ASSERT_NO_FATAL_FAILURE(Judge(main, kBroken));
    LinksNameOnlyTheFolder(main);
    const savedcopy::View copy = savedcopy::Open(main.string(), savedcopy::DecodedImagesProbe(), 300);
    for (const char* alt : {"gone", "empty", "shut", "refused", "gone2x"})
        EXPECT_FALSE(copy.answer.toStringList().contains(alt)) << alt << " shows a picture the page did not";
}

// The saver asks for the page's files as the browser that showed the page
// asked for the page: a site that answers by agent gives the copy what the
// user saw. (Its pictures come from the browser itself; its scripts, which
// the browser keeps no copy of, the saver asks for.)
TEST_F(PageKinds, TheFetchesPresentThemselvesAsTheBrowserThatShowedThePage) {
    ASSERT_FALSE(Save(kBroken.path).empty());
    ASSERT_FALSE(pageAgent.empty());
    const auto script = server->Last("/kinds/empty.js");
    ASSERT_TRUE(script.has_value()) << "the saver did not ask for the page's script";
    EXPECT_EQ(script->headers.at("user-agent"), pageAgent);
    EXPECT_FALSE(server->Last("/kinds/ok.png").has_value()) << "the picture shown was asked for again";
}

// A relative base and an absolute one are followed when saved and put out
// of use in the copy, whose links still lead where the live page's led.
const Kind kRelativeBase{"/kinds/base/relative.htm", {"Relative base words"}, {"rel"}, {"bg"}, {}, {}};
const Kind kAbsoluteBase{"/kinds/base/absolute.htm", {"Absolute base words"}, {"abs", "up"}, {}, {}, {}};

// Where the copy's link with the id "inner" leads, as its browser resolves it.
std::string InnerLink(const fs::path& main) {
    return savedcopy::Open(main.string(), "({href: document.getElementById('inner').href})", 300)
        .answer.toMap()
        .value("href")
        .toString()
        .toStdString();
}

TEST_F(PageKinds, ARelativeBaseIsFollowedWhenSavedAndOutOfUseInTheCopy) {
    const fs::path main = Save(kRelativeBase.path);
    Judge(main, kRelativeBase);
    EXPECT_EQ(InnerLink(main), server->Url("/kinds/base/sub/inner.html"));
    // A place of the page stays one.
    EXPECT_NE(Read(main).find("href=\"#bg\""), std::string::npos);
}

TEST_F(PageKinds, AnAbsoluteBaseIsFollowedWhenSavedAndOutOfUseInTheCopy) {
    const fs::path main = Save(kAbsoluteBase.path);
    Judge(main, kAbsoluteBase);
    EXPECT_EQ(InnerLink(main), server->Url("/kinds/other/page.htm?a=1&b=2"));
}

// Every kind of framed document is saved with its own parts: a frame of the
// same site, sandboxed frames with and without scripts, a page held by an
// object, a document the page holds itself (srcdoc); and a frame set, whose
// frames' sheets give them their backgrounds.
TEST_F(PageKinds, FramesOfEveryKindAreSavedWithTheirParts) {
    const fs::path frames = Save(kFrames.path);
    Judge(frames, kFrames);
    EXPECT_EQ(Read(frames).find(server->Url("")), std::string::npos) << Read(frames);
}

TEST_F(PageKinds, FramesInACircleAreSavedOnceEach) { Judge(Save(kCircle.path), kCircle); }

// Words that name scripts, pictures, sheets, trackers and cookies, wherever
// they stand, and words in a set the page misnames: the copy reads as the
// live page did.
TEST_F(PageKinds, TheCopyShowsThePagesWordsAsTheLivePageDid) {
    WordsAsTheLivePage([this](const char* path) { return Save(path); }, true);
}

TEST_F(PageKinds, EmbeddedContentAsSitesWriteItIsSavedWhole) {
    SitesSavedWhole([this](const char* path) { return Save(path); });
}

TEST_F(PageKinds, NamesThatDifferOnlyInCaseOrNormalisationAreFilesOfTheirOwn) {
    const fs::path main = Save(kNamesAlike.path);
    Judge(main, kNamesAlike);
    SevenNamesSevenFiles(main.parent_path());
}

TEST_F(PageKinds, AnSvgByEmbedAndPagesByObjectAndEmbedAreSavedWhole) {
    const fs::path main = Save(kEmbedded.path);
    Judge(main, kEmbedded);
    EmbeddedSavedWhole(main);
}

TEST_F(PageKinds, AFrameSetIsSavedWithItsFramesAndTheirSheets) { Judge(Save(kFrameSet.path), kFrameSet); }

// Scripts kept in a copy build addresses of the page's server at run time
// (pictures, fetch, XMLHttpRequest, a beacon, a socket, document.write): the
// copy shows its text and the pictures the scripts drew, opened as a file
// and in the record's window, and none of those requests leaves.
TEST_F(PageKinds, ScriptsThatBuildAddressesShowWhatThePageShowedAndReachNothing) {
    const fs::path main = Save(kScriptsDrawn.path);
    Judge(main, kScriptsDrawn);
    const int served = server->TotalRequests();
    child::frmChildForm* record = child::MDI(child::FindChildByDocNum(records::GetLastDBRecord()));
    ASSERT_NE(record, nullptr);
    // Its words, and those its scripts wrote once they had run.
    EXPECT_TRUE(SettleUntil(
        [&] {
            const std::string text = PageText(record->WebBrowser1);
            return text.find("Script words") != std::string::npos &&
                   text.find("Loaded script words") != std::string::npos;
        },
        10000));
    EXPECT_EQ(inet::FileAddressToPath(record->WebBrowser1.LocationURL()), main.string());
    // The page's own timer asks once more 50 ms after its script ran: a
    // timer of the same delay set in the page now comes due after it.
    auto* engine = dynamic_cast<gui::DesktopBrowserEngine*>(&record->WebBrowser1.engine());
    ASSERT_NE(engine, nullptr);
    savedcopy::Run(*engine->page(),
                   "window.__afterPageTimer = false;"
                   " setTimeout(function () { window.__afterPageTimer = true; }, 50); 0");
    EXPECT_TRUE(SettleUntil(
        [&] { return savedcopy::Run(*engine->page(), "window.__afterPageTimer === true", 2000).toBool(); }, 10000));
    EXPECT_EQ(server->TotalRequests(), served);
}

TEST_F(PageKinds, FilesAScriptLoadsFromTheSitesRootAreFoundBesideTheCopy) {
    Judge(Save(kRooted.path), kRooted);
}

// Pages in Big5 (declared by meta charset), Shift_JIS (by http-equiv) and
// windows-1252 (by the server alone): the copy shows their text, the
// record keeps it, and the pictures named with letters beyond ASCII were
// asked for as a browser asks (the path in UTF-8, the query in the page's
// own set).
// Each set from a start of its own, on the desktop and by the headless
// reader.
template <class Saver>
class CharacterSetsOf : public Saver {
protected:
    void SavesKindWithQuery(std::size_t i) {
        const char* queries[] = {"w=%B9%CF", "w=%8AG", "w=%E9"};
        static_assert(std::size(queries) == std::size(kCharsets));
        this->Judge(this->Save(kCharsets[i].path), kCharsets[i]);
        this->QuerySentAs(queries[i]);
        EXPECT_NE(vb::ToText(records::Rst()->Value("Text1")).find(kCharsets[i].texts[0]), std::string::npos)
            << vb::ToText(records::Rst()->Value("Text1"));
    }
};

class CharacterSets : public CharacterSetsOf<PageKinds> {};

TEST_F(CharacterSets, Big5DeclaredByMetaCharsetKeepsTheTextAndSendsReferencesAsABrowserDoes) { SavesKindWithQuery(0); }
TEST_F(CharacterSets, ShiftJisDeclaredByHttpEquivKeepsTheTextAndSendsReferencesAsABrowserDoes) { SavesKindWithQuery(1); }
TEST_F(CharacterSets, Windows1252FromTheServerAloneKeepsTheTextAndSendsReferencesAsABrowserDoes) { SavesKindWithQuery(2); }

// Odd file names, one picture spelled several ways, and style sheets of
// every syntax: each picture saved once under a safe name, every background
// and the web font shown, nothing a comment or a sheet given as a data:
// address names fetched.
TEST_F(PageKinds, FileNamesAreSafeAndEachPictureSavedOnce) {
    const fs::path names = Save(kNames.path);
    Judge(names, kNames);
    NamesAreSafeAndSingle(names.parent_path());
}

TEST_F(PageKinds, StyleSheetsOfEverySyntaxShowEveryBackgroundAndTheFont) { Judge(Save(kSheets.path), kSheets); }

// Every form of @import is followed, each sheet asked for once, and only
// the rules of the page's style are rewritten: its text keeps its words.
void ImportsSavedWhole(KindsCheck& check, testhttp::Server& server, const fs::path& main) {
    check.JudgeKind(main, kImports);
    const std::string page = Read(main);
    for (const char* kept : {"write an @import rule;", "@import url(\"theme.css\");", "@import \"rule\";",
                             "\"@import url('print.css');\"", "/* @import url(forms/never.css); */"})
        EXPECT_NE(page.find(kept), std::string::npos) << kept << " was rewritten:\n" << page;
    for (const char* sheet : {"u1", "u2", "s1", "s2", "l1", "m1", "up", "sup"}) {
        const std::string path = std::string("/kinds/css/forms/") + sheet + ".css";
        EXPECT_EQ(server.Requests(path), 1) << path;
        // Even the sheet this engine does not apply is kept for a browser
        // that does.
        EXPECT_TRUE(fs::is_regular_file(main.parent_path() / (std::string(sheet) + ".css"))) << sheet;
    }
}

TEST_F(PageKinds, ImportsOfEveryFormAreFollowedAndThePagesTextKept) {
    ImportsSavedWhole(*this, *server, Save(kImports.path));
}

TEST_F(PageKinds, LinksNamedAsFilesAreNeitherFetchedNorRewritten) {
    const fs::path main = Save(kLinks.path);
    Judge(main, kLinks);
    LeadsWhereTheLivePageLed(main);
}

// The same kinds saved by the headless reader, each from a start of its own.
TEST_F(PageKindsHeadless, ImportsOfEveryForm) { ImportsSavedWhole(*this, *server, Save(kImports.path)); }

TEST_F(PageKindsHeadless, BrokenParts) {
    const fs::path broken = Save(kBroken.path);
    Judge(broken, kBroken);
    LinksNameOnlyTheFolder(broken);
}

class CharacterSetsHeadless : public CharacterSetsOf<PageKindsHeadless> {};

TEST_F(CharacterSetsHeadless, Big5DeclaredByMetaCharset) { SavesKindWithQuery(0); }
TEST_F(CharacterSetsHeadless, ShiftJisDeclaredByHttpEquiv) { SavesKindWithQuery(1); }
TEST_F(CharacterSetsHeadless, Windows1252FromTheServerAlone) { SavesKindWithQuery(2); }

TEST_F(PageKindsHeadless, FileNamesStyleSheetsAndScripts) {
    const fs::path names = Save(kNames.path);
    Judge(names, kNames);
    NamesAreSafeAndSingle(names.parent_path());
    Judge(Save(kSheets.path), kSheets);
    Judge(Save(kScripts.path), kScripts);
}

TEST_F(PageKindsHeadless, BasesRelativeAndAbsolute) {
    const fs::path relative = Save(kRelativeBase.path);
    Judge(relative, kRelativeBase);
    EXPECT_EQ(InnerLink(relative), server->Url("/kinds/base/sub/inner.html"));
    const fs::path absolute = Save(kAbsoluteBase.path);
    Judge(absolute, kAbsoluteBase);
    EXPECT_EQ(InnerLink(absolute), server->Url("/kinds/other/page.htm?a=1&b=2"));
}

TEST_F(PageKindsHeadless, FramesOfEveryKind) { Judge(Save(kFrames.path), kFrames); }

TEST_F(PageKindsHeadless, AFrameSet) { Judge(Save(kFrameSet.path), kFrameSet); }

TEST_F(PageKindsHeadless, FramesInACircle) { Judge(Save(kCircle.path), kCircle); }

// The headless saver titles its records by their numbers.
TEST_F(PageKindsHeadless, TheCopyShowsThePagesWordsAsTheLivePageDid) {
    WordsAsTheLivePage([this](const char* path) { return Save(path); }, false);
}

TEST_F(PageKindsHeadless, EmbeddedContentAsSitesWriteIt) {
    SitesSavedWhole([this](const char* path) { return Save(path); });
}

TEST_F(PageKindsHeadless, NamesThatDifferOnlyInCaseOrNormalisation) {
    const fs::path main = Save(kNamesAlike.path);
    Judge(main, kNamesAlike);
    SevenNamesSevenFiles(main.parent_path());
}

TEST_F(PageKindsHeadless, AnSvgByEmbedAndPagesByObjectAndEmbed) {
    const fs::path main = Save(kEmbedded.path);
    Judge(main, kEmbedded);
    EmbeddedSavedWhole(main);
}

TEST_F(PageKindsHeadless, LinksNamedAsFiles) {
    const fs::path main = Save(kLinks.path);
    Judge(main, kLinks);
    LeadsWhereTheLivePageLed(main);
}

TEST_F(PageKindsHeadless, FilesAScriptLoadsFromTheSitesRootAreFoundBesideTheCopy) {
    Judge(Save(kRooted.path), kRooted);
}

}  // namespace
}  // namespace programtest
