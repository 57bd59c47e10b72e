// The browser bar as its user works it on the desktop: an address typed
// into the address box and entered opens in the online browser and joins
// the history; Back and Forward step between two served pages with the
// buttons following; F5 reloads the page, F6 puts the keys into the box, F4
// opens its list, and an address chosen from it by the keys or the mouse
// opens; a first click selects the address, typing completes it from the
// history with the list open, a second click places the caret; text dropped
// on the box stays there until Enter; a folder entered opens
// the explorer there; Search opens the browser's search page; the "Address"
// label's tip shows a long address whole; at the next start the list still
// holds the addresses and the settings keep no password.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/ui/form.h"
#include "support/http/test_server.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class AddressBar : public MainWindowStart {
protected:
    // The address typed key by key into the box and entered; the caller
    // waits for what it opens.
    void Enter(mainwin::Form1Form& f, const std::string& address) {
        Type(f, address);
        if (HasFatalFailure()) return;
        auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    // The box's text replaced, key by key, by `address`.
    void Type(mainwin::Form1Form& f, const std::string& address) {
        auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
        ASSERT_NE(box, nullptr);
        // A click into the box gives it the keys.
        Click(box, box->rect().center());
        SettleUntil([&] { return ui::FocusedControl() == &f.txtAddress; }, 2000);
        EXPECT_EQ(ui::FocusedControl(), &f.txtAddress);
        // What the box shows goes, key by key, wherever the caret stands.
        for (std::size_t i = f.txtAddress.Text().size(); i > 0; --i) {
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
            QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        }
        ASSERT_EQ(f.txtAddress.Text(), "");
        KeyIn(box->lineEdit(), address);
    }
    // The first start's questions answered, then pages (file name, the
    // words each shows) in a folder for the local server to serve.
    fs::path ServedPages(const std::vector<std::pair<std::string, std::string>>& pages) {
        StartProgram(true);
        Exit(true);
        const fs::path served = S().Root() / "served";
        fs::create_directories(served);
        for (const auto& [name, words] : pages)
            std::ofstream(served / name) << "<html><body><p>" << words << "</p></body></html>";
        return served;
    }
    // The program started, `address` entered in the box and its page shown.
    mainwin::Form1Form& StartAt(const std::string& address, const std::string& words) {
        mainwin::Form1Form& f = StartProgram(false);
        nav::gbDropHintShown = true;
        EXPECT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
        Enter(f, address);
        EXPECT_TRUE(Shows(words));
        return f;
    }
    child::frmChildForm* Online() {
        const int slot = child::giLastBrowser;
        return slot > 0 ? child::MDI(slot) : nullptr;
    }
    bool Shows(const std::string& words) {
        return SettleUntil(
            [&] {
                child::frmChildForm* c = Online();
                return c && PageText(c->WebBrowser1).find(words) != std::string::npos;
            },
            15000);
    }
    static std::vector<std::string> History(mainwin::Form1Form& f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.txtAddress.ListCount(); ++i) out.push_back(f.txtAddress.List(i));
        return out;
    }
    // Every file under the home whose text holds `part`.
    std::vector<std::string> FilesHolding(const std::string& part) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(S().Root(), fs::directory_options::skip_permission_denied)) {
            if (!e.is_regular_file() || e.file_size() > 4'000'000) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            if (ss.str().find(part) != std::string::npos) out.push_back(e.path().string());
        }
        return out;
    }
};

