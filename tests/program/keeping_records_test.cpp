// Keeping records as a user does, on the desktop from the program's own
// start: the header shows the record that is current as soon as it is
// current, and what the header's boxes hold is stored only into the record
// they were filled for, whatever moves the user makes meanwhile.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWindow>
#include <QComboBox>
#include <QPrintDialog>
#include <QTimer>
#include <QLineEdit>
#include <QTest>
#include <QKeyEvent>
#include <QAbstractTextDocumentLayout>
#include <QTextList>
#include <QTextLayout>
#include <QTextBlock>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "child/child_globals.h"
#include "dialogs/frm_webtext.h"
#include "dialogs/frm_help.h"
#include "dialogs/frm_reading.h"
#include "mail/frm_email.h"
#include "dialogs/frm_message.h"
#include "app/settings.h"
#include "images/form3.h"
#include "mainwin/goto_dialog.h"
#include "mainwin/date_dialog.h"
#include "mainwin/multi_save.h"
#include "platform/os/mail.h"
#include "platform/os/shell.h"
#include "platform/ui/form.h"
#include "platform/web/web_browser.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "gui/qt_services.h"
#include "platform/ui/services.h"
#include "../support/pdf_text.h"
#include "favorites/newnode.h"
#include "search_tools.h"
#include "gui/view.h"
#include "mainwin/form1.h"
#include "mainwin/search_query.h"
#include "platform/dao/dao.h"
#include "platform/vb/variant.h"

namespace programtest {
namespace {

const char* const kTutorial = "eNotra Scrivlet Tutorial";

std::string Rtf(const std::string& text) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + text + "\\par }";
}

class KeepingRecords : public SearchTools {
protected:
    // The first start, then text records 2 .. 6 (and `more`), the program
    // quit with record `current` showing and started again.
    // `atStart` runs just before the second start begins.
    mainwin::Form1Form& StartWithTextRecords(int current, const std::vector<std::string>& more = {},
                                             const std::vector<int>& pages = {},
                                             const std::function<void()>& atStart = {}) {
        StartProgram(true);
        Exit(true);
        // Saved pages of their own, in the records' folders.
        for (int n : pages) {
            const std::filesystem::path folder = DataFolder() / "Web" / std::to_string(n);
            std::filesystem::create_directories(folder);
            std::ofstream(folder / "index.html") << "<html><body>Page of record " << n << "</body></html>";
        }
        const char* titles[] = {"Storks of the Marsh", "Hedgehogs at Dusk", "Garden Frogs", "Night Owls", "River Otters"};
        for (int n = 2; n <= 6; ++n)
            Sql("INSERT INTO Imports (DocNum, Title, SectionName, ForumName, [File Date], Text1) VALUES (" +
                std::to_string(n) + ", '" + titles[n - 2] + "', 'notes " + std::to_string(n) + "', ' ', 41061, '" +
                Rtf(std::string("Text of ") + titles[n - 2]) + "')");
        for (const auto& sql : more) Sql(sql);
        Sql("UPDATE UserSelections SET LastCurrentRec = " + std::to_string(current) + ", Pref23 = True");
        if (atStart) atStart();
        return StartProgram(false);
    }
    // Records 2 .. 6 as saved pages of their own, the program started on
    // record 2 and past its start.
    mainwin::Form1Form& StartOnSavedPages() {
        std::vector<std::string> pages;
        for (int n = 2; n <= 6; ++n)
            pages.push_back("UPDATE Imports SET WebRoot = 'index.html', Text1 = 'Page of record " + std::to_string(n) +
                            "' WHERE DocNum = " + std::to_string(n));
        mainwin::Form1Form& f = StartWithTextRecords(2, pages, {2, 3, 4, 5, 6});
        EXPECT_TRUE(SettleUntil([&] { return HeaderShows(f, 2, "Storks of the Marsh") && StartEnded(); }, 5000))
            << f.txtTitle.Text();
        return f;
    }
    // Edit > Go to a Record, from the menu bar: its number box once it shows.
    QWidget* OpenGoTo() {
        QAction* go = MenuBarItem("mnuEditGoto");
        if (!go) return nullptr;
        go->trigger();
        QWidget* box = nullptr;
        SettleUntil([&] {
            box = mainwin::frmGoto.IsLoaded() ? W(mainwin::frmGoto->txtGotoRec) : nullptr;
            return box && box->isVisible();
        }, 3000);
        return box && box->isVisible() ? box : nullptr;
    }
    std::string StoredTitle(int docNum) { return Stored("Title", docNum); }
    // Record 4 shown, `word` typed into its keyword entry box (`keys`).
    void TypeKeywordOnRecord4(mainwin::Form1Form& f, const std::string& word, QWidget*& keys) {
        ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
        keys = W(f.txtAddKey);
        ASSERT_NE(keys, nullptr);
        DesktopStart::Click(keys, keys->rect().center());
        KeyIn(keys, word);
        ASSERT_EQ(f.txtAddKey.Text(), word);
    }
    // The header shows record `docNum` with its title.
    static bool HeaderShows(mainwin::Form1Form& f, int docNum, const std::string& title) {
        return f.txtRecNum.Text() == std::to_string(docNum) && f.txtTitle.Text() == title;
    }
    static int Current() { return vb::CLng(records::Rst()->Value("DocNum")); }
    // A press on a control as the user makes it, and what must follow.
    void Press(const ui::Control& c, const std::function<bool()>& then) {
        QWidget* w = W(c);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        ASSERT_TRUE(SettleUntil(then, 3000)) << c.Name();
    }
    static bool TreeShows(const char* name) {
        return !Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    }
    // Top-level favourites folders, made with the pane's button and dialog.
    void MakeFolders(mainwin::Form1Form& f, const std::vector<const char*>& names) {
        Press(f.cmdNewTV, [] { return Tree()->topLevelItemCount() == 1; });
        ClickNode("(new folder)");
        for (const char* name : names) {
            Press(f.cmdNewTV, [] { return favorites::frmNewNode.IsLoaded(); });
            favorites::frmNewNodeForm& d = *favorites::frmNewNode;
            auto* box = qobject_cast<QLineEdit*>(W(d.txtFolderNameTV));
            ASSERT_NE(box, nullptr);
            box->clear();
            QTest::keyClicks(box, name);
            Press(d.oAfterFolderTV, [&] { return d.oAfterFolderTV.Value(); });
            Press(d.cmdNewNodeTV, [&] { return TreeShows(name); });
            Press(d.cmdCloseNewNodeTV, [] { return !favorites::frmNewNode.IsLoaded(); });
            ClickNode(name);
        }
    }
    static QTreeWidgetItem* Item(const char* name) {
        const auto found = Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1 ? found.front() : nullptr;
    }
};

// After a restart on a text record, First shows the tutorial's header at
// once, while its page is still on the way, and a Next pressed a second
// later stores nothing of the record shown before into any record. The
// clicks arrive as the user's do: while the program is busy with the one
// before.
TEST_F(KeepingRecords, FirstAfterARestartShowsTheTutorialsHeaderAndNextLeavesItsTitle) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000)) << f.txtTitle.Text();

    std::string seen;
    QTimer::singleShot(0, [&] { PressButton(f, 1); });  // First
    QTimer::singleShot(1000, [&] {
        seen = f.txtRecNum.Text() + " " + f.txtTitle.Text();
        PressButton(f, 3);  // Next, a second later
    });
    EXPECT_TRUE(SettleUntil([&] { return !seen.empty() && Current() == 2 && HeaderShows(f, 2, "Storks of the Marsh"); },
                            20000))
        << "record " << Current() << ", header " << f.txtRecNum.Text() << " \"" << f.txtTitle.Text() << "\"";
    EXPECT_EQ(seen, std::string("1 ") + kTutorial) << "the header a second after First";
    EXPECT_EQ(StoredTitle(1), kTutorial);
    EXPECT_EQ(StoredTitle(2), "Storks of the Marsh");
    EXPECT_EQ(StoredTitle(4), "Garden Frogs");
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Text1.Visible()) << "record 2's window shows its text";
    EXPECT_NE(c->Text1.Text().find("Text of Storks of the Marsh"), std::string::npos) << c->Text1.Text();
}

