// What the user does inside a shown page, on the desktop from the program's
// own start: a double-clicked word becomes the record's keyword, a right
// click on a selection shows the program's own menu, Ctrl+K backs up and F5
// refreshes once each, and a link of a saved copy opens its live page in the
// online browser while the saved copy asks the network for nothing; keys
// that reach the page while a header field or the favourites tree is the
// control typed into act on that field or tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "favorites/newnode.h"
#include "gui/view.h"
#include "mainwin/find_dialog.h"
#include "mainwin/flags.h"
#include "mainwin/form1a.h"
#include "gui/webengine/desktop_browser_engine.h"
#include "main_window_start.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "support/http/test_server.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

class PageEvents : public MainWindowStart {
protected:
    static gui::DesktopBrowserEngine* Engine(child::frmChildForm& c) {
        return dynamic_cast<gui::DesktopBrowserEngine*>(&c.WebBrowser1.engine());
    }
    // The widget of the page that takes the mouse and the keys.
    static QWidget* PageWidget(child::frmChildForm& c) {
        QWidget* view = W(c.WebBrowser1);
        if (!view) return nullptr;
        return view->focusProxy() ? view->focusProxy() : view;
    }
    // Where a word of the page (or of its first inline frame) shows, in the
    // page widget's pixels.
    QPoint WordAt(child::frmChildForm& c, const QString& word, bool inFrame = false) {
        auto at = std::make_shared<QPoint>(-1, -1);
        auto done = std::make_shared<bool>(false);
        Engine(c)->page()->runJavaScript(
            "(function (w, inFrame) { var d = document, ox = 0, oy = 0;"
            "  if (inFrame) { var f = document.querySelector('iframe'); if (!f || !f.contentDocument) return [-1, -1];"
            "    d = f.contentDocument; var o = f.getBoundingClientRect(); ox = o.left + f.clientLeft; oy = o.top + f.clientTop; }"
            "  var walk = d.createTreeWalker(d.body, NodeFilter.SHOW_TEXT), n;"
            "  while ((n = walk.nextNode())) { var i = n.data.indexOf(w); if (i < 0) continue;"
            "    var r = d.createRange(); r.setStart(n, i); r.setEnd(n, i + w.length);"
            "    var b = r.getBoundingClientRect(); return [Math.round(ox + b.left + b.width / 2), Math.round(oy + b.top + b.height / 2)]; }"
            "  return [-1, -1]; })('" + word + "', " + (inFrame ? "true" : "false") + ")",
            [at, done](const QVariant& v) {
                const QVariantList l = v.toList();
                if (l.size() == 2) *at = QPoint(l[0].toInt(), l[1].toInt());
                *done = true;
            });
        SettleUntil([&] { return *done; }, 5000);
        return *at;
    }
    // A double-click as the user makes it: two clicks close together. The
    // test library spaces its clicks apart so that they never make one.
    void DoubleClick(QWidget* page, QPoint at) {
        QTest::mouseMove(page, at);
        SettleStep();
        QTest::lastMouseTimestamp += 1000;
        const ulong t = static_cast<ulong>(QTest::lastMouseTimestamp);
        const QPointF global = page->mapToGlobal(QPointF(at));
        auto send = [&](QEvent::Type type, ulong when, Qt::MouseButtons held) {
            QMouseEvent ev(type, QPointF(at), global, Qt::LeftButton, held, Qt::NoModifier);
            ev.setTimestamp(when);
            QApplication::sendEvent(page, &ev);
        };
        send(QEvent::MouseButtonPress, t, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, t + 10, Qt::NoButton);
        send(QEvent::MouseButtonPress, t + 20, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, t + 30, Qt::NoButton);
        QTest::lastMouseTimestamp += 1000;
    }
    // The tutorial's page shown and the start's own focus moves over; null
    // when it did not show.
    child::frmChildForm* TutorialShown() {
        child::frmChildForm* c = child::MDI(child::giMDI);
        if (!c || !SettleUntil([&] { return PageText(c->WebBrowser1).find("collection") != std::string::npos; }, 10000) ||
            !SettleUntil([] { return !gfStartup && !mainwin::Form1a->Timer32.Enabled(); }, 15000))
            return nullptr;
        return c;
    }
    // The guards the program arms on a key that reaches it from the page
    // have run out: the one against the key's repeat and the one after a
    // Ctrl key. A key arriving before then is taken for a repeat and lost.
    static bool KeyGuardsOut() {
        const mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded();
        return !gbDocKeyBusy && (!a || (!a->Timer10.Running() && !a->Timer36.Running()));
    }
    // A key sent to the page, once the program has taken it (it arms its
    // guards) and they have run out again; whether it was taken.
    bool PageKey(QWidget* page, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        EXPECT_TRUE(SettleUntil(KeyGuardsOut, 3000)) << "the last key's guards stay";
        QTest::keyClick(page, key, mods);
        const bool taken = SettleUntil([] { return gbDocKeyBusy; }, 5000);
        EXPECT_TRUE(SettleUntil(KeyGuardsOut, 3000)) << "the key's guards stay";
        return taken;
    }
    // The pointer moved over a link of the page, once the status bar names
    // the link (`shows`): a click reads the link from there.
    // The engine tells of the link under the pointer as the pointer moves:
    // a hand resting on the link moves it by a pixel now and then.
    void PointAt(QWidget* page, QPoint at, const std::string& shows) {
        QTest::mouseMove(page, at);
        EXPECT_TRUE(SettleUntil([&] { return !child::gfDontRunMouseDown; }, 3000)) << "the last mouse-down's guard stays";
        mainwin::Form1Form& f = Form();
        int steps = 0;
        EXPECT_TRUE(SettleUntil(
            [&] {
                if (++steps % 10 == 0) QTest::mouseMove(page, at + QPoint(steps / 10 % 2, 0));
                return f.StatusBar1.Panels(vb::Variant(1)).Text().find(shows) != std::string::npos;
            },
            5000))
            << f.StatusBar1.Panels(vb::Variant(1)).Text() << " names no " << shows;
    }
    // Ctrl+K sent to the page makes one backup of the database.
    void BacksUpOnce(QWidget* page) {
        const fs::path backup = DataFolder() / "Backup" / "eNotra.mdb";
        fs::remove(backup);
        ASSERT_TRUE(SettleUntil(KeyGuardsOut, 3000));
        AnswerMsgBox(ui::vbOK, "The database was backed up to:");
        QTest::keyClick(page, Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(SettleUntil([&] { return fs::exists(backup); }, 5000));
        // A second run would come from the same key taken twice, which its
        // guards are there to stop: once they have run out, no other copy
        // of the key is on its way.
        ASSERT_TRUE(SettleUntil(KeyGuardsOut, 3000));
        fs::remove(backup);
        SettleStep();
        EXPECT_FALSE(fs::exists(backup)) << "the backup ran twice";
    }
    // What a script run in the page gives back, as text.
    std::string Script(child::frmChildForm& c, const QString& script) {
        auto out = std::make_shared<QString>();
        auto done = std::make_shared<bool>(false);
        Engine(c)->page()->runJavaScript(script, [out, done](const QVariant& v) {
            *out = v.toString();
            *done = true;
        });
        SettleUntil([&] { return *done; }, 5000);
        return out->toStdString();
    }
    // The user's selection of a word of the page.
    std::string SelectWord(child::frmChildForm& c, const QString& word) {
        return Script(c, "(function (w) { var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
                         "  while ((n = walk.nextNode())) { var i = n.data.indexOf(w); if (i < 0) continue;"
                         "    var r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + w.length);"
                         "    var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); return s.toString(); }"
                         "  return ''; })('" + word + "')");
    }
    std::vector<std::string> Keys(mainwin::Form1Form& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.lstKeys.ListCount(); ++i) out.push_back(f.lstKeys.List(i));
        return out;
    }
};