TEST_F(AddressBar, AnEnteredAddressOpensJoinsTheHistoryAndBackAndForwardStepBetweenPages) {
    testhttp::Server server{ServedPages({{"one.htm", "The first served page"}, {"two.htm", "The second served page"}})};
    const std::string one = server.Url("/one.htm"), two = server.Url("/two.htm");
    // The first address carries a login the history must not keep.
    const std::string withLogin = "http://reader:s3cretword@" + one.substr(7);

    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;  // the first live page's hint is not this test's business
    // The start keeps the focus off the box until its display check ran.
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    EXPECT_EQ(f.cmdBackWB.ToolTipText(), "Go Back");
    EXPECT_EQ(f.cmdRefreshWB.ToolTipText(), "Reload the Current Web Page");
    Enter(f, withLogin);
    ASSERT_TRUE(Shows("first served page"));
    Enter(f, two);
    ASSERT_TRUE(Shows("second served page"));
    EXPECT_EQ(History(f), (std::vector<std::string>{two, one}));

    // Back: the first page again, Forward possible; Forward: the second.
    EXPECT_TRUE(SettleUntil([&] { return W(f.cmdBackWB)->isEnabled(); }, 5000));
    Click(f.cmdBackWB);
    EXPECT_TRUE(Shows("first served page"));
    EXPECT_TRUE(SettleUntil([&] { return W(f.cmdForwardWB)->isEnabled(); }, 5000));
    Click(f.cmdForwardWB);
    EXPECT_TRUE(Shows("second served page"));
    EXPECT_TRUE(SettleUntil([&] { return W(f.cmdBackWB)->isEnabled() && !W(f.cmdForwardWB)->isEnabled(); }, 5000));

    // The Refresh button and F5 in the child reload the page from the server.
    const int before = server.Requests("/two.htm");
    Click(f.cmdRefreshWB);
    EXPECT_TRUE(SettleUntil([&] { return server.Requests("/two.htm") > before; }, 8000));
    const int afterButton = server.Requests("/two.htm");
    child::frmChildForm* online = Online();
    ASSERT_NE(online, nullptr);
    QWidget* childWindow = gui::View::Instance().WindowOf(*online);
    ASSERT_NE(childWindow, nullptr);
    QTest::keyClick(childWindow, Qt::Key_F5);
    EXPECT_TRUE(SettleUntil([&] { return server.Requests("/two.htm") > afterButton; }, 8000));
    // F6 puts the keys into the address box; F4 opens its list.
    QTest::keyClick(childWindow, Qt::Key_F6);
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    EXPECT_TRUE(SettleUntil([&] { return box->hasFocus() || box->lineEdit()->hasFocus(); }, 2000));
    QTest::keyClick(gui::View::Instance().WindowOf(f), Qt::Key_F4);
    EXPECT_TRUE(SettleUntil([&] { return f.txtAddress.DroppedDown(); }, 2000));
    f.txtAddress.ShowDropDown(false);
    Exit(true);

    // The next start: the list as it was, and no password anywhere.
    mainwin::Form1Form& again = StartProgram(false);
    EXPECT_EQ(History(again), (std::vector<std::string>{two, one}));
    Exit(true);
    EXPECT_EQ(GetSetting("HistoryList", "ComboCount"), "1");
    EXPECT_EQ(FilesHolding("s3cretword"), std::vector<std::string>{});
}

TEST_F(AddressBar, HomeOpensTheHomePageInOneOnlineBrowserAndTheButtonsTipsNameWhatEachDoes) {
    testhttp::Server server{
        ServedPages({{"home.htm", "The home page of this user"}, {"other.htm", "Another served page"}})};
    const std::string home = server.Url("/home.htm");
    const std::string other = server.Url("/other.htm");
    Sql("UPDATE UserSelections SET PrefText01 = '" + home + "', Pref11 = True");

    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    auto hover = [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        for (int dx : {-4, 0}) QTest::mouseMove(w, w->rect().center() + QPoint(dx, 0));
        SettleStep();
    };
    struct Tip {
        ui::CommandButton* button;
        std::string tip;
    };
    const Tip tips[] = {
        {&f.cmdStopWB, "Stop All Browser Activity"},
        {&f.cmdRefreshWB, "Reload the Current Web Page"},
        {&f.cmdSearchWB, "Search the Web"},
        {&f.cmdHomeWB, "Go to " + home},
    };
    for (const Tip& t : tips) {
        hover(W(*t.button));
        EXPECT_EQ(W(*t.button)->toolTip().toStdString(), t.tip);
    }

    // Home: a new online browser at the home page; the box shows where.
    Click(f.cmdHomeWB);
    ASSERT_TRUE(Shows("The home page of this user"));
    EXPECT_EQ(f.txtAddress.Text(), home);
    const int slot = child::giLastBrowser;
    // Elsewhere, and Home again: the same online browser goes back home.
    Enter(f, other);
    ASSERT_TRUE(Shows("Another served page"));
    Click(f.cmdHomeWB);
    ASSERT_TRUE(Shows("The home page of this user"));
    EXPECT_EQ(child::giLastBrowser, slot);
    // Stop over a shown page leaves it shown.
    Click(f.cmdStopWB);
    EXPECT_TRUE(Shows("The home page of this user"));
    Exit(true);
}

