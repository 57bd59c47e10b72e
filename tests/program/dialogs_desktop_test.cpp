// The preferences, the About box and a help page on the desktop view, as
// the user sees them: real windows, the help page in Qt WebEngine, and
// pictures saved for a look by eye.
#include <gtest/gtest.h>

#include <algorithm>

#include <QStyle>

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <fstream>

#include "app/errlog.h"
#include "app/globals.h"
#include "platform/vb/strings.h"
#include "app/startup.h"
#include "desktop_fixture.h"
#include "dialogs/frm_about.h"
#include "dialogs/frm_help.h"
#include "dialogs/frm_prefs.h"
#include "capture/droptarget/form4.h"
#include "dialogs/frm_tip.h"
#include "favorites/newnode.h"
#include "main_window_start.h"
#include "mainwin/date_dialog.h"
#include "mainwin/goto_dialog.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/progress_colours.h"

namespace programtest {
namespace {

// The mean colour of a region.
QColor Mean(const QImage& image, const QRect& region) {
    const QRect r = region.intersected(image.rect());
    long red = 0, green = 0, blue = 0, n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++n) {
            const QColor c = image.pixelColor(x, y);
            red += c.red();
            green += c.green();
            blue += c.blue();
        }
    return n ? QColor(int(red / n), int(green / n), int(blue / n)) : QColor();
}

// Whether a region shows a colour within a few steps of `want`.
bool Shows(const QImage& image, const QRect& region, QColor want) {
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                    std::abs(c.blue() - want.blue()) < 12)
                return true;
        }
    return false;
}

QRect AreaOf(QWidget* window, const ui::Control& c) {
    QWidget* w = gui::View::Instance().WidgetOf(c);
    return w ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
}