TEST_F(PageEvents, ADoubleClickedWordBecomesAKeywordAndTheMenuOverItIsTheProgramsOwn) {
    mainwin::Form1Form& f = StartProgram(true);
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("collection") != std::string::npos; }, 10000));
    QWidget* page = PageWidget(*c);
    ASSERT_NE(page, nullptr);
    ui::Clipboard().Clear();
    ui::Clipboard().SetText("the user's own words");
    // A key in the page finds the user's text on the clipboard: Paste is on.
    auto pasteOn = [&] { return f.Toolbar1.Buttons(vb::Variant(9)).Enabled(); };
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    QTest::keyClick(page, Qt::Key_Right);
    ASSERT_TRUE(SettleUntil(pasteOn, 5000));

    const QPoint word = WordAt(*c, "collection");
    ASSERT_GE(word.x(), 0);
    DoubleClick(page, word);
    ASSERT_TRUE(SettleUntil([&] { return Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 1 AND KeyWord = 'collection'") == 1; },
                            5000));
    // The header's list shows it; the clipboard is the user's still.
    std::vector<std::string> keys = Keys(f);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "collection"), keys.end());
    EXPECT_EQ(ui::Clipboard().GetText(), "the user's own words");
    // The clipboard still holds the user's text: Paste stays on offer.
    EXPECT_TRUE(pasteOn());

    // A right click on another selected word: the program's menu, and not
    // the browser's own; its Add to Keywords leaves Paste on too.
    // past the double-click's guard on the page's mouse-downs
    ASSERT_TRUE(SettleUntil([] { return !mainwin::Form1a->Timer17.Enabled(); }, 10000));
    Engine(*c)->page()->runJavaScript(
        "(function () { var walk = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT), n;"
        "  while ((n = walk.nextNode())) { var i = n.data.indexOf('numbered'); if (i < 0) continue;"
        "    var r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + 8);"
        "    var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); return; } })()");
    const QPoint other = WordAt(*c, "numbered");
    ASSERT_GE(other.x(), 0);
    ChoosePopupItem("mnuAddToKeywords");
    int browserMenus = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            ++browserMenus;
            menu->close();
        }
    });
    watch.start(50);
    auto programMenus = [] {
        int n = 0;
        for (const auto& r : ui::DefaultHeadlessServices().Records())
            if (r.kind == "PopupMenu" && r.prompt == "mnuBrowser") ++n;
        return n;
    };
    // The engine asks the view for its own menu as the right click lands;
    // whether it shows is decided once that request and the page's answer
    // to the program's hooks are both in, in either order.
    QWebEngineView* view = QWebEngineView::forPage(Engine(*c)->page());
    ASSERT_NE(view, nullptr);
    int menuRequests = 0;
    QObject::connect(view, &QWidget::customContextMenuRequested, [&] { ++menuRequests; });
    QTest::mouseClick(page, Qt::RightButton, {}, other);
    EXPECT_TRUE(SettleUntil([&] { return programMenus() > 0; }, 5000));
    EXPECT_TRUE(SettleUntil([&] { return menuRequests > 0 || browserMenus > 0; }, 5000)) << "the engine asked for no menu";
    SettleStep();
    if (QApplication::activePopupWidget()) ++browserMenus;
    watch.stop();
    EXPECT_EQ(browserMenus, 0);
    EXPECT_EQ(programMenus(), 1);
    EXPECT_TRUE(SettleUntil([&] { return Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 1 AND KeyWord = 'numbered'") == 1; },
                            5000));
    EXPECT_TRUE(pasteOn());
    std::vector<std::string> items;
    for (ui::Menu* m : c->Item("mnuBrowser")->Items()) items.push_back(m->Caption());
    EXPECT_EQ(items, (std::vector<std::string>{"Add to &Keywords", "-", "&Yellow Highlight", "&Blue Highlight",
                                                "&Remove Highlight", "-", "&Copy", "-", "C&ancel\tEsc"}));

    // Ctrl+K in the page backs the database up, once.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    BacksUpOnce(page);

    // Ctrl+Y in the page: the record's stored text and the session's rich
    // text stay, since no word processor of the record is shown.
    const std::string storedText = Stored("Text1", 1);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    ASSERT_TRUE(PageKey(page, Qt::Key_Y, Qt::ControlModifier));
    EXPECT_FALSE(records::gfNoRichText);
    EXPECT_EQ(Stored("Text1", 1), storedText);

    // A Ctrl key in the page while the address box is still the field last
    // named (the user came from it) runs its command once: one refusal to
    // delete the tutorial's record.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    ASSERT_TRUE(SettleUntil(KeyGuardsOut, 3000));
    gsLastFocus = "txtAddress";
    AnswerMsgBox(ui::vbOK, "This record is a help file");
    QTest::keyClick(page, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(SettleUntil([&] { return Shown("and cannot be deleted."); }, 5000));
    // A second refusal would come from the key taken twice, which its
    // guards stop while they run.
    EXPECT_TRUE(SettleUntil(KeyGuardsOut, 3000));
    const auto refusals = Boxes();
    EXPECT_EQ(std::count_if(refusals.begin(), refusals.end(),
                            [](const auto& b) { return b.prompt.find("and cannot be deleted.") != std::string::npos; }),
              1);

    // F5 in the page: one refresh.
    int loads = 0, starts = 0;
    QObject::connect(Engine(*c)->page(), &QWebEnginePage::loadFinished, [&](bool) { ++loads; });
    QObject::connect(Engine(*c)->page(), &QWebEnginePage::loadStarted, [&] { ++starts; });
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    ASSERT_TRUE(SettleUntil(KeyGuardsOut, 3000));
    loads = starts = 0;
    QTest::keyClick(page, Qt::Key_F5);
    SettleUntil([&] { return loads > 0; }, 5000);
    // A second refresh would be the key taken twice, which starts its load
    // before the key's guards have run out.
    EXPECT_TRUE(SettleUntil(KeyGuardsOut, 3000));
    SettleStep();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(loads, 1);
    Exit(true);
}

// The record header beside a shown page: a field that takes the focus tells
// in the status bar that browser keys may not work there, and the hint goes
// when the field is left; the keyword box takes the keyboard from the page's
// own selection; a word selected in the page becomes a keyword from the
// page's menu, the user's clipboard untouched.
TEST_F(PageEvents, TheHeaderBesideAPageHintsAtBrowserKeysAndTakesThePagesWords) {
    mainwin::Form1Form& f = StartProgram(true);
    child::frmChildForm* c = TutorialShown();
    ASSERT_NE(c, nullptr);
    const std::string hint =
        "Browser keys (backspace, left/right arrows, Ctrl+C, space, etc.)  MAY not work in this field. "
        "To fix this, click the browser and click this field again.";
    ASSERT_EQ(hint.size(), 152u);
    // What the status bar's first panel shows on the desktop.
    auto shown = [&f] {
        QWidget* bar = W(f.StatusBar1);
        const QList<QLabel*> labels = bar ? bar->findChildren<QLabel*>() : QList<QLabel*>();
        return labels.isEmpty() ? std::string() : labels.front()->text().toStdString();
    };
    Click(f.txtURL);
    EXPECT_TRUE(SettleUntil([&] { return shown() == hint; }, 3000)) << shown();
    EXPECT_NE(f.StatusBar1.Panels(vb::Variant(1)).Picture(), nullptr) << "the yellow light beside it";
    Click(f.lstKeys);
    EXPECT_TRUE(SettleUntil([&] { return shown().empty(); }, 3000)) << "left, the hint goes: " << shown();

    // A word selected in the page; the keyword box, clicked, has the keys.
    ASSERT_EQ(SelectWord(*c, "collection"), "collection");
    Click(f.txtAddKey);
    EXPECT_TRUE(SettleUntil([&] { return Script(*c, "window.getSelection().toString()").empty(); }, 3000))
        << "the page's selection would take the keys";
    EXPECT_TRUE(SettleUntil([&] { return shown() == hint; }, 3000)) << shown();

    // Add to Keywords of the page's menu takes the selected words.
    ui::Clipboard().Clear();
    ui::Clipboard().SetText("the user's own words");
    ASSERT_EQ(SelectWord(*c, "collection"), "collection");
    c->RunItem("mnuAddToKeywords");
    EXPECT_TRUE(SettleUntil([&] { return Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 1 AND KeyWord = 'collection'") == 1; },
                            5000));
    std::vector<std::string> keys = Keys(f);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "collection"), keys.end());
    EXPECT_EQ(ui::Clipboard().GetText(), "the user's own words");
    // Nothing selected: the user is told, and nothing is added.
    Script(*c, "window.getSelection().removeAllRanges(); ''");
    AnswerMsgBox(ui::vbOK, "You didn't select a word ");
    const long rows = Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 1");
    c->RunItem("mnuAddToKeywords");
    EXPECT_TRUE(SettleUntil(
        [&] { return !Boxes().empty() && Boxes().back().prompt.find("You didn't select a word") != std::string::npos; },
        5000));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 1"), rows);
    EXPECT_NE(Boxes().back().prompt.find("You didn't select a word"), std::string::npos);
    Exit(true);
}

