// The program's start on the desktop view: real Qt windows on the offscreen
// platform, Qt WebEngine for the pages, both clocks run by Settle; what the
// user sees, read back from the windows.
#pragma once

#include <QColor>
#include <QImage>
#include <QMimeData>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "gui/view.h"
#include "program_fixture.h"

class QTextEdit;
class QTreeWidget;
class QWidget;

namespace child {
class frmChildForm;
}
namespace mainwin {
class Form1Form;
}
namespace ui {
class Control;
class Form;
}
namespace web {
class WebBrowser;
}

namespace programtest {

class DesktopStart : public ProgramStart {
protected:
    void SetUp() override;
    void TearDown() override;
    // From here to the end of the case the program's pauses last as long
    // as they do for a user (the test programs shorten them twentyfold).
    static void AtUsersPace();
    // The first start as the user meets it: its set-up questions answered,
    // and over (its record's page shown, its closing timers run) before the
    // test acts, as a user acts once the program has started. The base's
    // wait runs the headless clock, which the desktop loop does not use.
    void StartFirstRun();
    // Lets both clocks run: the program's timers and Qt's own events.
    void Settle(int ms, std::source_location at = std::source_location::current());
    // Settles until `done` holds or `ms` have passed; whether it holds.
    bool SettleUntil(const std::function<bool()>& done, int ms,
                     std::source_location at = std::source_location::current());
    // The text the browser's page shows, as the page itself gives it.
    std::string PageText(web::WebBrowser& browser);
    // A new live window of the program's own browser, sent to `address` as
    // the address box sends one; it returns once the window's load has been
    // asked for (null when no window opened).
    child::frmChildForm* OpenLiveWindow(const std::string& address);
    // Saves a picture of what the user sees for a look by eye.
    static bool SaveShot(const QImage& shot, const QString& name);

    // A start of the program as the user makes it (the first one answers
    // the set-up questions), the favourites pane shown; and its exit, which
    // points at the event log when the run logged something.
    mainwin::Form1Form& StartProgram(bool first);
    // Whether a start made by hand (::Main) has run its own timers: the
    // focus's return to the status light and the end of the start's grace.
    static bool StartEnded();
    // A statement on the program's database, between its runs.
    void Sql(const std::string& sql);
    // A record with a saved page of its own, made between two runs of the
    // program: its folder gets `files` (name, content; the first is the
    // page the record shows) and its row `columns`, SQL assignments such as
    // "Title = 'Falls'". With `current` the next start shows it.
    void AddSavedPageRecord(int docNum, const std::vector<std::pair<std::string, std::string>>& files,
                            const std::string& columns, bool current);
    static mainwin::Form1Form& Form();
    void Exit(bool logged = false);
    // What the user clicks, and the main window's favourites tree.
    static QWidget* W(const ui::Control& c);
    void Click(QWidget* w, QPoint at, std::source_location from = std::source_location::current());
    void Click(const ui::Control& c, std::source_location from = std::source_location::current());
    // After a step of the user's or the test's (a click, a key, a window
    // shown or closed): lets run what it set going for the next moments
    // (posted work, the program's timers due meanwhile), ending as soon as
    // nothing of that is left, after 300 ms at most.
    void SettleStep(std::source_location at = std::source_location::current());
    // Until a form's window shows, and then what its showing set going (its
    // layout above all) has run: the window as the user sees it.
    void LaidOut(const ui::Form& form, std::source_location at = std::source_location::current());
    static QTreeWidget* Tree();
    void ClickNode(const QString& text);
    // Types `text` into `w` as fast typing reaches the program: every key
    // is queued at once and the program takes each as it comes, also while
    // it is still busy with the one before (a key handler that lets events
    // run meanwhile), as it does the user's. Returns once every key was
    // handled.
    void Type(QWidget* w, const QString& text);
    // The same, for a caller that judges the outcome itself: whether every
    // key was handled (or `w` went away meanwhile) within `ms`.
    bool TypeQueued(QWidget* w, const QString& text, int ms = 20000);
    // The texts of a folder's nodes as the tree shows them.
    static std::vector<std::string> TreeChildren(const QString& folder);
    // Whether the editor shows `word` in bold.
    static bool ShowsBold(QTextEdit* edit, const QString& word);
};

// What the desktop does with data dragged to `at` over `target` and let go
// there: the drag enters, moves and drops; the action the drop took.
Qt::DropAction DropOn(QWidget* target, QPoint at, const QMimeData* mime, Qt::DropActions allowed);

// How many colours a region shows (every second pixel): a blank area shows
// one or two.
int Colours(const QImage& image, const QRect& region);

// Whether a region of a picture shows a colour (each of its parts within
// a few steps).
bool ShowsColour(const QImage& image, const QRect& region, QColor want);

// Whether the picture of `window` shows, in the one-line box `box`, dark
// text from the box's left as wide as `text` runs in the box's font; `why`
// says what it shows instead.
bool ShowsTextAsWide(const QImage& image, QWidget* box, QWidget* window, const QString& text, std::string* why);

}  // namespace programtest