// Saved pages: record 3 chosen in the records list and left by Next within
// a second: the header follows each move at once and no title lands in
// another record.
TEST_F(KeepingRecords, AListClickThenNextWithinASecondKeepsEveryTitleInItsRecord) {
    mainwin::Form1Form& f = StartWithTextRecords(
        6,
        {"UPDATE Imports SET WebRoot = 'index.html', Text1 = 'Page of record 3' WHERE DocNum = 3",
         "UPDATE Imports SET WebRoot = 'index.html', Text1 = 'Page of record 6' WHERE DocNum = 6"},
        {3, 6});
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 6, "River Otters"); }, 3000)) << f.txtTitle.Text();
    f.lstAllRecs.Visible(true);  // the records pane, as its pane button shows it
    auto* view = qobject_cast<QAbstractItemView*>(W(f.lstAllRecs));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return view->isVisible() && view->model()->rowCount() == 6; }, 2000));
    const QModelIndex third = view->model()->index(2, 0);
    ASSERT_EQ(third.data().toString().toStdString(), "Hedgehogs at Dusk");

    std::string seen;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(third).center());
    });
    QTimer::singleShot(800, [&] {
        seen = f.txtRecNum.Text() + " " + f.txtTitle.Text();
        PressButton(f, 3);  // Next, within a second of the click
    });
    EXPECT_TRUE(SettleUntil([&] { return !seen.empty() && Current() == 4 && HeaderShows(f, 4, "Garden Frogs"); }, 20000))
        << "record " << Current() << ", header " << f.txtRecNum.Text() << " \"" << f.txtTitle.Text() << "\"";
    EXPECT_EQ(seen, "3 Hedgehogs at Dusk") << "the header just after the click";
    EXPECT_EQ(StoredTitle(3), "Hedgehogs at Dusk");
    EXPECT_EQ(StoredTitle(4), "Garden Frogs");
    EXPECT_EQ(StoredTitle(6), "River Otters");
}

// The Size box follows a move at once, as the other boxes do: half a
// second after Previous it shows the size of the record moved to, a saved
// page whose window is still loading or a text record, never the size of
// the record left, and it still shows it once the window is filled. The
// first move comes right after the start, while the program finishes it,
// at the user's pace.
TEST_F(KeepingRecords, TheSizeBoxShowsTheRecordMovedToAtOnce) {
    // At the user's pace: the start's pauses last as they do for a user.
    AtUsersPace();
    // The first Previous comes while the program still starts, as soon as
    // the record and its size show (a fixed second came before them on a
    // loaded machine).
    std::string seen;
    bool pressed = false, starting = false;
    QTimer poll;
    mainwin::Form1Form& f = StartWithTextRecords(
        4, {"UPDATE Imports SET WebRoot = 'index.html', Text1 = 'Page of record 3' WHERE DocNum = 3"}, {3}, [&] {
            QObject::connect(&poll, &QTimer::timeout, [&] {
                mainwin::Form1Form* shown = mainwin::Form1.IfLoaded();
                if (pressed || !shown || shown->txtRecNum.Text() != "4" || shown->txtSize.Text() != "20" ||
                    !child::ActiveChild())
                    return;
                pressed = true;
                starting = gfStartup;
                QTimer::singleShot(500, [&] { seen = Form().txtRecNum.Text() + " " + Form().txtSize.Text(); });
                PressButton(*shown, 2);  // Previous
            });
            poll.start(10);
        });
    poll.stop();
    ASSERT_TRUE(pressed) << "record 4 and its size never showed";
    EXPECT_TRUE(starting) << "the move is made while the program still starts";
    struct Move {
        int to;
        const char* title;
        const char* text;
        const char* size;
    };
    for (const Move& m : {Move{3, "Hedgehogs at Dusk", "Page of record 3", "16"},
                          Move{2, "Storks of the Marsh", "Text of Storks of the Marsh", "27"}}) {
        if (m.to == 2) {
            seen.clear();
            QTimer::singleShot(0, [&] { PressButton(f, 2); });  // Previous
            QTimer::singleShot(500, [&] { seen = f.txtRecNum.Text() + " " + f.txtSize.Text(); });
        }
        EXPECT_TRUE(SettleUntil([&] { return !seen.empty() && Current() == m.to && HeaderShows(f, m.to, m.title) &&
                                             !records::gfRecSwitching; },
                                15000));
        EXPECT_EQ(seen, std::to_string(m.to) + " " + m.size) << "half a second after Previous";
        child::frmChildForm* c = child::ActiveChild();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(SettleUntil([&] { return c->Text1.Text().rfind(m.text, 0) == 0; }, 5000)) << c->Text1.Text();
        EXPECT_EQ(f.txtSize.Text(), m.size) << "once the window shows record " << m.to;
    }
}

// Previous pressed the moment the start shows its first record, while the
// program is still starting: the window moved to holds that record's text
// and the Size box its size, not those of the record shown at the start.
TEST_F(KeepingRecords, AMoveTheMomentTheFirstRecordShowsFillsTheWindowWithTheRecordMovedTo) {
    bool pressed = false, starting = false;
    QTimer poll;
    mainwin::Form1Form& f = StartWithTextRecords(
        4, {"UPDATE Imports SET WebRoot = 'index.html', Text1 = 'Page of record 3' WHERE DocNum = 3"}, {3}, [&] {
            QObject::connect(&poll, &QTimer::timeout, [&] {
                mainwin::Form1Form* shown = mainwin::Form1.IfLoaded();
                if (pressed || !shown || shown->txtRecNum.Text() != "4" || !child::ActiveChild()) return;
                pressed = true;
                starting = gfStartup;
                PressButton(*shown, 2);  // Previous
            });
            poll.start(10);
        });
    poll.stop();
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(starting) << "the move is made while the program still starts";
    EXPECT_TRUE(SettleUntil([&] { return Current() == 3 && HeaderShows(f, 3, "Hedgehogs at Dusk") &&
                                         !records::gfRecSwitching && !gfStartup; },
                            15000));
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return c->Text1.Text().rfind("Page of record 3", 0) == 0; }, 5000))
        << c->Text1.Text();
    EXPECT_EQ(f.txtSize.Text(), "16");
    EXPECT_EQ(StoredTitle(4), "Garden Frogs");
}

// Presses of Next and Previous that come while a move still waits for its
// record's page each count, as they would one at a time: three of Next go
// three records on, and Previous, Next, Previous one back.
TEST_F(KeepingRecords, QuickPressesOfNextAndPreviousEachCount) {
    mainwin::Form1Form& f = StartOnSavedPages();
    ASSERT_FALSE(HasFailure());
    struct Presses {
        std::vector<int> buttons;  // 2 Previous, 3 Next
        int to;
        const char* title;
    };
    for (const Presses& p : {Presses{{3, 3, 3}, 5, "Night Owls"}, Presses{{2, 3, 2}, 4, "Garden Frogs"}}) {
        int pressed = 0;
        for (std::size_t i = 0; i < p.buttons.size(); ++i)
            QTimer::singleShot(int(i) * 20, [&, i] {
                PressButton(f, p.buttons[i]);
                ++pressed;
            });
        EXPECT_TRUE(SettleUntil([&] { return pressed == int(p.buttons.size()) && !records::gfRecSwitching &&
                                             Current() == p.to && HeaderShows(f, p.to, p.title); },
                                20000))
            << "record " << Current() << ", header " << f.txtRecNum.Text() << " \"" << f.txtTitle.Text() << "\"";
        child::frmChildForm* c = child::ActiveChild();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(SettleUntil([&] { return c->Text1.Text().rfind("Page of record " + std::to_string(p.to), 0) == 0; },
                                5000))
            << c->Text1.Text();
    }
    EXPECT_FALSE(Shown("first record"));
    EXPECT_FALSE(Shown("last record"));
}