TEST_F(PageEvents, ALinkOfASavedCopyOpensItsLivePageInTheOnlineBrowser) {
    StartProgram(true);
    Exit(true);
    testhttp::Server server{DataFolder()};
    server.Page("/news/page2.htm", "<html><body><p>The live second page</p></body></html>");
    const fs::path folder = DataFolder() / "Web" / "2";
    fs::create_directories(folder);
    std::ofstream(folder / "index.htm") << "<html><body><p>The saved news</p>"
                                        << "<p><a id=next href=\"page2.htm\">Read the second page</a></p></body></html>";
    Sql("INSERT INTO Imports (DocNum, Title, WebRoot, LastMsgNum, SectionName) VALUES (2, 'News', 'index.htm', 0, '" +
        server.Url("/news/index.htm") + "')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");

    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    child::frmChildForm* saved = child::MDI(child::giMDI);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(saved->WebBrowser1).find("The saved news") != std::string::npos; },
                            10000));
    QWidget* page = PageWidget(*saved);
    const QPoint link = WordAt(*saved, "second");
    ASSERT_GE(link.x(), 0);
    PointAt(page, link, "page2.htm");
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");  // the online browser's first hint
    QTest::mouseClick(page, Qt::LeftButton, {}, link);

    // The online browser opens the live page; the saved copy stays.
    child::frmChildForm* online = nullptr;
    ASSERT_TRUE(SettleUntil(
        [&] {
            for (int i = 1; i <= child::UBoundMDI(); ++i)
                if (child::MDI(i) && child::MDI(i) != saved && child::fState(i).Icon == "online") online = child::MDI(i);
            return online && PageText(online->WebBrowser1).find("The live second page") != std::string::npos;
        },
        15000));
    EXPECT_EQ(server.Requests("/news/page2.htm"), 1);
    EXPECT_EQ(server.Requests("/news/index.htm"), 0);  // the saved copy asked its site for nothing
    EXPECT_NE(PageText(saved->WebBrowser1).find("The saved news"), std::string::npos);
    Exit(true);
}