// A start after the first: the Tip of the Day stands above the main window
// (the window manager is told it is the main window's); the browser bar's
// buttons show pictures, the drop target its icon; the Date Change,
// Record Changer and Add New Favorites Folder dialogs open large enough to
// show every control they hold, and every caption whole.
TEST_F(MainWindowStart, TheTipStaysOnTopButtonsShowPicturesAndDialogsShowAllTheirControls) {
    StartProgram(true);
    Exit(true);
    mainwin::Form1Form& f = StartProgram(false);
    QWidget* main = gui::View::Instance().WindowOf(f);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(SettleUntil([] { return frmTip.IsLoaded() && frmTip->Visible(); }, 5000));
    QWidget* tip = gui::View::Instance().WindowOf(*frmTip);
    ASSERT_TRUE(tip && tip->windowHandle() && main->windowHandle());
    EXPECT_EQ(tip->windowHandle()->transientParent(), main->windowHandle());
    // Only a dialog's window is kept above the window it names as its
    // owner by an X desktop: a plain window opened behind the main window.
    EXPECT_EQ(tip->windowHandle()->type(), Qt::Dialog);
    frmTip->Unload();
    SettleStep();

    // The browser bar's buttons show their pictures; the drop target shows
    // its icon whole.
    // The "Address" label is drawn beside them, over none of them.
    auto* address = qobject_cast<QLabel*>(W(f.lblURL));
    ASSERT_NE(address, nullptr);
    EXPECT_LE(address->fontMetrics().horizontalAdvance(address->text()), address->contentsRect().width())
        << "the label's word is cut off";
    EXPECT_FALSE(address->geometry().intersects(W(f.txtAddress)->geometry()));
    for (const ui::CommandButton* b : {&f.cmdBackWB, &f.cmdForwardWB, &f.cmdStopWB, &f.cmdRefreshWB, &f.cmdHomeWB,
                                       &f.cmdSearchWB, &f.cmdGoWB, &f.cmdExplore, &f.cmdHideHeader}) {
        auto* button = qobject_cast<QAbstractButton*>(W(*b));
        ASSERT_NE(button, nullptr) << b->Name();
        EXPECT_FALSE(button->icon().isNull()) << b->Name();
        EXPECT_FALSE(button->geometry().intersects(address->geometry())) << b->Name() << " lies under the label";
        const QImage shot = button->grab().toImage();
        EXPECT_GT(Colours(shot, shot.rect()), 3) << b->Name() << " shows no picture";
    }
    AnswerMsgBox(ui::vbNo, "Click  the  Drop  Target  (dizevoz)");
    f.Toolbar1.UserClickButton(15);
    ASSERT_TRUE(SettleUntil([] { return capture::form4.IsLoaded() && capture::form4->Visible(); }, 5000));
    LaidOut(*capture::form4);
    QWidget* pad = W(capture::form4->DropPad);
    ASSERT_NE(pad, nullptr);
    EXPECT_GE(pad->width(), 32);
    EXPECT_GE(pad->height(), 32);
    EXPECT_TRUE(ControlsCutOff(*capture::form4).empty()) << testing::PrintToString(ControlsCutOff(*capture::form4));
    const QImage padShot = pad->grab().toImage();
    SaveShot(padShot, "drop_target.png");
    EXPECT_GT(Colours(padShot, padShot.rect()), 3) << "the drop target shows its icon";
    capture::form4->Unload();
    SettleStep();

    std::vector<std::string> dateCut = {"(not shown)"};
    OnModal("frmDateChange", [&](ui::Form& d) {
        LaidOut(d);
        dateCut = ControlsCutOff(d);
        for (const std::string& name : CaptionsCutOff(d)) dateCut.push_back(name + " (its caption)");
        if (const std::string t = TitleCutOff(d); !t.empty()) dateCut.push_back("its title bar: " + t);
        d.Unload();
    });
    Click(f.txtDate);
    EXPECT_TRUE(dateCut.empty()) << testing::PrintToString(dateCut);

    f.mnuEditGoto.UserClick();
    ASSERT_TRUE(SettleUntil([] { return mainwin::frmGoto.IsLoaded() && mainwin::frmGoto->Visible(); }, 5000));
    LaidOut(*mainwin::frmGoto);
    EXPECT_TRUE(ControlsCutOff(*mainwin::frmGoto).empty()) << testing::PrintToString(ControlsCutOff(*mainwin::frmGoto));
    EXPECT_TRUE(CaptionsCutOff(*mainwin::frmGoto).empty()) << testing::PrintToString(CaptionsCutOff(*mainwin::frmGoto));
    {
        // The banner's words stand on the banner's colour, white on navy.
        QWidget* gotoWindow = gui::View::Instance().WindowOf(*mainwin::frmGoto);
        const QImage shot = gotoWindow->grab().toImage();
        const QRect label = AreaOf(gotoWindow, mainwin::frmGoto->Label1);
        EXPECT_GT(Mean(shot, label).blue(), 2 * Mean(shot, label).red()) << "the label's own grey hides the banner";
        int light = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x) light += qGray(shot.pixel(x, y)) > 170;
        EXPECT_GT(light, 20) << "the words show light on the banner";
    }
    mainwin::frmGoto->Unload();
    SettleStep();

    // A fresh tree takes its first folder at once; the next one is named in
    // the dialog.
    Click(f.cmdNewTV);
    ASSERT_TRUE(SettleUntil([&] { return f.TreeView1.Nodes().Count() >= 1; }, 5000));
    if (f.TreeView1.EditingNode() && QApplication::focusWidget())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    SettleStep();
    Click(f.cmdNewTV);
    ASSERT_TRUE(SettleUntil([] { return favorites::frmNewNode.IsLoaded() && favorites::frmNewNode->Visible(); }, 5000));
    LaidOut(*favorites::frmNewNode);
    EXPECT_TRUE(ControlsCutOff(*favorites::frmNewNode).empty())
        << testing::PrintToString(ControlsCutOff(*favorites::frmNewNode));
    EXPECT_TRUE(CaptionsCutOff(*favorites::frmNewNode).empty())
        << testing::PrintToString(CaptionsCutOff(*favorites::frmNewNode));
    EXPECT_EQ(TitleCutOff(*favorites::frmNewNode), "");
    favorites::frmNewNode->Unload();
    SettleStep();
    Exit(true);
}