// Every way to another record shows that record in the header before its
// window shows it, and never the record left beside the record reached:
// the toolbar's Next and Last, a click in the records list, the Go To box,
// a search hit and a record node of the favourites tree. Each move is
// watched while it runs, at every turn of the program's loop, over saved
// pages that take their time to show.
TEST_F(KeepingRecords, EveryWayToARecordShowsItsHeaderFirstAndNeverTheRecordLeft) {
    mainwin::Form1Form& f = StartOnSavedPages();
    ASSERT_FALSE(HasFailure());
    const std::map<int, std::string> titles = {{2, "Storks of the Marsh"}, {3, "Hedgehogs at Dusk"},
                                               {4, "Garden Frogs"},        {5, "Night Owls"},
                                               {6, "River Otters"}};
    // The record a window shows by its caption or its page, 0 none of these.
    auto windowShows = [&](child::frmChildForm* c, bool byPage) {
        if (!c) return 0;
        for (const auto& [n, title] : titles) {
            if (!byPage && c->Caption() == title) return n;
            if (byPage && c->WebBrowser1.LocationURL().find("/Web/" + std::to_string(n) + "/") != std::string::npos)
                return n;
        }
        return 0;
    };
    // Record 2 filed in a folder of the favourites, for the tree's node.
    MakeFolders(f, {"Marsh birds"});
    ClickNode("Marsh birds");
    Press(f.cmdAddTV, [] { return TreeChildren("Marsh birds") == std::vector<std::string>{"Storks of the Marsh"}; });

    int from = 2, to = 0;
    std::vector<std::string> wrong;
    bool headerFirst = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        child::frmChildForm* c = child::ActiveChild();
        const bool header = HeaderShows(f, to, titles.at(to));
        const int caption = windowShows(c, false), page = windowShows(c, true);
        if ((caption == to || page == to) && !header) {
            const std::string seen = "the window shows record " + std::to_string(to) + " (" + c->Caption() +
                                     "), the header " + f.txtRecNum.Text() + " \"" + f.txtTitle.Text() + "\"";
            if (wrong.empty() || wrong.back() != seen) wrong.push_back(seen);
        }
        if (header && page == from) headerFirst = true;
    });
    struct Way {
        const char* what;
        int to;
        std::function<void()> go;
    };
    auto* list = qobject_cast<QAbstractItemView*>(W(f.lstAllRecs));
    ASSERT_NE(list, nullptr);
    const Way ways[] = {
        {"Next", 3, [&] { PressButton(f, 3); }},
        {"Last", 6, [&] { PressButton(f, 4); }},
        {"the records list", 4,
         [&] {
             Press(f.cmdAllRecs, [&] { return list->isVisible() && list->model()->rowCount() == 6; });
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(3, 0)).center());
         }},
        {"Go To", 5,
         [&] {
             QWidget* box = OpenGoTo();
             ASSERT_NE(box, nullptr);
             ASSERT_TRUE(SettleUntil([&] { return QApplication::focusWidget() == box; }, 2000));
             KeyIn(box, "5");
             QTest::keyClick(box, Qt::Key_Return);
         }},
        {"a search hit", 3,
         [&] {
             OpenSearchTools();
             mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
             ShowTab(1);
             s.str1.Text("");
             Type(s.str1, "of record 3");
             Click(s.cmdStartGsearch);
             ASSERT_EQ(Hits(), std::vector<std::string>{"Hedgehogs at Dusk"});
             if (mainwin::frmSearch.IsLoaded()) mainwin::frmSearch.Get().Hide();
             ClickHit("Hedgehogs at Dusk");
         }},
        {"the favourites tree", 2,
         [&] {
             Press(f.cmdFavorites, [] { return Tree()->isVisible(); });
             ClickNode("Storks of the Marsh");
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        to = w.to;
        wrong.clear();
        headerFirst = false;
        watch.start();
        w.go();
        EXPECT_TRUE(SettleUntil([&] { return Current() == w.to && !records::gfRecSwitching &&
                                             HeaderShows(f, w.to, titles.at(w.to)) &&
                                             windowShows(child::ActiveChild(), true) == w.to; },
                                15000))
            << "record " << Current() << ", header " << f.txtRecNum.Text() << " \"" << f.txtTitle.Text() << "\"";
        watch.stop();
        EXPECT_EQ(wrong, std::vector<std::string>{});
        EXPECT_TRUE(headerFirst) << "the header showed record " << w.to << " while the window still showed record "
                                 << from;
        from = w.to;
    }
}

// A title typed past the limit: the box takes no more than a title keeps,
// and what it holds (and what is stored) is what was typed, in order.
TEST_F(KeepingRecords, ATitleTypedPastTheLimitIsKeptInTheOrderTyped) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000)) << f.txtTitle.Text();
    std::string typed;
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int i = 0; i < 300; ++i) typed += letters[(i * 7) % letters.size()];

    QWidget* box = W(f.txtTitle);
    ASSERT_NE(box, nullptr);
    DesktopStart::Click(box, box->rect().center());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    KeyIn(box, typed);
    EXPECT_EQ(f.txtTitle.Text(), typed.substr(0, 245));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(SettleUntil([&] { return StoredTitle(4) == typed.substr(0, 245); }, 3000)) << StoredTitle(4);
    EXPECT_EQ(f.txtTitle.Text(), typed.substr(0, 245));
}

// Emoji typed into a record's title and its text are drawn as the
// pictures they are, in their colours, where a font without them draws an
// empty box in the text's colour.
TEST_F(KeepingRecords, EmojiInATitleAndATextAreDrawnInTheirColours) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    // Pixels of strong colour: none in black text on white, a grey frame
    // or an empty box drawn for a missing character.
    auto colourful = [](QWidget* w) {
        const QImage shot = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.hsvSaturation() > 120 && c.value() > 120;
            }
        return n;
    };
    // A bird and a pile of books: emoji the program's text fonts lack.
    const std::string bird = "\xF0\x9F\x90\xA6", books = "\xF0\x9F\x93\x9A";
    QWidget* title = W(f.txtTitle);
    ASSERT_NE(title, nullptr);
    DesktopStart::Click(title, QPoint(title->width() - 6, title->height() / 2));
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClick(title, Qt::Key_Space);
    SettleStep();
    const int plain = colourful(title);
    QTest::sendKeyEvent(QTest::Click, title, Qt::Key_unknown, QString::fromStdString(bird), Qt::NoModifier);
    ASSERT_TRUE(SettleUntil([&] { return f.txtTitle.Text() == "Garden Frogs " + bird; }, 2000)) << f.txtTitle.Text();
    EXPECT_TRUE(SettleUntil([&] { return colourful(title) > plain + 20; }, 2000))
        << "the title's emoji is not drawn in colour: " << colourful(title) << " pixels, " << plain << " before";

    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    auto* edit = qobject_cast<QTextEdit*>(W(c->Text1));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return edit->isVisible(); }, 3000));
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    SettleStep();
    const int text = colourful(edit->viewport());
    for (const std::string& e : {bird, books})
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString::fromStdString(e), Qt::NoModifier);
    ASSERT_TRUE(SettleUntil([&] { return c->Text1.Text().find(bird + books) != std::string::npos; }, 2000));
    EXPECT_TRUE(SettleUntil([&] { return colourful(edit->viewport()) > text + 40; }, 2000))
        << "the text's emoji are not drawn in colour: " << colourful(edit->viewport()) << " pixels, " << text
        << " before";
}

// The text search reads what the user sees of a text record: its words,
// also across a change of style, and never the rich text's codes (a font
// name); with the text index or without it, the same records.
TEST_F(KeepingRecords, TextSearchReadsTheShownTextOfRichTextRecords) {
    const std::string storks =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Sans;}}\\f0\\fs24 In April the storks \\b returned\\b0  to the "
        "marsh.\\par }";
    const std::string herons = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Sans;}}\\f0\\fs24 Herons stood still.\\par }";
    StartWithTextRecords(1, {"INSERT INTO Imports (DocNum, Title, Text1) VALUES (7, 'Storks Back', '" + storks + "')",
                             "INSERT INTO Imports (DocNum, Title, Text1) VALUES (8, 'Herons', '" + herons + "')",
                             "INSERT INTO Imports (DocNum, Title, Text1) VALUES (9, 'A page', 'Sans serif letters "
                             "on a saved page')"});
    // A search; when it finds nothing, the box says so and the dialog comes
    // back, which the user closes.
    auto search = [&](const std::string& phrase, bool none = false) {
        if (none) {
            AnswerMsgBox(ui::vbOK, "There are no search results.");
            OnModal("frmSearch", [](ui::Form& form) { form.Hide(); });
        }
        OpenSearchTools();
        mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
        ShowTab(1);
        s.str1.Text("");
        Type(s.str1, phrase);
        Click(s.cmdStartGsearch);
        std::vector<std::string> hits = Hits();
        if (mainwin::frmSearch.IsLoaded()) mainwin::frmSearch.Get().Hide();
        return hits;
    };
    EXPECT_EQ(search("storks returned"), (std::vector<std::string>{"Storks Back"}));
    EXPECT_EQ(search("fonttbl", true), std::vector<std::string>{});
    EXPECT_TRUE(Shown("There are no search results."));
    EXPECT_EQ(search("Sans"), (std::vector<std::string>{"A page"})) << "a font name is no word of a text record";

    // The index and a scan of every record agree, phrase by phrase.
    for (const char* phrase : {"storks returned", "Sans", "still", "fswiss", "of the"}) {
        std::vector<int> found[2];
        for (bool indexed : {false, true}) {
            const mainwin::SearchStatement st = mainwin::TextStatement({phrase}, false, std::nullopt, indexed);
            auto rs = records::Db()->OpenRecordset(st.sql, dao::dbOpenSnapshot, st.params);
            for (; !rs->EOF_(); rs->MoveNext()) found[indexed].push_back(vb::CLng(rs->Value("DocNum")));
        }
        EXPECT_EQ(found[0], found[1]) << phrase;
    }
}