// A saved page's link to a page that was not saved with it, in a record
// that holds linked pages (a Save Web Page and Links), opens the live page,
// as the status bar names it, instead of a file that is not there.
TEST_F(PageEvents, ALinkToAPageNotSavedWithTheRecordOpensItsLivePage) {
    StartProgram(true);
    Exit(true);
    testhttp::Server server{DataFolder()};
    server.Page("/site/second.html", "<html><body><p>The live unsaved page</p></body></html>");
    const fs::path folder = DataFolder() / "Web" / "2";
    fs::create_directories(folder);
    std::ofstream(folder / "index.html") << "<html><body><p>The saved start</p>"
                                         << "<p><a href=\"second.html\">Go to second</a></p></body></html>";
    std::ofstream(folder / "kept.html") << "<html><body><p>A linked page saved with it</p></body></html>";
    Sql("INSERT INTO Imports (DocNum, Title, WebRoot, LastMsgNum, SectionName) VALUES (2, 'Start', 'index.html', 1, '" +
        server.Url("/site/index.html") + "')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");

    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    child::frmChildForm* saved = child::MDI(child::giMDI);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(saved->WebBrowser1).find("The saved start") != std::string::npos; },
                            10000));
    QWidget* page = PageWidget(*saved);
    const QPoint link = WordAt(*saved, "second");
    ASSERT_GE(link.x(), 0);
    QTest::mouseMove(page, link);
    auto panel = [&f] { return f.StatusBar1.Panels(vb::Variant(1)).Text(); };
    EXPECT_TRUE(SettleUntil([&] { return panel() == server.Url("/site/second.html"); }, 5000)) << panel();
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");
    QTest::mouseClick(page, Qt::LeftButton, {}, link);
    child::frmChildForm* online = nullptr;
    EXPECT_TRUE(SettleUntil(
        [&] {
            for (int i = 1; i <= child::UBoundMDI(); ++i)
                if (child::MDI(i) && child::MDI(i) != saved && child::fState(i).Icon == "online") online = child::MDI(i);
            return online && PageText(online->WebBrowser1).find("The live unsaved page") != std::string::npos;
        },
        15000));
    EXPECT_EQ(server.Requests("/site/second.html"), 1);
    EXPECT_NE(PageText(saved->WebBrowser1).find("The saved start"), std::string::npos);
    Exit(true);
}