TEST_F(AddressBar, AnAddressChosenFromTheListByKeysOrMouseOpensAndTheBoxTakesTheBrowsersAddress) {
    testhttp::Server server{ServedPages({{"one.htm", "The first listed page"}, {"two.htm", "The second listed page"}})};
    const std::string one = server.Url("/one.htm"), two = server.Url("/two.htm");
    const std::map<std::string, std::pair<std::string, std::string>> pages{
        {one, {"/one.htm", "first listed page"}}, {two, {"/two.htm", "second listed page"}}};

    mainwin::Form1Form& f = StartAt(one, "first listed page");
    ASSERT_FALSE(HasFailure());
    Enter(f, two);
    ASSERT_TRUE(Shows("second listed page"));
    ASSERT_EQ(History(f), (std::vector<std::string>{two, one}));
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_NE(box, nullptr);
    QAbstractItemView* list = box->view();

    // The mouse first, while the box still holds the address typed into
    // it: leaving typed text is what used to choose for the click.
    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "by the mouse" : "by the keys");
        // The address the box does not show (a choice of the one it shows
        // would open that page whatever was clicked).
        const std::vector<std::string> history = History(f);
        ASSERT_EQ(history.size(), 2u);
        const int other = history[0] == f.txtAddress.Text() ? 1 : 0;
        const std::string chosen = history[other];
        ASSERT_NE(chosen, f.txtAddress.Text());
        const auto& [path, words] = pages.at(chosen);
        const int before = server.Requests(path);
        if (mouse) {
            // The arrow at the box's right end opens the list; a click on
            // the other address chooses it.
            Click(box, QPoint(box->width() - 6, box->height() / 2));
            ASSERT_TRUE(SettleUntil([&] { return list->isVisible(); }, 3000));
            const QModelIndex row = list->model()->index(other, 0);
            ASSERT_EQ(row.data().toString().toStdString(), chosen);
            // The pointer goes to the row, which the list marks as the one
            // under it. A list opened by a click ignores a release within
            // the double-click time unless the pointer has moved away from
            // that click since, as it has once the row is marked.
            const QPoint at = list->visualRect(row).center();
            QTest::mouseMove(list->viewport(), at);
            ASSERT_TRUE(SettleUntil([&] { return list->currentIndex() == row; }, 3000));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            // F4 opens the list, also with the online browser's window
            // active (its own menus in place of the main window's); the
            // arrow keys go to the other address and Enter chooses it.
            Click(box, box->rect().center());
            ASSERT_TRUE(SettleUntil([&] { return ui::FocusedControl() == &f.txtAddress; }, 2000));
            QTest::keyClick(gui::View::Instance().WindowOf(f), Qt::Key_F4);
            ASSERT_TRUE(SettleUntil([&] { return list->isVisible(); }, 3000));
            for (int i = 0; i < 3 && list->currentIndex().row() != other; ++i) {
                QTest::keyClick(list, list->currentIndex().row() < other ? Qt::Key_Down : Qt::Key_Up);
                SettleStep();
            }
            ASSERT_EQ(list->currentIndex().data().toString().toStdString(), chosen);
            QTest::keyClick(list, Qt::Key_Return);
        }
        EXPECT_TRUE(Shows(words));
        EXPECT_GT(server.Requests(path), before);
        // The list closes; the box holds the chosen address, and once the
        // browser is there, the browser's own.
        EXPECT_TRUE(SettleUntil([&] { return !list->isVisible(); }, 3000));
        EXPECT_FALSE(f.txtAddress.DroppedDown());
        EXPECT_TRUE(SettleUntil([&] { return !f.Timer29.Enabled() && f.txtAddress.Text() == chosen; }, 5000))
            << f.txtAddress.Text();
        child::frmChildForm* online = Online();
        ASSERT_NE(online, nullptr);
        EXPECT_EQ(online->WebBrowser1.LocationURL(), chosen);
    }
    Exit(true);
}