// The favourites popup files the record in the folder right-clicked, also
// when another folder was clicked before.
TEST_F(KeepingRecords, ThePopupFilesTheRecordInTheFolderRightClicked) {
    mainwin::Form1Form& f = StartWithTextRecords(3);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 3, "Hedgehogs at Dusk"); }, 3000));
    MakeFolders(f, {"Misc", "Birds"});
    ClickNode("Misc");
    const auto found = Tree()->findItems("Birds", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QPoint birds = Tree()->visualItemRect(found.front()).center();
    QTest::mouseMove(Tree()->viewport(), birds);
    ChoosePopupItem("mnuAddDocToFolder");
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, birds);
    EXPECT_TRUE(SettleUntil([] { return !TreeChildren("Birds").empty(); }, 2000));
    EXPECT_EQ(TreeChildren("Birds"), std::vector<std::string>{"Hedgehogs at Dusk"});
    EXPECT_EQ(TreeChildren("Misc"), std::vector<std::string>{});
}

// A record filed while a record node is the tree's selected node goes into
// that node's folder, beside it, never under the record node: after a
// click on the node and a move by the toolbar, after a click on the node
// and a move by the Go To box, and by the popup on a node right-clicked.
TEST_F(KeepingRecords, ARecordFiledWhileARecordNodeIsSelectedGoesIntoThatNodesFolder) {
    mainwin::Form1Form& f = StartWithTextRecords(2);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 2, "Storks of the Marsh"); }, 3000));
    MakeFolders(f, {"Misc", "Birds"});
    ClickNode("Birds");
    Press(f.cmdAddTV, [] { return TreeChildren("Birds").size() == 1; });
    auto onRecord = [&](int doc, const char* title) {
        return [&f, doc, title] { return HeaderShows(f, doc, title) && !records::gfRecSwitching; };
    };

    // A click on the node of record 2, Next, the Add button.
    ClickNode("Storks of the Marsh");
    ASSERT_TRUE(SettleUntil(onRecord(2, "Storks of the Marsh"), 5000));
    PressButton(f, 3);
    ASSERT_TRUE(SettleUntil(onRecord(3, "Hedgehogs at Dusk"), 5000));
    Press(f.cmdAddTV, [] { return TreeChildren("Birds").size() == 2; });

    // A click on the node of record 3, record 5 by the Go To box, the Add
    // button.
    ClickNode("Hedgehogs at Dusk");
    ASSERT_TRUE(SettleUntil(onRecord(3, "Hedgehogs at Dusk"), 5000));
    QWidget* box = OpenGoTo();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return QApplication::focusWidget() == box; }, 2000));
    KeyIn(box, "5");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(SettleUntil(onRecord(5, "Night Owls"), 5000));
    Press(f.cmdAddTV, [] { return TreeChildren("Birds").size() == 3; });

    // Record 6, filed by the popup on the node of record 2.
    PressButton(f, 3);
    ASSERT_TRUE(SettleUntil(onRecord(6, "River Otters"), 5000));
    const auto found = Tree()->findItems("Storks of the Marsh", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    const QPoint node = Tree()->visualItemRect(found.front()).center();
    QTest::mouseMove(Tree()->viewport(), node);
    ChoosePopupItem("mnuAddDocToFolder");
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, {}, node);
    EXPECT_TRUE(SettleUntil([] { return TreeChildren("Birds").size() == 4; }, 3000));

    EXPECT_EQ(TreeChildren("Birds"),
              (std::vector<std::string>{"Storks of the Marsh", "Hedgehogs at Dusk", "Night Owls", "River Otters"}));
    EXPECT_EQ(TreeChildren("Misc"), std::vector<std::string>{});
    for (const char* record : {"Storks of the Marsh", "Hedgehogs at Dusk", "Night Owls"})
        EXPECT_EQ(TreeChildren(record), std::vector<std::string>{}) << record;
}

// The keyword box keeps every key typed from the moment it is clicked, its
// Delete button leaves the word being typed, and its buttons show what
// they do.
TEST_F(KeepingRecords, TheKeywordBoxKeepsEveryKeyAndItsButtonsAreDrawn) {
    mainwin::Form1Form& f = StartWithTextRecords(3);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 3, "Hedgehogs at Dusk"); }, 3000));
    QWidget* entry = W(f.txtAddKey);
    ASSERT_NE(entry, nullptr);
    auto keys = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < f.lstKeys.ListCount(); ++i) out.push_back(f.lstKeys.List(i));
        return out;
    };
    // A word typed right after the click, its keys on both sides of the
    // moment the entry's own timer, armed as it takes the focus, runs.
    auto typeAcrossTheEntrysTimer = [&](const std::string& word) {
        auto key = [&](char ch) {
            QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString(QChar(ch)), Qt::NoModifier);
        };
        const std::size_t half = word.size() / 2;
        for (std::size_t i = 0; i < half; ++i) key(word[i]);
        EXPECT_TRUE(SettleUntil([&] { return !f.Timer22.Running(); }, 3000)) << "the entry's timer stays";
        for (std::size_t i = half; i < word.size(); ++i) key(word[i]);
        SettleStep();
    };
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    typeAcrossTheEntrysTimer("storks");
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(SettleUntil([&] { return keys() == std::vector<std::string>{"storks"}; }, 2000)) << f.txtAddKey.Text();

    QTest::mouseClick(W(f.lstKeys), Qt::LeftButton, {}, QPoint(5, W(f.lstKeys)->height() - 3));  // below the rows: none chosen
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    typeAcrossTheEntrysTimer("birds");
    EXPECT_EQ(f.txtAddKey.Text(), "birds");
    AnswerMsgBox(ui::vbOK, "To delete a keyword,");
    QTest::mouseClick(W(f.cmdDelKey), Qt::LeftButton);
    EXPECT_TRUE(SettleUntil([&] { return Shown("To delete a keyword,"); }, 2000));
    EXPECT_EQ(f.txtAddKey.Text(), "birds") << "the word typed stays for the user to add";
    EXPECT_EQ(keys(), std::vector<std::string>{"storks"});

    // The + and - buttons show a picture, not a blank face.
    for (const ui::Control* b : {static_cast<const ui::Control*>(&f.cmdAddKey), static_cast<const ui::Control*>(&f.cmdDelKey)}) {
        QWidget* w = W(*b);
        ASSERT_NE(w, nullptr);
        const QImage shot = w->grab().toImage();
        EXPECT_GT(Colours(shot, shot.rect()), 4) << b->Name();
    }
}

// The editing keys of a text record do what they do in every editor:
// Home and End keep to the line, Ctrl+Home and Ctrl+End go to the text's
// ends, Ctrl+Z takes back what was typed, and a letter typed right after Up
// lands on the line Up went to.
TEST_F(KeepingRecords, EditingKeysInATextRecord) {
    StartWithTextRecords(
        7, {"INSERT INTO Imports (DocNum, Title, Text1) VALUES (7, 'Three lines', "
            "'{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 First line\\par Second line here\\par Third "
            "line\\par }')"});
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    auto* edit = qobject_cast<QTextEdit*>(W(c->Text1));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return edit->isVisible() && c->Text1.Text().find("Third") != std::string::npos; }, 3000));
    edit->setFocus();
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->cursorRect().center());
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(edit, k, m); };
    auto line = [&](int n) {
        std::string t = c->Text1.Text();
        for (int i = 0; i < n; ++i) t = t.substr(t.find("\r\n") + 2);
        return t.substr(0, t.find("\r\n"));
    };

    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(c->Text1.SelStart(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_End);
    EXPECT_EQ(c->Text1.SelStart(), 27) << "the end of the second line";
    key(Qt::Key_Home);
    EXPECT_EQ(c->Text1.SelStart(), 11) << "the start of the second line";
    QTest::keyClicks(edit, "X");
    EXPECT_EQ(line(1), "XSecond line here");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(line(1), "Second line here") << "Ctrl+Z takes the letter back";
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(c->Text1.SelStart(), static_cast<int>(std::string("First line_Second line here_Third line").size()));

    // Up, and a letter typed at once: from a keyboard the letter is already
    // waiting while the program works on Up, and it goes where Up took the
    // caret.
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q"));
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Q, Qt::NoModifier, "q"));
    key(Qt::Key_Up);
    EXPECT_TRUE(SettleUntil([&] { return c->Text1.Text().find('q') != std::string::npos; }, 2000));
    EXPECT_NE(line(1).find('q'), std::string::npos) << c->Text1.Text();
    EXPECT_EQ(line(2), "Third line");
}