// Clicks on a page's links as the user makes them: a right click follows no
// link; a script link holds the browsers' navigation back for a moment
// only; a second link with the same title opens once the guard against a
// double click on one link has run out.
TEST_F(PageEvents, ClicksOnLinksFollowTheLeftButtonAndTheirGuardsRunOut) {
    StartProgram(true);
    Exit(true);
    testhttp::Server server{DataFolder()};
    for (const char* p : {"/live/three.htm", "/live/four.htm", "/live/five.htm"})
        server.Page(p, std::string("<html><body><p>Live page ") + p + "</p></body></html>");
    const fs::path folder = DataFolder() / "Web" / "2";
    fs::create_directories(folder);
    std::ofstream(folder / "index.htm")
        << "<html><body><p>The saved links</p>"
        << "<p><a title=\"Live\" href=\"" << server.Url("/live/three.htm") << "\">Open three</a></p>"
        << "<p><a title=\"Live\" href=\"" << server.Url("/live/four.htm") << "\">Open four</a></p>"
        << "<p><a title=\"Other\" href=\"" << server.Url("/live/five.htm") << "\">Open five</a></p>"
        << "<p><a href=\"javascript:go('a.htm')\">Run script</a></p>"
        << "<script>function go(x) {}</script></body></html>";
    Sql("INSERT INTO Imports (DocNum, Title, WebRoot, LastMsgNum, SectionName) VALUES (2, 'Links', 'index.htm', 0, '" +
        server.Url("/live/index.htm") + "')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    child::frmChildForm* saved = child::MDI(child::giMDI);
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(saved->WebBrowser1).find("The saved links") != std::string::npos; },
                            10000));
    QWidget* page = PageWidget(*saved);
    // The pointer rests on a link once the status bar names it.
    auto point = [&](const char* word, const std::string& shows) {
        const QPoint at = WordAt(*saved, word);
        PointAt(page, at, shows);
        return at;
    };

    // The right button on a link: the browser's own menu, and nothing
    // opens; the user closes the menu, which meanwhile has the pointer.
    const QPoint five = point("five", server.Url("/live/five.htm"));
    QTest::mouseClick(page, Qt::RightButton, {}, five);
    ASSERT_TRUE(SettleUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) << "no menu";
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(SettleUntil([] { return QApplication::activePopupWidget() == nullptr; }, 3000));

    // A script link: held back, and let go again.
    const QPoint script = point("script", "javascript:go");
    QTest::mouseClick(page, Qt::LeftButton, {}, script);
    EXPECT_TRUE(SettleUntil([] { return nav::gbLinkClickNav; }, 3000));
    EXPECT_TRUE(SettleUntil([] { return !nav::gbLinkClickNav; }, 4000)) << "navigation stays held back";

    // Two links with one title: the first opens, the second once the guard
    // has run out.
    const QPoint three = point("three", server.Url("/live/three.htm"));
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");  // the online browser's first hint
    QTest::mouseClick(page, Qt::LeftButton, {}, three);
    ASSERT_TRUE(SettleUntil([&] { return server.Requests("/live/three.htm") == 1; }, 15000));
    // Once the guards have run out: the one for the new window (its timer)
    // and the one against a second click on the same title, which counts
    // four seconds from the program's handling of the click.
    ASSERT_TRUE(SettleUntil(
        [&] { return !gbDocLinkHandled && vb::Timer() - saved->mdLastLinkTime >= 4.0; }, 10000));
    // The user comes back to the saved copy's window and clicks the other.
    // The page tells the program of a click once the engine has handled it,
    // and each mouse-down the program takes holds the next ones off for two
    // seconds: the link's click comes after that guard has risen and gone.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    ASSERT_TRUE(SettleUntil([] { return mainwin::Form1a->Timer14.Running(); }, 5000)) << "the click was not taken";
    const QPoint four = point("four", server.Url("/live/four.htm"));
    QTest::mouseClick(page, Qt::LeftButton, {}, four);
    EXPECT_TRUE(SettleUntil([&] { return server.Requests("/live/four.htm") == 1; }, 15000));
    EXPECT_EQ(server.Requests("/live/five.htm"), 0);
    Exit(true);
}