TEST_F(AddressBar, AClickSelectsTheAddressTypingCompletesItAndASecondClickPlacesTheCaret) {
    testhttp::Server server{ServedPages({{"one.htm", "The first served page"}, {"two.htm", "The second page"}})};
    const std::string one = server.Url("/one.htm"), two = server.Url("/two.htm");
    mainwin::Form1Form& f = StartAt(one, "first served page");
    ASSERT_FALSE(HasFailure());
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_NE(box, nullptr);
    QLineEdit* edit = box->lineEdit();
    // A key goes where Qt sends the user's keys: to the open list while it
    // is open, else to the widget with the focus.
    const auto press = [&](Qt::Key key, char c = 0) {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* to = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        if (c) QTest::keyClick(to, c);
        else QTest::keyClick(to, key);
        SettleStep();
    };

    // The first click into the box selects the whole address.
    // (The user's clicks land on the edit part, the widget under the pointer.)
    Click(f.TreeView1);
    ASSERT_NE(ui::FocusedControl(), &f.txtAddress);
    Click(edit, edit->rect().center());
    EXPECT_EQ(f.txtAddress.SelStart(), 0);
    EXPECT_EQ(f.txtAddress.SelLength(), static_cast<int>(one.size()));
    EXPECT_EQ(edit->selectedText().toStdString(), one);

    // Typing replaces it; the history completes the address and opens the
    // list, and the keys still go into the box.
    press(Qt::Key_unknown, 'h');
    EXPECT_EQ(f.txtAddress.Text(), one);
    EXPECT_EQ(f.txtAddress.SelStart(), 1);
    EXPECT_EQ(f.txtAddress.SelLength(), static_cast<int>(one.size()) - 1);
    EXPECT_TRUE(box->view()->isVisible());
    for (char c : two.substr(1)) press(Qt::Key_unknown, c);
    EXPECT_EQ(f.txtAddress.Text(), two);
    EXPECT_FALSE(box->view()->isVisible()) << "no entry begins so";

    // A second click puts the caret where it lands, and typing goes there.
    const int tenth = QFontMetrics(edit->font()).horizontalAdvance(edit->text().left(10));
    Click(edit, QPoint(2 + tenth, edit->height() / 2));
    const int at = edit->cursorPosition();
    ASSERT_GT(at, 0);
    ASSERT_LT(at, static_cast<int>(two.size()));
    EXPECT_EQ(f.txtAddress.SelStart(), at);
    EXPECT_EQ(f.txtAddress.SelLength(), 0);
    press(Qt::Key_unknown, 'x');
    EXPECT_EQ(f.txtAddress.Text(), two.substr(0, at) + "x" + two.substr(at));
    press(Qt::Key_Backspace);
    EXPECT_EQ(f.txtAddress.Text(), two);

    press(Qt::Key_Return);
    EXPECT_TRUE(Shows("The second page"));
    // The navigation writes the browser's address into the box as it
    // completes, and such a write is what could open the list: the check
    // comes once the page's load is over and the address's guard ran out.
    EXPECT_TRUE(SettleUntil(
        [&] {
            child::frmChildForm* online = Online();
            return box->view()->isVisible() ||
                   (online && !online->WebBrowser1.Busy() &&
                    online->WebBrowser1.ReadyState() == web::READYSTATE_COMPLETE && !mainwin::Form1a->Timer20.Running());
        },
        10000));
    SettleStep();
    EXPECT_FALSE(box->view()->isVisible()) << "Enter leaves the list closed";

    // Typing that the history completes opens the list; Enter opens the
    // completed address and closes the list.
    Click(f.TreeView1);
    Click(edit, edit->rect().center());
    press(Qt::Key_unknown, 'h');
    ASSERT_TRUE(box->view()->isVisible());
    const std::string completed = f.txtAddress.Text();
    press(Qt::Key_Return);
    EXPECT_TRUE(SettleUntil([&] { return !box->view()->isVisible(); }, 3000)) << "the list closes on Enter";
    EXPECT_FALSE(f.txtAddress.DroppedDown());
    EXPECT_TRUE(Shows(completed == one ? "The first served page" : "The second page")) << completed;
    Exit(true);
}