// File > Print on a text record offers Print to File in the desktop's own
// print dialog; the file holds the record's text.
TEST_F(KeepingRecords, ATextRecordPrintsToAFileChosenInThePrintDialog) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    gui::QtServices desktop;  // the desktop's own dialogs, not scripted answers
    ui::SetServices(&desktop);
    const std::string pdf = (S().Root() / "frogs.pdf").string();
    bool offered = false, asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        watch.stop();
        asked = true;
        auto* printers = d->findChild<QComboBox*>("printers");
        const int toFile = printers ? printers->findText("Print to File (PDF)") : -1;
        offered = toFile >= 0;
        auto* name = d->findChild<QLineEdit*>("filename");
        if (!offered || !name) return d->reject();
        printers->setCurrentIndex(toFile);
        name->setText(QString::fromStdString(pdf));
        d->accept();
    });
    watch.start(50);
    f.mnuFilePrint.UserClick();
    const bool written = SettleUntil([&] { return std::filesystem::exists(pdf); }, 10000);
    watch.stop();
    ui::SetServices(&Services());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(offered) << "the print dialog offers Print to File";
    ASSERT_TRUE(written);
    EXPECT_NE(testpdf::PdfText(pdf).find("Text of Garden Frogs"), std::string::npos) << testpdf::PdfText(pdf);
    EXPECT_FALSE(Shown("A printer error occurred"));
}

// A plain drag in the favourites tree moves the folder pressed into the
// folder it is let go on: no key is held with the press (window managers
// take Alt with a press for moving windows).
TEST_F(KeepingRecords, APlainDragMovesAFavouritesFolderIntoTheFolderDroppedOn) {
    mainwin::Form1Form& f = StartWithTextRecords(3);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 3, "Hedgehogs at Dusk"); }, 3000));
    MakeFolders(f, {"Misc", "Birds"});
    QTreeWidget* t = Tree();
    ASSERT_TRUE(Item("Misc") && Item("Birds"));
    const QPoint from = t->visualItemRect(Item("Misc")).center(), to = t->visualItemRect(Item("Birds")).center();
    QTest::mouseMove(t->viewport(), from);
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(t->viewport(), from + (to - from) * i / 4);
    EXPECT_TRUE(f.mbIndrag) << "the drag runs";
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the pointer carries the folder";
    AnswerMsgBox(ui::vbOK, "Confirm Drag and Drop");
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, to);
    EXPECT_TRUE(SettleUntil([] { return TreeChildren("Birds") == std::vector<std::string>{"Misc"}; }, 3000))
        << TreeChildren("Birds").size();
    EXPECT_TRUE(Shown("make this drag and drop ?"));
    EXPECT_FALSE(f.mbIndrag);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tv AS c, tv AS p WHERE c.[text] = 'Misc' AND p.[text] = 'Birds' AND "
                   "c.parent = p.[key]"),
              1)
        << "the move is stored";
}

// Tools > Test Database Integrity shows its result in the program, and the
// report it writes is the rich text its name says.
TEST_F(KeepingRecords, TheDatabaseTestShowsItsReportInTheProgramAndWritesItAsRichText) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    QAction* test = MenuBarItem("mnuToolsTestDB");
    ASSERT_NE(test, nullptr);
    test->trigger();
    QTextEdit* shown = nullptr;
    ASSERT_TRUE(SettleUntil([&] {
        if (!frmWebText.IsLoaded()) return false;
        shown = qobject_cast<QTextEdit*>(W(frmWebText->RichTextBox1));
        return shown && shown->isVisible();
    }, 5000)) << "a window shows the result";
    const std::string text = shown->toPlainText().toStdString();
    EXPECT_NE(text.find("No evidence of database corruption was found."), std::string::npos) << text;
    EXPECT_NE(text.find("6 database records and 30 database fields were tested."), std::string::npos) << text;
    EXPECT_EQ(text.find("\\rtf"), std::string::npos);
    std::vector<std::filesystem::path> reports;
    for (const auto& e : std::filesystem::directory_iterator(DataFolder() / "Reports")) reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].filename().string().rfind("ErrorReport_", 0), 0u);
    EXPECT_NE(QString::fromStdString(frmWebText->Caption()).indexOf(QString::fromStdString(reports[0].filename().string())), -1)
        << frmWebText->Caption();
    std::ifstream in(reports[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("{\\rtf", 0), 0u) << bytes.substr(0, 60);
    EXPECT_EQ(Current(), 4) << "the record shown stays current";
}

// E-mail with no mail program on the desktop: the dialog says so in this
// desktop's terms, and after OK the user learns where the message was kept
// and gets that folder opened.
TEST_F(KeepingRecords, MailWithoutAMailProgramSaysWhereTheMessageWasKeptAndOpensTheFolder) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    auto none = std::make_shared<os::RecordingMailHandOff>();
    none->program.clear();
    none->answer = false;
    os::SetMailHandOff(none);
    auto opener = std::make_shared<os::RecordingOpener>();
    os::SetOpener(opener);
    std::string notes;
    OnModal("frmEmail", [&](ui::Form& form) {
        auto& d = static_cast<mail::frmEmailForm&>(form);
        notes = d.txtNotes.Text();
        QWidget* ok = W(d.cmdOK);
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
    });
    AnswerMsgBox(ui::vbYes, "No e-mail program opened");
    QAction* mail = MenuBarItem("mnuToolsEmail");
    ASSERT_NE(mail, nullptr);
    mail->trigger();
    EXPECT_TRUE(SettleUntil([&] { return Shown("No e-mail program opened") && !mail::frmEmail.IsLoaded(); }, 5000));
    os::SetMailHandOff(nullptr);
    os::SetOpener(nullptr);
    EXPECT_NE(notes.find("This desktop has no e-mail program"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("MAPI"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("Outlook"), std::string::npos) << notes;
    ASSERT_EQ(none->sent.size(), 1u);
    const std::string kept = none->sent[0].emlPath;
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    EXPECT_TRUE(Shown(os::MailFolder())) << "the box names the folder";
    EXPECT_TRUE(Shown(std::filesystem::path(kept).filename().string()));
    EXPECT_EQ(opener->opened, std::vector<std::string>{os::MailFolder()});
}

// Edit > Go to a Record: the number typed at once goes into the box.
TEST_F(KeepingRecords, TheGoToBoxTakesTheNumberTypedAtOnce) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    QWidget* box = OpenGoTo();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return QApplication::focusWidget() == box; }, 2000))
        << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    QWidget* target = QApplication::focusWidget();
    KeyIn(target, "2");
    QTest::keyClick(target, Qt::Key_Return);
    EXPECT_TRUE(SettleUntil([&] { return HeaderShows(f, 2, "Storks of the Marsh"); }, 5000)) << f.txtTitle.Text();
    EXPECT_FALSE(Shown("You didn't enter a Record Number."));
}

// Help > Tips and Tricks and Help > Shortcut Keys show their pages, and
// behave as the shortcut list says a small window does, with the pointer and
// keys in the page: F1 opens the program's help at once, Esc closes the
// window. Neither offers a maximise button, and a size its user gives it
// anyway is filled by its page.
TEST_F(KeepingRecords, TipsAndShortcutKeysShowTheirPagesAndTakeEscAndF1) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    struct Case {
        const char* item;
        const char* form;
    };
    for (const Case& c : {Case{"mnuHelpTips", "frmTips"}, Case{"mnuHelpShortcut", "frmShortcut"}}) {
        SCOPED_TRACE(c.form);
        QAction* item = MenuBarItem(c.item);  // the record window's menu bar
        ASSERT_NE(item, nullptr);
        item->trigger();
        ui::Form* form = nullptr;
        web::WebBrowser* browser = nullptr;
        ASSERT_TRUE(SettleUntil([&] {
            form = ui::FindForm(c.form);
            browser = form ? dynamic_cast<web::WebBrowser*>(form->FindControl("WebBrowser1")) : nullptr;
            return browser && W(*browser) && W(*browser)->isVisible();
        }, 5000));
        std::string text;
        EXPECT_TRUE(SettleUntil([&] {
            text = PageText(*browser);
            return text.size() > 200;
        }, 10000)) << "\"" << text << "\" at " << browser->LocationURL() << " state " << browser->ReadyState()
                   << " size " << W(*browser)->width() << "x" << W(*browser)->height();
        // What the window shows, once the page is drawn.
        EXPECT_TRUE(SettleUntil([&] {
            const QImage shot = W(*browser)->grab().toImage();
            return Colours(shot, shot.rect()) > 3;
        }, 5000)) << "it shows no more than a blank page";

        EXPECT_EQ(TitleCutOff(*form), "");
        QWidget* window = gui::View::Instance().WindowOf(*form);
        QWidget* view = W(*browser);
        ASSERT_NE(window, nullptr);
        window->resize(window->width() + 300, window->height() + 200);
        EXPECT_TRUE(SettleUntil(
            [&] { return view->width() >= window->width() - 4 && view->height() >= window->height() - 4; }, 3000))
            << view->width() << "x" << view->height() << " in " << window->width() << "x" << window->height();
        QWidget* page = view->focusProxy() ? view->focusProxy() : view;
        auto clickInPage = [&] {
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() - 10));
            SettleStep();
        };
        clickInPage();
        QTest::keyClick(page, Qt::Key_F1);
        EXPECT_TRUE(SettleUntil([] { return frmHelp.IsLoaded(); }, 3000)) << "F1 opened no help at once";
        if (frmHelp.IsLoaded()) frmHelp->Unload();
        ASSERT_NE(ui::FindForm(c.form), nullptr);
        form->SetFocus();
        clickInPage();
        QTest::keyClick(page, Qt::Key_Escape);
        EXPECT_TRUE(SettleUntil([&] { return ui::FindForm(c.form) == nullptr; }, 3000)) << "Esc left the window open";
    }
}