// The pointer over a saved copy's link: the status bar names the saved file
// when it is on the disk, else the live address the link stands for, also
// for a link that leads into another record's folder.
TEST_F(PageEvents, TheStatusBarShowsALinksSavedFileOrItsLiveAddress) {
    StartProgram(true);
    Exit(true);
    const fs::path folder = DataFolder() / "Web" / "2";
    fs::create_directories(folder);
    std::ofstream(folder / "saved.htm") << "<html><body><p>Saved too</p></body></html>";
    std::ofstream(folder / "index.htm") << "<html><body><p>The saved news</p>"
                                        << "<p><a href=\"saved.htm\">Kept</a></p>"
                                        << "<p><a href=\"page2.htm\">Unkept</a></p>"
                                        << "<p><a href=\"../7/other.htm\">Beside</a></p></body></html>";
    Sql("INSERT INTO Imports (DocNum, Title, WebRoot, LastMsgNum, SectionName) VALUES (2, 'News', 'index.htm', 0, "
        "'http://news.example/daily/index.htm')");
    Sql("UPDATE UserSelections SET LastCurrentRec = 2");

    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return PageText(c->WebBrowser1).find("Beside") != std::string::npos; }, 10000));
    auto panel = [&f] { return f.StatusBar1.Panels(vb::Variant(1)).Text(); };
    const struct {
        QString word;
        std::string shown;
    } links[] = {{"Kept", (folder / "saved.htm").string()},
                 {"Unkept", "http://news.example/daily/page2.htm"},
                 {"Beside", "http://news.example/7/other.htm"}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.shown);
        const QPoint at = WordAt(*c, l.word);
        ASSERT_GE(at.x(), 0);
        QTest::mouseMove(PageWidget(*c), at);
        EXPECT_TRUE(SettleUntil([&] { return panel() == l.shown; }, 5000)) << panel();
    }
    Exit(true);
}

TEST_F(PageEvents, ADoubleClickedWordInAFrameOfTheSavedPageBecomesAKeyword) {
    StartProgram(true);
    Exit(true);
    AddSavedPageRecord(2,
                       {{"index.htm", "<html><body><p>The saved port</p>"
                                      "<iframe src=\"inner.htm\" width=400 height=120></iframe></body></html>"},
                        {"inner.htm", "<html><body><p>Ships in the harbour tonight</p></body></html>"}},
                       "Title = 'Port', LastMsgNum = 0", true);

    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_EQ(f.txtRecNum.Text(), "2");
    child::frmChildForm* c = child::MDI(child::giMDI);
    ASSERT_NE(c, nullptr);
    QPoint word(-1, -1);
    ASSERT_TRUE(SettleUntil(
        [&] {
            word = WordAt(*c, "harbour", true);
            return word.x() >= 0;
        },
        10000));
    DoubleClick(PageWidget(*c), word);
    ASSERT_TRUE(SettleUntil([&] { return Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 2 AND KeyWord = 'harbour'") == 1; },
                            5000));
    std::vector<std::string> keys = Keys(f);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "harbour"), keys.end());
    Exit(true);
}

// The page holds the keyboard while the user's field is a header box: the
// keys go down in the page (sent to its widget, as the system gives them
// to the page that has them) and the box shows their edit.
TEST_F(PageEvents, KeysThatArriveInThePageEditTheHeaderBoxBeingTypedInto) {
    mainwin::Form1Form& f = StartProgram(true);
    child::frmChildForm* c = TutorialShown();
    ASSERT_NE(c, nullptr);
    QWidget* page = PageWidget(*c);
    // The notes box (the tutorial's title is fixed), with words of the user's.
    auto* notes = qobject_cast<QLineEdit*>(W(f.txtSource));
    ASSERT_TRUE(page && notes);
    Click(notes, QPoint(notes->width() - 4, notes->height() / 2));
    QTest::keyClick(notes, Qt::Key_End);
    KeyIn(notes, " tide");
    SettleStep();
    const QString before = notes->text();
    ASSERT_TRUE(before.endsWith(" tide")) << before.toStdString();
    ASSERT_EQ(ui::FocusedControl(), &f.txtSource) << (ui::FocusedControl() ? ui::FocusedControl()->Name() : "none");

    ASSERT_TRUE(PageKey(page, Qt::Key_Backspace));
    ASSERT_TRUE(SettleUntil([&] { return notes->text() == before.left(before.size() - 1); }, 5000))
        << notes->text().toStdString();
    ASSERT_TRUE(PageKey(page, Qt::Key_Left));
    ASSERT_EQ(notes->cursorPosition(), notes->text().size() - 1);
    QTest::keyClick(page, Qt::Key_Space);
    const QString spaced = before.left(before.size() - 2) + " " + before.mid(before.size() - 2, 1);
    ASSERT_TRUE(SettleUntil([&] { return notes->text() == spaced; }, 5000)) << notes->text().toStdString();
    EXPECT_EQ(notes->cursorPosition(), spaced.size() - 1);
    // A shortcut arriving the same way runs once, from the box's column:
    // Ctrl+K backs the database up; the notes keep their text.
    BacksUpOnce(page);
    EXPECT_EQ(notes->text(), spaced);
    Exit(true);
}