TEST_F(AddressBar, TextDroppedOnTheBoxTakesOneLineAndOpensOnlyOnEnter) {
    testhttp::Server server{ServedPages({{"one.htm", "The first served page"}, {"two.htm", "The dropped page"}})};
    const std::string one = server.Url("/one.htm"), two = server.Url("/two.htm");
    const fs::path file = S().WriteFile(S().Home() / "dropped" / "notes.txt", "words in a file");

    mainwin::Form1Form& f = StartAt(one, "first served page");
    ASSERT_FALSE(HasFailure());
    auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
    ASSERT_NE(box, nullptr);
    QWidget* edit = box->lineEdit();
    // The drag comes over the box's edit part and is let go there; the
    // answer is whether the box took it.
    const auto drop = [&](QMimeData& mime) {
        const bool took = DropOn(edit, QPoint(10, edit->height() / 2), &mime, Qt::CopyAction) != Qt::IgnoreAction;
        SettleStep();
        return took;
    };

    QMimeData lines;
    lines.setText(QString::fromStdString(two + "\r\nsecond line"));
    EXPECT_TRUE(drop(lines));
    EXPECT_EQ(f.txtAddress.Text(), two + " second line");
    EXPECT_EQ(box->lineEdit()->text().toStdString(), two + " second line");

    QMimeData files;  // a file from the file manager carries no text
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    EXPECT_FALSE(drop(files));
    EXPECT_EQ(f.txtAddress.Text(), two + " second line");

    QMimeData address;
    address.setText(QString::fromStdString(two));
    EXPECT_TRUE(drop(address));
    EXPECT_EQ(f.txtAddress.Text(), two);
    // The drop only writes the box, and the step after it ran that write's
    // change handling. An opening would send the online browser to the
    // address, which counts it busy from that moment: the window ends on
    // that; its half second is a margin for work the change set going later.
    child::frmChildForm* online = Online();
    ASSERT_NE(online, nullptr);
    EXPECT_FALSE(SettleUntil([&] { return server.Requests("/two.htm") > 0 || online->WebBrowser1.Busy(); }, 500));
    EXPECT_EQ(server.Requests("/two.htm"), 0) << "a drop opens nothing by itself";
    ASSERT_TRUE(Shows("first served page"));
    // Enter opens it.
    Click(box, box->rect().center());
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(Shows("The dropped page"));
    EXPECT_EQ(server.Requests("/two.htm"), 1);
    Exit(true);
}

TEST_F(AddressBar, AFolderEnteredInTheBoxOpensTheExplorerThere) {
    StartProgram(true);
    Exit(true);
    const fs::path folder = S().Root() / "Letters to keep";
    fs::create_directories(folder);
    std::ofstream(folder / "first letter.txt") << "Dear reader";

    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    // The user looks and closes the explorer.
    AnswerFileDialog(std::nullopt);
    const int browserBefore = child::giLastBrowser;
    const std::size_t seen = Services().Records().size();
    Enter(f, folder.string());
    std::vector<ui::HeadlessServices::Record> dialogs;
    SettleUntil(
        [&] {
            dialogs.clear();
            const auto& r = Services().Records();
            for (std::size_t i = seen; i < r.size(); ++i)
                if (r[i].kind == "ShowOpen") dialogs.push_back(r[i]);
            return !dialogs.empty();
        },
        5000);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_NE(dialogs[0].title.find("eNotra Explorer"), std::string::npos) << dialogs[0].title;
    // It opens on the folder typed (given with its closing separator).
    EXPECT_EQ(fs::path(dialogs[0].prompt).lexically_normal(), (folder / "").lexically_normal()) << dialogs[0].prompt;
    EXPECT_TRUE(dialogs[0].modeless) << "the main window stays usable beside the explorer";
    // A folder is not a web page: no online browser opened for it.
    EXPECT_EQ(child::giLastBrowser, browserBefore);
    Exit(true);
}

TEST_F(AddressBar, SearchOpensAnOnlineBrowserAtItsSearchPage) {
    StartProgram(true);
    Exit(true);
    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    // No child yet: the button opens one.
    ASSERT_EQ(Online(), nullptr);
    Click(f.cmdSearchWB);
    ASSERT_TRUE(SettleUntil([&] { return Online() != nullptr; }, 10000));
    child::frmChildForm* online = Online();
    EXPECT_EQ(child::fState(child::giLastBrowser).Icon, "online");
    web::WebBrowser& wb = online->WebBrowser1;
    EXPECT_TRUE(SettleUntil([&] { return !wb.SearchPage().empty() && wb.LocationURL() == wb.SearchPage(); }, 10000))
        << wb.LocationURL();
    Exit(true);
}

