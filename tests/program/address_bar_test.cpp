// The browser bar as its user works it on the desktop: an address typed
// into the address box and entered opens in the online browser and joins
// the history; Back and Forward step between two served pages with the
// buttons following; F5 reloads the page, F6 puts the keys into the box, F4
// opens its list; at the next start the list still holds the addresses and
// the settings keep no password.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/settings.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "main_window_start.h"
#include "mainwin/form1.h"
#include "platform/ui/form.h"
#include "support/http/test_server.h"

namespace programtest {
namespace {

namespace fs = std::filesystem;

class AddressBar : public MainWindowStart {
protected:
    // The address typed key by key into the box and entered.
    void Enter(mainwin::Form1Form& f, const std::string& address) {
        auto* box = qobject_cast<QComboBox*>(W(f.txtAddress));
        ASSERT_NE(box, nullptr);
        // A click into the box gives it the keys.
        Click(box, box->rect().center());
        Settle(100);
        EXPECT_EQ(ui::FocusedControl(), &f.txtAddress);
        // What the box shows goes, key by key, wherever the caret stands.
        for (std::size_t i = f.txtAddress.Text().size(); i > 0; --i) {
            QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
            QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        }
        ASSERT_EQ(f.txtAddress.Text(), "");
        KeyIn(box->lineEdit(), address);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        Settle(300);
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
    StartProgram(true);
    Exit(true);
    const fs::path served = S().Root() / "served";
    fs::create_directories(served);
    std::ofstream(served / "one.htm") << "<html><body><p>The first served page</p></body></html>";
    std::ofstream(served / "two.htm") << "<html><body><p>The second served page</p></body></html>";
    testhttp::Server server{served};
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
    Settle(300);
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
    StartProgram(true);
    Exit(true);
    const fs::path served = S().Root() / "served";
    fs::create_directories(served);
    std::ofstream(served / "home.htm") << "<html><body><p>The home page of this user</p></body></html>";
    std::ofstream(served / "other.htm") << "<html><body><p>Another served page</p></body></html>";
    testhttp::Server server{served};
    const std::string home = server.Url("/home.htm");
    const std::string other = server.Url("/other.htm");
    Sql("UPDATE UserSelections SET PrefText01 = '" + home + "', Pref11 = True");

    mainwin::Form1Form& f = StartProgram(false);
    nav::gbDropHintShown = true;
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    auto hover = [&](QWidget* w) {
        ASSERT_NE(w, nullptr);
        for (int dx : {-4, 0}) QTest::mouseMove(w, w->rect().center() + QPoint(dx, 0));
        Settle(100);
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

TEST_F(AddressBar, AClickOnTheSourceAddressOpensItInTheOnlineBrowser) {
    StartProgram(true);
    Exit(true);
    const fs::path served = S().Root() / "served";
    fs::create_directories(served);
    std::ofstream(served / "source.htm") << "<html><body><p>The page the record came from</p></body></html>";
    std::ofstream(served / "news.htm") << "<html><body><p>The news feed page</p></body></html>";
    testhttp::Server server{served};
    // A web address, and a feed's, which shows the hand and opens the page
    // it is read from. The online browser leaves the record's fields off, so
    // each gets a start of its own.
    struct Case {
        std::string source, opens, words;
    };
    const Case cases[] = {
        {server.Url("/source.htm"), server.Url("/source.htm"), "The page the record came from"},
        {"feed://" + server.Url("/news.htm").substr(7), server.Url("/news.htm"), "The news feed page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        mainwin::Form1Form& f = StartProgram(false);
        nav::gbDropHintShown = true;
        ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
        f.txtURL.Text(c.source);
        // The pointer comes in over the box and moves across it.
        for (int dx : {-6, 0}) QTest::mouseMove(W(f.txtURL), W(f.txtURL)->rect().center() + QPoint(dx, 0));
        Settle(100);
        EXPECT_EQ(f.txtURL.MousePointer(), ui::vbCustom);
        Click(f.txtURL);
        ASSERT_TRUE(Shows(c.words));
        EXPECT_EQ(f.txtAddress.Text(), c.opens);
        Exit(true);
    }
    EXPECT_GE(server.Requests("/source.htm"), 1);
    EXPECT_GE(server.Requests("/news.htm"), 1);

    // Words that are not a web address show no hand and open nothing.
    mainwin::Form1Form& f = StartProgram(false);
    ASSERT_TRUE(SettleUntil([] { return !gfStartup; }, 15000));
    const int before = child::giLastBrowser;
    f.txtURL.Text("javascript:alert(1)");
    for (int dx : {-6, 0}) QTest::mouseMove(W(f.txtURL), W(f.txtURL)->rect().center() + QPoint(dx, 0));
    Settle(100);
    EXPECT_EQ(f.txtURL.MousePointer(), ui::vbDefault);
    Click(f.txtURL);
    Settle(500);
    EXPECT_EQ(child::giLastBrowser, before);
    Exit(true);
}

}  // namespace
}  // namespace programtest