// Ctrl+W in a shown page is the program's New Word Processor Record, as in
// every other field: the page's window stays and the new record's opens.
// (Ctrl+F4 closes a record window.)
TEST_F(PageEvents, CtrlWInThePageMakesAWordProcessorRecordAndLeavesThePagesWindow) {
    StartProgram(true);
    child::frmChildForm* c = TutorialShown();
    ASSERT_NE(c, nullptr);
    QWidget* page = PageWidget(*c);
    ASSERT_NE(page, nullptr);
    const std::int32_t last = records::GetLastDBRecord();
    ASSERT_EQ(child::GetTotalChildren(), 1);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    ASSERT_TRUE(SettleUntil(KeyGuardsOut, 3000));
    QTest::keyClick(page, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(SettleUntil([&] { return records::GetLastDBRecord() == last + 1; }, 5000))
        << "no new record; windows: " << child::GetTotalChildren();
    EXPECT_TRUE(SettleUntil([] { return child::GetTotalChildren() == 2; }, 5000));
    child::frmChildForm* made = child::ActiveChild();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, c);
    EXPECT_TRUE(made->Text1.Visible());
    EXPECT_NE(PageText(c->WebBrowser1).find("collection"), std::string::npos);
    EXPECT_TRUE(SettleUntil(KeyGuardsOut, 3000));
    EXPECT_EQ(records::GetLastDBRecord(), last + 1) << "the key ran twice";
    // Ctrl+F4 in the page closes the page's window.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    ASSERT_TRUE(SettleUntil(KeyGuardsOut, 3000));
    QTest::keyClick(page, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(SettleUntil([] { return child::GetTotalChildren() == 1; }, 5000));
    EXPECT_EQ(child::ActiveChild(), made);
    Exit(true);
}

// Enter that reaches the page while the address box is the field typed
// into opens the typed address, as Enter in the box itself does; a Ctrl key
// arriving the same way leaves the word processor's longer Ctrl guard to run.
TEST_F(PageEvents, EnterArrivingInThePageOpensTheAddressTypedIntoTheBox) {
    StartProgram(true);
    Exit(true);
    const fs::path served = DataFolder() / "served";
    fs::create_directories(served);
    std::ofstream(served / "typed.htm") << "<html><body><p>The typed address page</p></body></html>";
    testhttp::Server server{served};
    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    child::frmChildForm* c = TutorialShown();
    ASSERT_NE(c, nullptr);
    QWidget* page = PageWidget(*c);
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_TRUE(page && box);
    Click(box, box->rect().center());
    ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &f.txtAddress; }, 3000));
    box->lineEdit()->selectAll();
    KeyIn(box->lineEdit(), server.Url("/typed.htm"));
    ASSERT_EQ(f.txtAddress.Text(), server.Url("/typed.htm"));
    ASSERT_EQ(ui::FocusedControl(), &f.txtAddress);

    QTest::keyClick(page, Qt::Key_Return);
    ASSERT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* online = child::giLastBrowser > 0 ? child::MDI(child::giLastBrowser) : nullptr;
            return online && online != c && PageText(online->WebBrowser1).find("typed address page") != std::string::npos;
        },
        15000));
    EXPECT_EQ(server.Requests("/typed.htm"), 1);

    // The word processor's Ctrl key-up left the shared timer at 2.5 s: a
    // shortcut arriving in the page meanwhile does not cut it to 300 ms.
    Click(box, box->rect().center());
    ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &f.txtAddress; }, 3000));
    const fs::path backup = DataFolder() / "Backup" / "eNotra.mdb";
    fs::remove(backup);
    QElapsedTimer since;
    since.start();
    gbCtrl = true;
    mainwin::Form1a->Timer36.Interval(2500);
    mainwin::Form1a->Timer36.Enabled(true);
    AnswerMsgBox(ui::vbOK, "The database was backed up to:");
    QTest::keyClick(page, Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(SettleUntil([&] { return fs::exists(backup); }, 5000));
    ASSERT_TRUE(SettleUntil([] { return !gbCtrl; }, 5000));
    EXPECT_GE(since.elapsed(), 2400);
    Exit(true);
}