// The main window colours the progress bar of any window of the program by
// its handle, and a negative colour gives the desktop's own back; a handle
// that names no progress bar changes nothing.
TEST_F(MainWindowStart, TheMainWindowColoursAProgressBarOfTheProgramsWindowsByItsHandle) {
    StartProgram(true);
    EXPECT_TRUE(mainwin::IsOwnFormClass());
    struct Meter : ui::Form {
        Meter() : ui::Form("frmMeter") {}
        ui::ProgressBar prgDone{this, "prgDone"};
    } meter;
    meter.Move(0, 0, 4500, 1500);
    meter.prgDone.Move(150, 150, 3900, 450);
    meter.prgDone.Value(50);
    meter.Show();
    ASSERT_TRUE(SettleUntil([&] { return W(meter.prgDone) && W(meter.prgDone)->isVisible(); }, 5000));
    QWidget* bar = W(meter.prgDone);
    const QRect filled(2, 2, bar->width() / 2 - 8, bar->height() - 4);
    const QRect empty(bar->width() / 2 + 6, 2, bar->width() / 2 - 8, bar->height() - 4);
    const QColor red(255, 0, 0), blue(0, 0, 255);
    mainwin::SetPBBarColor(meter.prgDone.hWnd(), 0x0000FF);
    mainwin::SetPBBackColor(meter.prgDone.hWnd(), 0xFF0000);
    mainwin::SetPBBarColor(meter.hWnd(), 0x00FF00);  // the form, no progress bar
    SettleStep();
    QImage shot = bar->grab().toImage();
    EXPECT_TRUE(Shows(shot, filled, red));
    EXPECT_TRUE(Shows(shot, empty, blue));
    EXPECT_FALSE(Shows(shot, shot.rect(), QColor(0, 255, 0)));
    mainwin::SetPBBarColor(meter.prgDone.hWnd(), -1);
    mainwin::SetPBBackColor(meter.prgDone.hWnd(), -1);
    SettleStep();
    shot = bar->grab().toImage();
    EXPECT_FALSE(Shows(shot, shot.rect(), red));
    EXPECT_FALSE(Shows(shot, shot.rect(), blue));
    meter.Unload();
    SettleStep();
}