TEST_F(AddressBar, TheAddressLabelsTipShowsALongAddressWhole) {
    StartProgram(true);
    Exit(true);
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    QWidget* label = W(f.lblURL);
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isVisible());
    // What lies under the label's middle is the label: nothing covers it.
    QWidget* window = label->window();
    const QPoint middle = label->mapTo(window, label->rect().center());
    EXPECT_EQ(window->childAt(middle), label);
    auto hover = [&] {
        for (int dx : {-4, 0}) QTest::mouseMove(label, label->rect().center() + QPoint(dx, 0));
        SettleStep();
    };
    struct Case {
        std::string address, tip;
    };
    const std::string longOne = "http://www.example.org/a/rather/long/path/to/a/page.htm";
    const Case cases[] = {{longOne, longOne}, {"http://short.example/", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Type(f, c.address);
        ASSERT_TRUE(SettleUntil([&] { return f.txtAddress.Text() == c.address; }, 2000)) << f.txtAddress.Text();
        hover();
        EXPECT_EQ(label->toolTip().toStdString(), c.tip);
    }
    Exit(true);
}

// A web address in the source box, and a feed's, show the hand and open
// the page (a feed's: the page it is read from) in the online browser;
// words that are not a web address show no hand and open nothing. The
// online browser leaves the record's fields off, so each gets a start of
// its own.
class SourceAddress : public AddressBar {
protected:
    void SetUp() override {
        AddressBar::SetUp();
        server = std::make_unique<testhttp::Server>(
            ServedPages({{"source.htm", "The page the record came from"}, {"news.htm", "The news feed page"}}));
    }
    void TearDown() override {
        server.reset();
        AddressBar::TearDown();
    }
    // `source` put in the box, the pointer moved across it, and the box
    // clicked: it opens `opens`, whose page shows `words`.
    void ClickOpens(const std::string& source, const std::string& opens, const std::string& words) {
        SCOPED_TRACE(source);
        mainwin::Form1Form& f = StartProgram(false);
        nav::gbDropHintShown = true;
        ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
        f.txtURL.Text(source);
        // The pointer comes in over the box and moves across it.
        for (int dx : {-6, 0}) QTest::mouseMove(W(f.txtURL), W(f.txtURL)->rect().center() + QPoint(dx, 0));
        SettleStep();
        EXPECT_EQ(f.txtURL.MousePointer(), ui::vbCustom);
        Click(f.txtURL);
        ASSERT_TRUE(Shows(words));
        EXPECT_EQ(f.txtAddress.Text(), opens);
        Exit(true);
    }
    std::unique_ptr<testhttp::Server> server;
};

TEST_F(SourceAddress, AClickOnAWebAddressOpensItInTheOnlineBrowser) {
    ClickOpens(server->Url("/source.htm"), server->Url("/source.htm"), "The page the record came from");
    EXPECT_GE(server->Requests("/source.htm"), 1);
}

TEST_F(SourceAddress, AClickOnAFeedsAddressOpensThePageItIsReadFrom) {
    ClickOpens("feed://" + server->Url("/news.htm").substr(7), server->Url("/news.htm"), "The news feed page");
    EXPECT_GE(server->Requests("/news.htm"), 1);
}

TEST_F(SourceAddress, WordsThatAreNotAWebAddressShowNoHandAndOpenNothing) {
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    const int before = child::giLastBrowser;
    f.txtURL.Text("javascript:alert(1)");
    for (int dx : {-6, 0}) QTest::mouseMove(W(f.txtURL), W(f.txtURL)->rect().center() + QPoint(dx, 0));
    SettleStep();
    EXPECT_EQ(f.txtURL.MousePointer(), ui::vbDefault);
    // The click's step ran what the click set going: a browser opens from
    // the click's handler. The window ends as soon as one opens; its half
    // second is a margin for work the handler set going later.
    Click(f.txtURL);
    EXPECT_FALSE(SettleUntil([&] { return child::giLastBrowser != before; }, 500));
    EXPECT_EQ(child::giLastBrowser, before);
    Exit(true);
}

}  // namespace
}  // namespace programtest