// A Ctrl key in a page (the user copies from it) raises the guard the
// program keeps for a moment after a Ctrl key, and the guard runs out: an F
// typed into the address box afterwards is a letter of the address, not
// Ctrl+F, and the page's finder stays shut.
TEST_F(PageEvents, ACtrlKeyInThePageIsForgottenOnceItsGuardRunsOut) {
    mainwin::Form1Form& f = StartProgram(true);
    child::frmChildForm* c = TutorialShown();
    ASSERT_NE(c, nullptr);
    QWidget* page = PageWidget(*c);
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_TRUE(page && box);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    ASSERT_TRUE(PageKey(page, Qt::Key_C, Qt::ControlModifier));
    EXPECT_TRUE(SettleUntil([] { return !gbCtrl; }, 3000)) << "the Ctrl key's guard stays up";

    Click(box, box->rect().center());
    ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &f.txtAddress; }, 3000));
    box->lineEdit()->selectAll();
    for (Qt::Key k : {Qt::Key_F, Qt::Key_U, Qt::Key_N}) {
        QTest::keyClick(box->lineEdit(), k);
        SettleStep();
    }
    EXPECT_EQ(f.txtAddress.Text(), "fun");
    EXPECT_FALSE(mainwin::frmFindPage.IsLoaded() && mainwin::frmFindPage->Visible()) << "the page's finder opened";
    EXPECT_EQ(ui::FocusedControl(), &f.txtAddress) << (ui::FocusedControl() ? ui::FocusedControl()->Name() : "none");
    Exit(true);
}

// The favourites tree's keys: a label-edit key that reaches the page while
// the tree is the control typed into opens the label's editor again, and
// F2 during a drag in the tree opens or closes the dragged folder.
TEST_F(PageEvents, KeysThatArriveInThePageWhileTheTreeHasThemWorkTheTree) {
    mainwin::Form1Form& f = StartProgram(true);
    child::frmChildForm* c = TutorialShown();
    ASSERT_NE(c, nullptr);
    QWidget* page = PageWidget(*c);
    QTreeWidget* tree = Tree();
    ASSERT_TRUE(page && tree && tree->isVisible());
    // A folder with a folder inside.
    Click(f.cmdNewTV);
    ASSERT_TRUE(SettleUntil([&] { return !tree->findItems("(new folder)", Qt::MatchExactly).isEmpty(); }, 5000));
    ClickNode("(new folder)");
    Click(f.cmdNewTV);
    ASSERT_TRUE(SettleUntil([] { return favorites::frmNewNode.IsLoaded() && favorites::frmNewNode->Visible(); }, 5000));
    favorites::frmNewNodeForm& d = *favorites::frmNewNode;
    auto* name = qobject_cast<QLineEdit*>(W(d.txtFolderNameTV));
    ASSERT_NE(name, nullptr);
    name->clear();
    QTest::keyClicks(name, "Inner");
    Click(d.oSubFolderTV);
    Click(d.cmdNewNodeTV);
    Click(d.cmdCloseNewNodeTV);
    ASSERT_TRUE(SettleUntil([] { return !favorites::frmNewNode.IsLoaded() || !favorites::frmNewNode->Visible(); }, 5000));
    QTreeWidgetItem* outer = tree->findItems("(new folder)", Qt::MatchExactly).value(0);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->childCount(), 1);

    // The tree selected and holding the keys: Backspace arriving in the page
    // opens the folder's name for editing.
    ClickNode("(new folder)");
    tree->setFocus(Qt::TabFocusReason);  // the keys are the tree's
    SettleUntil([&] { return ui::FocusedControl() == &f.TreeView1; }, 5000);
    ASSERT_EQ(ui::FocusedControl(), &f.TreeView1) << (ui::FocusedControl() ? ui::FocusedControl()->Name() : "none");
    // The name's editor, as the tree shows it.
    auto editing = [tree] {
        for (QLineEdit* e : tree->findChildren<QLineEdit*>())
            if (e->isVisible()) return true;
        return false;
    };
    ASSERT_FALSE(editing());
    QTest::keyClick(page, Qt::Key_Backspace);
    EXPECT_TRUE(SettleUntil(editing, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(SettleUntil([&] { return !editing(); }, 5000));

    // F2 while the folder (still the selected one) is dragged: it opens or
    // closes, and the drag goes on.
    ASSERT_EQ(tree->currentItem(), outer);
    const bool open = outer->isExpanded();
    const QPoint at = tree->visualItemRect(outer).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::AltModifier, at);
    SettleUntil([&] { return f.mbIndrag; }, 5000);
    ASSERT_TRUE(f.mbIndrag);
    QTest::keyClick(page, Qt::Key_F2);
    EXPECT_TRUE(SettleUntil([&] { return outer->isExpanded() != open; }, 5000));
    EXPECT_TRUE(f.mbIndrag);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::AltModifier, at);
    SettleUntil([&] { return !f.mbIndrag; }, 5000);
    Exit(true);
}

}  // namespace
}  // namespace programtest