// The image viewer's list and its line name only the pictures the record
// still has: a removed picture's name goes with it.
TEST_F(KeepingRecords, TheImageViewerNamesNoPictureThatWasRemoved) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    PressButton(f, 13);
    ASSERT_TRUE(SettleUntil([] { return Form3.IsLoaded(); }, 3000));
    for (const char* name : {"heron.png", "otter.png"}) {
        const std::filesystem::path pic = S().Root() / "pictures" / name;
        std::filesystem::create_directories(pic.parent_path());
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(QColor(30, 140, 200));
        ASSERT_TRUE(img.save(QString::fromStdString(pic.string())));
        AnswerFileDialog(pic.string());
        Press(Form3->cmdAddImage, [&] { return Form3->cboImages.ListCount() >= (name[0] == 'h' ? 1 : 2); });
    }
    auto* combo = qobject_cast<QComboBox*>(W(Form3->cboImages));
    ASSERT_NE(combo, nullptr);
    auto shows = [&] {
        std::vector<std::string> rows;
        for (int i = 0; i < combo->count(); ++i) rows.push_back(combo->itemText(i).toStdString());
        rows.push_back("line: " + combo->currentText().toStdString());
        return rows;
    };
    for (int left = 1; left >= 0; --left) {
        AnswerMsgBox(ui::vbYes, "Remove this image ?");
        Press(Form3->cmdDelImage, [&] { return Form3->cboImages.ListCount() == left; });
        const std::vector<std::string> seen = shows();
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(left) + 1);
        for (const std::string& row : seen) EXPECT_EQ(row.find("otter"), std::string::npos) << "the removed picture: " << row;
        if (left == 0) EXPECT_EQ(seen.back(), "line: ") << "nothing is named once no picture is left";
    }
    // The larger layout, once no picture is left, shows none: not the last
    // one removed.
    Press(Form3->cmdZoomIn, [] { return Form3->cmdZoomIn.Caption() == "&Zoom Out"; });
    EXPECT_FALSE(Form3->imgMain.Visible());
    EXPECT_FALSE(Form3->imgMain.Picture());
}

// Back Up Database and Multiple Save As say what they wrote and where, in a
// box the user cannot miss, and after it in the status bar, which shows all
// of it.
TEST_F(KeepingRecords, BackUpAndMultipleSaveAsSayWhatTheyWroteAndWhere) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    auto status = [&] { return QString::fromStdString(f.StatusBar1.Panels(vb::Variant(1)).Text()); };
    // The panel's words as the bar shows them: whole, or how much is cut.
    auto cut = [&](const QString& text) -> std::string {
        QWidget* bar = W(f.StatusBar1);
        if (!bar) return "no status bar";
        for (QLabel* l : bar->findChildren<QLabel*>())
            if (l->text() == text && l->isVisible()) {
                const int need = l->fontMetrics().horizontalAdvance(text), room = l->contentsRect().width();
                return need <= room ? std::string() : std::to_string(need) + " px of text in " + std::to_string(room);
            }
        return "not shown";
    };
    // The box that told it, its lines.
    auto told = [&](const std::string& start) {
        for (const auto& box : Boxes())
            if (box.prompt.rfind(start, 0) == 0) return box.prompt;
        return std::string();
    };
    QAction* backup = MenuBarItem("mnuFileBackupDatabase");
    ASSERT_NE(backup, nullptr);
    AnswerMsgBox(ui::vbOK, "The database was backed up to:");
    backup->trigger();
    ASSERT_TRUE(SettleUntil([&] { return !told("The database was backed up to:").empty(); }, 8000));
    const std::string said = told("The database was backed up to:");
    const std::string copy = said.substr(said.rfind('\r') + 1);
    EXPECT_TRUE(std::filesystem::exists(copy)) << said;
    EXPECT_EQ(status().toStdString(), "  Database backed up to " + copy);
    EXPECT_TRUE(SettleUntil([&] { return cut(status()).empty(); }, 3000)) << cut(status());

    const std::filesystem::path out = S().Root() / "exported";
    QAction* multi = MenuBarItem("mnuFileMultipleSaveAs");
    ASSERT_NE(multi, nullptr);
    multi->trigger();
    ASSERT_TRUE(SettleUntil([] { return mainwin::frmMultipleSaveAs.IsLoaded() && mainwin::frmMultipleSaveAs->Visible(); }, 3000));
    auto& d = *mainwin::frmMultipleSaveAs;
    d.txtFirstRecord.Text("2");
    d.txtLastRecord.Text("4");
    d.txtFileLocation.Text(out.string() + "/");
    d.txtFileName.Text("0001");
    AnswerMsgBox(ui::vbOK, "records were saved as");
    Press(d.cmdStartSave, [&] { return !told("3 records were saved as .txt files in:").empty(); });
    EXPECT_EQ(told("3 records were saved as .txt files in:"),
              "3 records were saved as .txt files in:\r\r" + out.string() + "/");
    EXPECT_TRUE(SettleUntil([&] { return cut(status()).empty(); }, 3000)) << cut(status());
    EXPECT_NE(status().toStdString().find("3 records saved as .txt files in " + out.string()), std::string::npos)
        << status().toStdString();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(out)) files += e.is_regular_file();
    EXPECT_EQ(files, 3);
}

// Back Up Database where the copy cannot take the old one's place (a folder
// of that name is in the way): the user is told the backup failed, the
// status bar claims no backup, and what was in the way is left alone.
TEST_F(KeepingRecords, ABackUpThatCannotTakeTheOldCopysPlaceClaimsNoBackup) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    // The first start's exit left a backup there: a folder takes its place.
    const std::filesystem::path inTheWay = DataFolder() / "Backup" / "eNotra.mdb";
    std::filesystem::remove(inTheWay);
    std::filesystem::create_directories(inTheWay);
    std::ofstream(inTheWay / "kept.txt") << "the user's file";
    auto status = [&] { return f.StatusBar1.Panels(vb::Variant(1)).Text(); };
    AnswerMsgBox(ui::vbOK, "to back up your database:");
    QAction* backup = MenuBarItem("mnuFileBackupDatabase");
    ASSERT_NE(backup, nullptr);
    backup->trigger();
    // The command has ended once its box was answered: the box comes last.
    ASSERT_TRUE(SettleUntil([&] { return Shown("to back up your database:"); }, 8000)) << status();
    EXPECT_EQ(status().find("backed up"), std::string::npos) << status();
    EXPECT_TRUE(std::filesystem::is_directory(inTheWay));
    std::ifstream kept(inTheWay / "kept.txt");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "the user's file");
    std::filesystem::remove_all(inTheWay);  // the exit's own backup finds its place free
}