TEST_F(DesktopStart, PreferencesAboutAndHelpShowOnTheDesktop) {
    AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
    AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
    AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
    ASSERT_TRUE(Main());
    // The user has asked not to hear about pages that seem not to display:
    // this test is about the dialogs, not the record window's page.
    mainwin::StorePref("PrefText03", vb::Variant("True"));
    SettleUntil(StartEnded, 5000);
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    ASSERT_NE(f, nullptr);

    bool prefsShown = false;
    OnModal("frmPrefs", [&](ui::Form& form) {
        auto& p = dynamic_cast<frmPrefsForm&>(form);
        SettleUntil([&] { return gui::View::Instance().WindowOf(p) && gui::View::Instance().WindowOf(p)->isVisible(); },
                    5000);
        QWidget* win = gui::View::Instance().WindowOf(p);
        ASSERT_NE(win, nullptr);
        EXPECT_TRUE(win->isVisible());
        EXPECT_EQ(win->windowTitle(), "eNotra Preferences");
        const QImage shot = win->grab().toImage();
        EXPECT_TRUE(SaveShot(shot, "preferences.png"));
        EXPECT_GT(Colours(shot, shot.rect()), 8);
        // The "Colors" tab: its schemes painted in their colours (blue,
        // and a beige warmer than the grey).
        const QColor blue = Mean(shot, AreaOf(win, p.cmdDefaultColors));
        const QColor beige = Mean(shot, AreaOf(win, p.cmdBeige));
        EXPECT_GT(blue.blue() - blue.red(), 25);
        EXPECT_GT(beige.red() - beige.blue(), 8);
        // The OK button lies inside the window.
        EXPECT_TRUE(shot.rect().contains(AreaOf(win, p.cmdOK)));
        EXPECT_GT(Colours(shot, AreaOf(win, p.cmdSkin01)), 4);  // the small picture on its button
        // Every tab, for a look by eye.
        for (int t = 0; t < p.SSTab1.Tabs(); ++t) {
            p.SSTab1.UserSelectTab(t);
            SettleStep();
            SaveShot(win->grab().toImage(), QString("preferences_%1.png").arg(t));
        }
        // The Imports tab: each option drawn whole (as tall as the desktop
        // draws one) inside its group's frame, clear of the frame's lines.
        p.SSTab1.UserSelectTab(7);
        SettleStep();
        std::vector<QRect> frames;
        for (const auto& frame : p.frames)
            if (QWidget* w = gui::View::Instance().WidgetOf(*frame); w && w->isVisible()) frames.push_back(AreaOf(win, *frame));
        ASSERT_EQ(frames.size(), 3u);
        for (ui::OptionButton* o : {&p.oWebTitle, &p.oLineNum, &p.oSubject, &p.oTitleLater, &p.oLastDate,
                                    &p.oCurrentDate, &p.oLastModified, &p.oFindDate, &p.oTitleKeys, &p.oHtmlKeys,
                                    &p.oBothKeys, &p.oKeysLater}) {
            QWidget* w = gui::View::Instance().WidgetOf(*o);
            ASSERT_NE(w, nullptr);
            const QRect row = AreaOf(win, *o);
            const int whole = std::max(w->fontMetrics().height(),
                                       w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, w));
            EXPECT_GE(w->height(), whole) << o->Name() << " is drawn cut";
            const auto in = std::find_if(frames.begin(), frames.end(), [&](const QRect& r) { return r.contains(row.center()); });
            ASSERT_NE(in, frames.end()) << o->Name() << " lies in no frame";
            EXPECT_TRUE(in->adjusted(1, 1, -1, -1).contains(row)) << o->Name() << " runs over its frame";
        }
        prefsShown = true;
        p.cmdOK.UserClick();
    });
    ChooseMenu(f->mnuOptionsPreferences);
    EXPECT_TRUE(prefsShown);

    // The version the error log's header names, as written at this start.
    std::string logged;
    {
        std::ifstream log(gsDataPath + "/eNotra.log");
        for (std::string line; logged.empty() && std::getline(log, line);)
            if (line.rfind("eNotra Ver   : ", 0) == 0) logged = QString::fromStdString(line.substr(15)).trimmed().toStdString();
    }
    ASSERT_FALSE(logged.empty()) << "the log names the version";
    bool aboutShown = false;
    OnModal("frmAbout1", [&](ui::Form& form) {
        auto& a = dynamic_cast<frmAbout1Form&>(form);
        SettleUntil([&] { return gui::View::Instance().WindowOf(a) && gui::View::Instance().WindowOf(a)->isVisible(); },
                    5000);
        QWidget* win = gui::View::Instance().WindowOf(a);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->windowTitle(), "About eNotra Scrivlet");
        const QImage shot = win->grab().toImage();
        EXPECT_TRUE(SaveShot(shot, "about.png"));
        EXPECT_GT(Colours(shot, AreaOf(win, a.Image2)), 4);  // the icon
        EXPECT_GT(Colours(shot, AreaOf(win, a.lblProduct)), 4);
        // One version: the one the error log's header gives.
        auto* version = qobject_cast<QLabel*>(W(a.Label11));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text().trimmed().toStdString(), "Version " + logged);
        aboutShown = true;
        a.cmdOK.UserClick();
    });
    ChooseMenu(f->mnuHelpAbout);
    EXPECT_TRUE(aboutShown);

    ChooseMenu(f->mnuHelpContents);
    ASSERT_TRUE(frmHelp.IsLoaded());
    std::string text;
    SettleUntil(
        [&] {
            web::DocumentPtr doc = frmHelp->WebBrowser1.Document();
            if (doc && doc->body()) text = doc->body()->innerText();
            return text.find("Capturing pages") != std::string::npos;
        },
        12000);
    EXPECT_NE(text.find("Capturing pages, text, files and pictures"), std::string::npos) << text;
    QWidget* win = gui::View::Instance().WindowOf(*frmHelp);
    ASSERT_NE(win, nullptr);
    auto* view = qobject_cast<QWebEngineView*>(gui::View::Instance().WidgetOf(frmHelp->WebBrowser1));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    // The text is there before the page is painted: wait for its headings.
    QImage shot;
    SettleUntil(
        [&] { return Shows(shot = win->grab().toImage(), AreaOf(win, frmHelp->WebBrowser1), QColor(46, 125, 155)); },
        10000);
    EXPECT_TRUE(SaveShot(shot, "help.png"));
    EXPECT_GT(Colours(shot, AreaOf(win, frmHelp->WebBrowser1)), 4);
    // The page's own style sheet beside it: its headings in its colour.
    EXPECT_TRUE(Shows(shot, AreaOf(win, frmHelp->WebBrowser1), QColor(46, 125, 155)));

    if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    f->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
    EXPECT_FALSE(frmHelp.IsLoaded());
}

}  // namespace
}  // namespace programtest