// A bulleted list under a larger heading, as stored and shown again: every
// bullet is drawn the size of its own item. Bullets on an empty line with
// nothing selected begins a new item, and what is typed next goes into it.
TEST_F(KeepingRecords, BulletsKeepTheirItemsSizeAndBeginOnAnEmptyLine) {
    const std::string item = "\\pard{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'95}}";
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs48 Shopping\\par " + item +
                      "\\fs20 apples\\par " + item + "pears\\par " + item + "plums\\par }";
    for (std::size_t at = 0; (at = rtf.find('\'', at)) != std::string::npos; at += 2) rtf.insert(at, 1, '\'');
    StartWithTextRecords(7, {"INSERT INTO Imports (DocNum, Title, Text1) VALUES (7, 'Shopping', '" + rtf + "')"});
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    auto* edit = qobject_cast<QTextEdit*>(W(c->Text1));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return edit->isVisible() && edit->toPlainText().contains("plums"); }, 3000));
    // The dark pixels of each item's bullet, left of its text.
    auto bullets = [&] {
        std::vector<int> dark;
        const QImage shot = edit->viewport()->grab().toImage();
        const QPoint scroll(edit->horizontalScrollBar()->value(), edit->verticalScrollBar()->value());
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
            if (!b.textList() || !b.layout() || b.layout()->lineCount() == 0) continue;
            const QRectF box = edit->document()->documentLayout()->blockBoundingRect(b);
            const QTextLine line = b.layout()->lineAt(0);
            const QRect marker = QRectF(box.left(), box.top() + line.y(), line.x(), line.height())
                                     .toAlignedRect()
                                     .translated(-scroll);
            int n = 0;
            for (int y = marker.top(); y <= marker.bottom(); ++y)
                for (int x = marker.left(); x <= marker.right(); ++x)
                    if (shot.rect().contains(x, y) && qGray(shot.pixel(x, y)) < 128) ++n;
            dark.push_back(n);
        }
        return dark;
    };
    const std::vector<int> shown = bullets();
    ASSERT_EQ(shown.size(), 3u) << edit->toPlainText().toStdString();
    EXPECT_GT(shown[1], 0) << "a bullet is drawn";
    EXPECT_EQ(shown[0], shown[1]) << "the first bullet is the size of the others";
    EXPECT_EQ(shown[2], shown[1]);

    // A new line under the heading, Bullets with nothing selected, then a
    // word typed at once.
    edit->setFocus();
    QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, edit->cursorRect().center());
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(edit->textCursor().block().textList(), nullptr);
    QAction* bulletsItem = MenuBarItem("mnuFormatBullets");
    ASSERT_NE(bulletsItem, nullptr);
    bulletsItem->trigger();
    KeyIn(edit, "figs and dates");
    EXPECT_TRUE(edit->toPlainText().contains("figs and dates")) << edit->toPlainText().toStdString();
    const QTextBlock typed = edit->textCursor().block();
    EXPECT_EQ(typed.text().toStdString(), "figs and dates");
    EXPECT_NE(typed.textList(), nullptr) << "the new line is an item of the list";
    EXPECT_FALSE(Shown("First select some text in"));
    EXPECT_EQ(bullets().size(), 4u);
}


// Counts the times each top-level window was hidden.
class HideCount : public QObject {
public:
    HideCount() { qApp->installEventFilter(this); }
    ~HideCount() override { qApp->removeEventFilter(this); }
    std::map<QObject*, int> hidden;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ++hidden[o];
        return false;
    }
};

// The Date box's dialog, with the main window maximised: it opens in front,
// modal, over the middle of its owner, and the user can answer it. Its
// window is mapped once: a window hidden and shown again at once to make
// it modal could stay unmapped on an X desktop, holding every other window.
TEST_F(KeepingRecords, TheDateDialogOpensInFrontOverTheMaximisedMainWindow) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    f.WindowState(ui::vbMaximized);
    SettleStep();
    QWidget* main = gui::View::Instance().WindowOf(f);
    ASSERT_NE(main, nullptr);
    bool seen = false, inFront = false, modal = false;
    int hidden = -1;
    QPoint offset;
    HideCount hides;
    OnModal("frmDateChange", [&](ui::Form& form) {
        QWidget* d = gui::View::Instance().WindowOf(form);
        seen = d && d->isVisible();
        hidden = hides.hidden[d];
        if (d) {
            modal = d->windowHandle() && QGuiApplication::modalWindow() == d->windowHandle();
            inFront = d->isActiveWindow() || QApplication::activeWindow() == d;
            offset = d->frameGeometry().center() - main->frameGeometry().center();
        }
        if (auto* cancel = W(mainwin::frmDateChange->cmdCancel)) QTest::mouseClick(cancel, Qt::LeftButton);
        else form.Hide();
    });
    Press(f.txtDate, [] { return !mainwin::frmDateChange.IsLoaded() || !mainwin::frmDateChange->Visible(); });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(inFront);
    EXPECT_EQ(hidden, 0) << "times the dialog's window was hidden while it opened";
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y() << " from the owner's middle";
}

// A title pasted longer than a title holds is cut where the column ends,
// and the user is told.
TEST_F(KeepingRecords, APastedTitleThatIsTooLongIsCutAndTheUserIsTold) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    const std::string longer(300, 'w');
    ui::Clipboard().Clear();
    ui::Clipboard().SetText(longer, ui::vbCFText);
    QWidget* box = W(f.txtTitle);
    ASSERT_NE(box, nullptr);
    DesktopStart::Click(box, box->rect().center());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    AnswerMsgBox(ui::vbOK, "A title holds at most 245 characters.");
    QAction* paste = MenuBarItem("mnuEditPaste");
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_TRUE(SettleUntil([&] { return Shown("A title holds at most 245 characters."); }, 3000));
    EXPECT_TRUE(Shown("its last 55 characters were left out."));
    EXPECT_EQ(f.txtTitle.Text(), longer.substr(0, 245));
}

// A record deleted while the search results list it leaves the list.
TEST_F(KeepingRecords, ADeletedRecordLeavesTheSearchResults) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    OpenSearchTools();
    mainwin::frmSearchForm& s = mainwin::frmSearch.Get();
    ShowTab(1);
    s.str1.Text("");
    Type(s.str1, "Text of");
    Click(s.cmdStartGsearch);
    if (mainwin::frmSearch.IsLoaded()) mainwin::frmSearch.Get().Hide();
    ASSERT_EQ(Hits().size(), 5u);
    ClickHit("Garden Frogs");
    ASSERT_EQ(Current(), 4);
    AnswerMsgBox(ui::vbOK, "Delete Record #4 ?");
    PressButton(f, 6);
    EXPECT_TRUE(SettleUntil([&] { return Current() != 4 && !records::gfRecSwitching; }, 10000));
    std::vector<std::string> hits = Hits();
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, (std::vector<std::string>{"Hedgehogs at Dusk", "Night Owls", "River Otters", "Storks of the Marsh"}));
    EXPECT_EQ(f.txtRecCount.Caption(), "4") << "the count of the results shown";
}

// A title another record has already takes the record's number as its
// mark, in the header, the row and the caption of the record's window.
TEST_F(KeepingRecords, ADuplicateTitlesMarkShowsInTheRecordWindowsCaption) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    QWidget* box = W(f.txtTitle);
    ASSERT_NE(box, nullptr);
    DesktopStart::Click(box, box->rect().center());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    KeyIn(box, "Night Owls");
    QTest::keyClick(box, Qt::Key_Tab);
    const std::string marked = "Night Owls" + records::DupeMark(4);
    EXPECT_TRUE(SettleUntil([&] { return StoredTitle(4) == marked; }, 3000)) << StoredTitle(4);
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    QWidget* window = gui::View::Instance().WindowOf(*c);
    ASSERT_NE(window, nullptr);
    // Once the save's notice has had its time in the caption.
    EXPECT_TRUE(SettleUntil([&] { return window->windowTitle().toStdString() == marked; }, 8000))
        << window->windowTitle().toStdString();
}

// A keyword typed into the entry box for one record is not carried into
// the next one.
TEST_F(KeepingRecords, TheKeywordEntryBoxStartsEmptyOnTheNextRecord) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    QWidget* keys = nullptr;
    ASSERT_NO_FATAL_FAILURE(TypeKeywordOnRecord4(f, "frogs", keys));
    PressButton(f, 3);  // Next
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 5, "Night Owls"); }, 10000));
    EXPECT_EQ(f.txtAddKey.Text(), "");
    EXPECT_EQ(qobject_cast<QLineEdit*>(keys)->text().toStdString(), "");
}

// The same when the next record is a new one: the keyword just added to a
// record, still selected in the entry box, is not left there for the new
// record, where the next press of the add button would file it too.
TEST_F(KeepingRecords, TheKeywordJustAddedIsNotOfferedToANewRecord) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    QWidget* keys = nullptr;
    ASSERT_NO_FATAL_FAILURE(TypeKeywordOnRecord4(f, "frogs", keys));
    DesktopStart::Click(f.cmdAddKey);
    ASSERT_TRUE(SettleUntil([&] { return Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 4") == 1; }, 5000));
    PressButton(f, 5);  // New Record
    ASSERT_TRUE(SettleUntil([&] { return f.txtRecNum.Text() == "7" && f.txtTitle.Text() == "Record #7"; }, 10000))
        << f.txtRecNum.Text();
    EXPECT_EQ(qobject_cast<QLineEdit*>(keys)->text().toStdString(), "");
    DesktopStart::Click(f.cmdAddKey);
    SettleStep();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM KeyWords WHERE DocNum = 7"), 0);
}

// What the header and the Help menu show: every header box named beside
// it, and the online Help items that this copy has no page for greyed,
// with a tip that says why.
TEST_F(KeepingRecords, TheHeaderNamesItsBoxesAndHelpItemsWithoutAPageSayWhyTheyAreGrey) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    const std::pair<ui::Label*, ui::TextBox*> named[] = {
        {&f.Label1, &f.txtTitle}, {&f.Label2, &f.txtURL}, {&f.Label3, &f.txtSource}};
    const char* captions[] = {"Title", "Source", "Notes"};
    for (int i = 0; i < 3; ++i) {
        auto* label = qobject_cast<QLabel*>(W(*named[i].first));
        QWidget* box = W(*named[i].second);
        ASSERT_TRUE(label && box);
        EXPECT_TRUE(label->isVisible()) << captions[i];
        EXPECT_EQ(label->text().toStdString(), captions[i]);
        EXPECT_LE(label->geometry().right(), box->geometry().left()) << captions[i] << " stands left of its box";
        EXPECT_LT(std::abs(label->geometry().center().y() - box->geometry().center().y()), box->height());
    }
    auto* window = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(f));
    ASSERT_NE(window, nullptr);
    for (ui::Menu* item : {&f.mnuHelpFlash, &f.mnuHelpSupport}) {
        QAction* a = MenuAction(window->menuBar(), item->Name());
        ASSERT_NE(a, nullptr) << item->Name();
        EXPECT_FALSE(a->isEnabled()) << item->Name();
        EXPECT_NE(item->ToolTipText().find("page is set up"), std::string::npos) << item->Name();
    }
}

// The program's pauses, watched: `seen` runs as each begins, on the loop
// the program runs on, before the pause itself.
class PauseWatch : public ui::Loop {
public:
    explicit PauseWatch(std::function<void()> seen) : inner_(ui::CurrentLoop()), seen_(std::move(seen)) {
        ui::SetCurrentLoop(this);
    }
    ~PauseWatch() override { ui::SetCurrentLoop(&inner_); }
    void DoEvents() override { inner_.DoEvents(); }
    void DoEventsBetweenSteps() override { inner_.DoEventsBetweenSteps(); }
    void Sleep(std::uint32_t ms) override {
        seen_();
        inner_.Sleep(ms);
    }
    void Wait(std::uint32_t ms) override { inner_.Wait(ms); }
    std::uint32_t GetTickCount() override { return inner_.GetTickCount(); }
    int PauseScale() const override { return inner_.PauseScale(); }
    void Post(std::function<void()> work) override { inner_.Post(std::move(work)); }
    int StartTimer(std::uint32_t ms, std::function<void()> tick) override { return inner_.StartTimer(ms, std::move(tick)); }
    void StopTimer(int id) override { inner_.StopTimer(id); }
    void RunUntil(const std::function<bool()>& done, ui::Form* form) override { inner_.RunUntil(done, form); }
    int WatchReadable(int fd, std::function<void()> ready) override { return inner_.WatchReadable(fd, std::move(ready)); }
    void StopWatching(int id) override { inner_.StopWatching(id); }

private:
    ui::Loop& inner_;
    std::function<void()> seen_;
};

// Exit backs the database up (a new collection's set-up turns that on):
// the notice up meanwhile says what is done, and the screen shows it
// painted, its words on its background, while the copy is made.
TEST_F(KeepingRecords, TheExitsBackupNoticeSaysWhatItDoesAndIsPaintedDuringTheCopy) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    const std::filesystem::path copy = DataFolder() / "Backup" / "eNotra.mdb";
    std::filesystem::remove(copy);
    std::string said;
    QImage shot;
    QRect words;
    {
        PauseWatch watch([&] {
            ui::Form* m = ui::FindForm("frmMessage");
            if (!said.empty() || !m || !m->Visible()) return;
            auto* label = qobject_cast<QLabel*>(W(static_cast<frmMessageForm*>(m)->Label1));
            QWidget* window = gui::View::Instance().WindowOf(*m);
            if (!label || !window || !window->screen()) return;
            said = label->text().toStdString();
            words = QRect(label->mapTo(window, QPoint(0, 0)), label->size());
            shot = window->screen()->grabWindow(window->winId()).toImage();
        });
        Exit(true);
    }
    EXPECT_NE(said.find("Backing up your database to"), std::string::npos) << said;
    EXPECT_NE(said.find((DataFolder() / "Backup").string()), std::string::npos) << said;
    ASSERT_FALSE(shot.isNull()) << "nothing of the notice reached the screen";
    SaveShot(shot, "exit_backup_notice.png");
    const QRect area = words.intersected(shot.rect());
    ASSERT_FALSE(area.isEmpty());
    int background = 0, ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - 245) < 8 && std::abs(c.green() - 245) < 8 && std::abs(c.blue() - 237) < 8) ++background;
            else if (c.lightness() < 110) ++ink;
        }
    EXPECT_GT(background, area.width() * area.height() / 2) << "the notice's own background";
    EXPECT_GT(ink, 20) << "its words";
    EXPECT_TRUE(std::filesystem::exists(copy));
}

// A press on a favourites folder whose pointer slips onto the next row by
// less than the desktop's drag distance is a click: no drag, nothing moved,
// no question. The tree's hints name the plain drag the tree answers to.
TEST_F(KeepingRecords, ASlipOntoTheNextRowShorterThanTheDragDistanceMovesNothing) {
    mainwin::Form1Form& f = StartWithTextRecords(3);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 3, "Hedgehogs at Dusk"); }, 3000));
    MakeFolders(f, {"Misc", "Birds"});
    QTreeWidget* t = Tree();
    ASSERT_TRUE(Item("Misc") && Item("Birds"));
    const QRect misc = t->visualItemRect(Item("Misc")), birds = t->visualItemRect(Item("Birds"));
    ASSERT_EQ(birds.top(), misc.bottom() + 1) << "the two rows stand one under the other";
    const QPoint from(misc.center().x(), misc.bottom() - 1);
    const QPoint to = from + QPoint(0, std::max(3, QApplication::startDragDistance() / 2));
    ASSERT_TRUE(birds.contains(to)) << "the slip ends on the next row";
    QTest::mouseMove(t->viewport(), from);
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(t->viewport(), to);
    SettleStep();
    EXPECT_FALSE(f.mbIndrag) << "no drag began";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, to);
    SettleStep();
    EXPECT_FALSE(Shown("make this drag and drop ?"));
    EXPECT_TRUE(TreeChildren("Birds").empty());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM tv AS c, tv AS p WHERE c.[text] = 'Misc' AND c.parent = p.[key]"), 0);

    // The hints: the status bar's, the popup's item and the box it shows.
    QTest::mouseMove(t->viewport(), birds.center());
    EXPECT_TRUE(SettleUntil([&] { return f.StatusBar1.Panels(vb::Variant(1)).Text().find("Drag an item") != std::string::npos; },
                            3000));
    EXPECT_NE(f.mnuTVAlt.Caption().find("Drag"), std::string::npos) << f.mnuTVAlt.Caption();
    AnswerMsgBox(ui::vbOK, "drag and drop  a folder");
    ChoosePopupItem("mnuTVAlt");
    QTest::mouseClick(t->viewport(), Qt::RightButton, {}, birds.center());
    EXPECT_TRUE(SettleUntil([&] { return Shown("press the mouse"); }, 3000));
}

// Help > E-mail Support hands the request to the desktop's mail program,
// addressed to support; with no mail program the user is told where to
// write.
TEST_F(KeepingRecords, EmailSupportHandsTheRequestToTheMailProgramOrSaysWhereToWrite) {
    mainwin::Form1Form& f = StartWithTextRecords(4);
    ASSERT_TRUE(SettleUntil([&] { return HeaderShows(f, 4, "Garden Frogs"); }, 3000));
    for (const bool mailProgram : {true, false}) {
        SCOPED_TRACE(mailProgram ? "a mail program" : "none");
        auto handOff = std::make_shared<os::RecordingMailHandOff>();
        handOff->answer = mailProgram;
        if (!mailProgram) handOff->program.clear();
        os::SetMailHandOff(handOff);
        AnswerMsgBox(ui::vbOK, "This will e-mail a support");
        AnswerMsgBox(ui::vbOK, "The error log is now on the clipboard");
        if (!mailProgram) AnswerMsgBox(ui::vbOK, "No e-mail program opened");
        QAction* item = MenuBarItem("mnuHelpEmail");
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_TRUE(SettleUntil([&] { return !handOff->sent.empty(); }, 5000));
        SettleStep();
        os::SetMailHandOff(nullptr);
        ASSERT_EQ(handOff->sent.size(), 1u);
        const os::MailMessage& m = handOff->sent[0].message;
        ASSERT_EQ(m.recipients.size(), 1u);
        EXPECT_EQ(m.recipients[0].address, app::SupportAddress());
        EXPECT_EQ(m.subject, "eNotra Support Request");
        EXPECT_EQ(Shown("Please write to " + app::SupportAddress()), !mailProgram);
    }
}

}  // namespace
}  // namespace programtest
