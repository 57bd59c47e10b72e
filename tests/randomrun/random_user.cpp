/*
 * Drives the whole program through seeded random user actions and judges what it stored and shows.
 * RunSequence fills a database; Driver then draws a step, works the real widgets, lets the program
 * settle, reads the database beside it and compares that with the state before, which the new one
 * replaces. While a command blocks in a modal loop, UserLoop calls gHandTick so that the hand can
 * act in the waiting window, and UserServices answers boxes and dialogs. A step notes what it may
 * change in allow_ before it acts, because one click may run a whole capture before it returns.
 */
#include "random_user.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cctype>
#include <csignal>
#include <thread>
#include <cstdio>
#include <unordered_map>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "capture/droptarget/form4.h"
#include "capture/wizard/wizard.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "gui/qt_loop.h"
#include "gui/view.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/goto_dialog.h"
#include "mainwin/mass_delete.h"
#include "mainwin/multi_save.h"
#include "platform/dao/lock_file.h"
#include "platform/rtf/document.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"
#include "platform/ui/services.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/fault.h"
#include "platform/web/dom.h"
#include "platform/web/html_parser.h"
#include "support/http/test_server.h"
#include "support/savedcopy/saved_copy.h"

namespace randomrun {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The stored state, read beside the program.

namespace {

// A NULL column comes back as a marker that starts with a control character, so that it stays
// apart from an empty string. The text is copied at once: SQLite's pointer is good only until the
// next step on the statement.
std::string Col(sqlite3_stmt* st, int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : std::string("\x01null");
}

// Runs one statement and hands its rows to the callback. False means error was set, either because
// the statement did not compile or because stepping ended in something other than SQLITE_DONE; on
// success error is left as it was.
template <class F>
bool Each(sqlite3* db, const char* sql, F&& row, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = std::string(sql) + ": " + sqlite3_errmsg(db);
        return false;
    }
    // Kept outside the loop because the code that ends it tells a finished read from a failed one:
    // a lock or a damaged page would otherwise look like a table with fewer rows, and Diff would
    // report vanished records.
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) row(st);
    // The message below comes from sqlite3_errstr, which needs only the code, so the statement can
    // be released first on both ways out.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        error = std::string(sql) + ": " + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

// A rich text as the user reads it. The state is read after every step
// and most texts are the same as the step before: each stored form is
// read once.
const std::string& ShownText(const std::string& stored) {
    // Keyed by the stored form. The reference returned points into the map and is good until the
    // map is cleared by a later call, so a caller copies it at once, as ReadStored does.
    static std::unordered_map<std::string, std::string> shown;
    auto it = shown.find(stored);
    if (it != shown.end()) return it->second;
    rtf::Document doc;
    doc.SetRtf(stored);
    // Blanks at the end are cut off next, so that a closing paragraph mark one writer adds and
    // another leaves out is no change of text.
    std::string text = doc.Text();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Cleared before the new entry goes in, not after, so that the reference returned is to an
    // entry still in the map. The cache thus holds at most 20001 texts, which bounds it in a run
    // of many hours.
    if (shown.size() > 20000) shown.clear();
    return shown.emplace(stored, std::move(text)).first->second;
}

// A text's words, each run of blanks, line ends and tabs one space: the
// same words laid out by another reader of the same page read the same.
std::size_t WordsOf(std::string_view text) {
    // A blank is added only after a word, never first and never twice: " a \r\n b " becomes "a ",
    // then "a b ", and the trimming below leaves "a b".
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += ch;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // The hash is only compared with others made in this process, so it need not be the same on
    // another platform or library.
    return std::hash<std::string>{}(out);
}

}  // namespace

// Reads the tables the run judges through a read-only connection of its own. The caller has to
// look at read in the result: when it is false the maps may be partly filled and must not be
// compared with an earlier state.
StoredState ReadStored(const fs::path& database, std::string& error) {
    StoredState s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = "cannot open " + database.string();
        // A failed open usually still hands back a handle, which has to be closed; closing a null
        // one does nothing.
        sqlite3_close(db);
        return s;
    }
    // The program may be writing at this moment. Its lock is waited for up to five seconds instead
    // of failing the read at once with a busy error.
    sqlite3_busy_timeout(db, 5000);
    // One transaction around the reads, so that records, keywords and links come from the same
    // moment. Without it a deletion between two of the reads would look like a keyword whose
    // record is gone.
    bool ok = Each(db, "BEGIN", [](sqlite3_stmt*) {}, error);
    ok = ok && Each(
                   db, "SELECT DocNum, Title, ForumName, SectionName, [File Date], WebRoot, Text1 FROM Imports",
                   [&](sqlite3_stmt* st) {
                       // The column numbers here follow the order of the SELECT list: 2 is
                       // ForumName, which holds the source, and 3 is SectionName, which holds the
                       // address, the way SeedDatabase fills them.
                       std::string text = Col(st, 6);
                       // No text and a blank one (the program keeps a space
                       // as an empty record's text) read the same.
                       if (text == "\x01null" || text.find_first_not_of(" \t\r\n") == std::string::npos)
                           text.clear();
                       // The text as the user reads it: the same words
                       // stored again in another rich-text form are no change.
                       if (rtf::IsRtf(text)) text = ShownText(text);
                       // No source or address and an empty one read the same.
                       auto empty = [&](int i) {
                           std::string v = Col(st, i);
                           return v == "\x01null" ? std::string() : v;
                       };
                       // The text is kept as two hashes, one exact and one of its words alone,
                       // plus its first 160 bytes for the message of a broken rule. Title, date
                       // and page keep the NULL marker, so that a change between NULL and empty
                       // counts there.
                       RecordRow r{Col(st, 1), empty(2), empty(3), Col(st, 4), Col(st, 5),
                                   std::hash<std::string>{}(text), WordsOf(text), text.substr(0, 160)};
                       s.records[sqlite3_column_int(st, 0)] = r;
                   },
                   error);
    ok = ok && Each(
                   db, "SELECT DocNum, KeyWord FROM KeyWords",
                   [&](sqlite3_stmt* st) { s.keys.insert({sqlite3_column_int(st, 0), Col(st, 1)}); }, error);
    // Keyed by the tree node, so that Diff can tell a link that now leads to another record from
    // one that is gone.
    ok = ok && Each(
                   db, "SELECT key, docnum FROM tvdocnum",
                   [&](sqlite3_stmt* st) { s.links[Col(st, 0)] = sqlite3_column_int(st, 1); }, error);
    ok = ok && Each(db, "PRAGMA quick_check", [&](sqlite3_stmt* st) { s.integrity += Col(st, 0); }, error);
    Each(db, "COMMIT", [](sqlite3_stmt*) {}, error);
    sqlite3_close(db);
    s.read = ok;
    return s;
}

namespace {

// ---------------------------------------------------------------------------
// The run's record: every step as it was done, printed as it goes so that a
// crash leaves it in the output too.

struct Journal {
    std::uint64_t seed = 0;
    std::vector<std::string> steps;
    std::vector<std::string> broken;  // invariants broken in the step now running
    std::string replay;
    // Begins a step's entry. The number has to come first in it, because Report reads the last
    // step's number back from there.
    void Note(int n, const std::string& what) {
        steps.push_back(std::to_string(n) + " " + what);
        std::fprintf(stderr, "[random run %llu] %d %s\n", static_cast<unsigned long long>(seed), n, what.c_str());
        std::fflush(stderr);
    }
    // Adds to the entry of the step now running, so that one line of the report tells what was
    // pressed, asked and answered in it. Before the first Note the words are only printed.
    void Aside(const std::string& what) {
        if (!steps.empty()) steps.back() += " | " + what;
        std::fprintf(stderr, "[random run %llu]     %s\n", static_cast<unsigned long long>(seed), what.c_str());
        std::fflush(stderr);
    }
    // Only notes the breach; the step goes on to its end. Run looks at the list after the checks,
    // so a report can name several breaches of one step.
    void Break(const std::string& what) { broken.push_back(what); }
};

// Set by Driver::Run for as long as it runs and null otherwise. The services test it before they
// write, so boxes that come up while the database is seeded or the fixture is torn down leave no
// entry.
Journal* gJournal = nullptr;
// Filled by Run before the signal handlers are installed: formatting a string is not allowed
// inside a handler.
char gCrashLine[512] = "";
// Atomic because HangWatch reads it from its own thread while the run counts.
std::atomic<long> gStepsDone{0};

// A program that hangs inside one pass of its event loop (windows taking the
// focus from each other for ever) never comes back to the driver's own
// waits: a watch beside it ends the run when no step has ended for that long,
// naming the step the replay stops after.
class HangWatch {
public:
    // Zero or fewer seconds start no thread, which turns the watch off. The thread is started in
    // the body, when the members it reads, stop_ among them, are already initialised.
    HangWatch(unsigned long long seed, int seconds) : seed_(seed), seconds_(seconds) {
        if (seconds_ > 0) thread_ = std::thread([this] { Watch(); });
    }
    // The watch sleeps 200 ms at a time, so the join waits about that long at most. Without a
    // thread there is nothing to join.
    ~HangWatch() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Watch() {
        long seen = gStepsDone;
        // A steady clock, so that a change of the machine's time neither ends a good run nor hides
        // a hang.
        auto since = std::chrono::steady_clock::now();
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const long now = gStepsDone;
            if (now != seen) {
                // A count that has moved starts the time again, so the limit is for one step, not
                // for the run.
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(seconds_)) {
                std::fprintf(stderr,
                             "\n[random run %llu] no step ended for %d s after step %ld: the program hangs; run the "
                             "same sequence with: tests/randomrun/replay %llu %ld\n",
                             seed_, seconds_, now, seed_, now + 1);
                std::fflush(stderr);
                // Leaves without destructors or exit handlers: these would need the main thread,
                // which is the one that is stuck. The status 3 tells this end from the 1 of the
                // watchdog in Run.
                std::_Exit(3);
            }
        }
    }
    unsigned long long seed_;
    int seconds_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

extern "C" void OnCrash(int sig) {
    // Only what is safe in a signal handler: the line made ready beforehand.
    ssize_t w = ::write(2, gCrashLine, std::strlen(gCrashLine));
    (void)w;
    // The default action is put back before the signal is raised again. The process then ends with
    // the signal's own status, as without a handler; with this handler still in place it would
    // come back here.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// ---------------------------------------------------------------------------
// The user's answers to what the program asks: each box is answered with one
// of the buttons it offers, drawn from the step's own numbers, except the few
// a user always answers one way (the first start's set-up).

class UserServices : public ui::HeadlessServices {
public:
    // The source of the answers and of the hand's choices, apart from the generator that draws the
    // steps. Run seeds it anew for every step from the seed and the step's number, so the number
    // of boxes an earlier step put up does not shift the answers of a later one.
    std::mt19937_64 hand{1};
    // Set by RunSequence before the run. Files and folders chosen in the dialogs lie in "exports"
    // below it.
    fs::path home;
    bool exiting = false;
    int loggedNotices = 0;

    int MsgBox(const ui::MessageBoxRequest& box) override {
        const auto offered = box.Answers();
        int answer = offered.empty() ? ui::vbOK : offered[hand() % offered.size()];
        const std::string& p = box.prompt;
        // The set-up's fixed answers replace the number drawn above. The prompts are matched as
        // plain substrings, so the doubled spaces in them count.
        if (Has(p, "Final Setup  1 of 2")) answer = ui::vbOK;
        if (Has(p, "Final Setup  2 of 2")) answer = ui::vbNo;
        if (Has(p, "were  logged  in")) ++loggedNotices;
        // A start after a clean exit finds the database sound and unlocked.
        for (const char* bad : {"should have been deleted", "appears to be corrupt", "Missing Database",
                                "Couldn't find your database"})
            if (Has(p, bad) || Has(box.title, bad)) Broken("the program reports: " + First(p));
        if (std::find(offered.begin(), offered.end(), answer) == offered.end()) answer = offered.front();
        Note("box \"" + First(p) + "\" answered " + Name(answer));
        return answer;
    }
    std::optional<std::string> InputBox(const ui::InputBoxRequest& box) override {
        std::optional<std::string> a;
        // Two times in three the box is answered: with its default text if it has one, otherwise
        // with made-up words. An empty optional stands for Cancel.
        if (hand() % 3) a = box.defaultText.empty() ? "words " + std::to_string(hand() % 1000) : box.defaultText;
        Note("input \"" + First(box.prompt) + "\" answered " + (a ? "\"" + *a + "\"" : "Cancel"));
        return a;
    }
    bool FileDialog(ui::FileDialogRequest& req) override {
        // The request's own hooks are called around the choice, before and after it, as a dialog
        // on the screen would come up and go away.
        if (req.shown) req.shown();
        // A dialog that opens a file is always cancelled; one that saves is accepted about half
        // the time. The draw is made only for a save.
        bool ok = req.save && hand() % 2;
        if (ok) {
            const fs::path out = home / "exports";
            fs::create_directories(out);
            // For example a draw of 42 with the default extension "rtf" gives export42.rtf. There
            // are only a hundred numbers, so a long run also saves over files it wrote before.
            req.chosenPath = (out / ("export" + std::to_string(hand() % 100) +
                                     (req.defaultExt.empty() ? ".txt" : "." + req.defaultExt)))
                                 .string();
            req.fileName = req.chosenPath;
        }
        if (req.closed) req.closed();
        Note(std::string(req.save ? "save" : "open") + " dialog \"" + req.title + "\" " +
             (ok ? "-> " + req.chosenPath : "cancelled"));
        return ok;
    }
    // Font, colour and printer are always cancelled: the program sees a user who looked and left,
    // and no printer is touched.
    bool FontDialog(ui::FontDialogRequest&) override { return Cancelled("font dialog"); }
    bool ColorDialog(ui::ColorDialogRequest&) override { return Cancelled("colour dialog"); }
    bool PrinterDialog(ui::PrinterDialogRequest&) override { return Cancelled("print dialog"); }
    std::optional<std::string> FolderDialog(const ui::FolderDialogRequest& req) override {
        std::optional<std::string> a;
        if (hand() % 2) {
            a = (home / "exports").string();
            // The folder is made before it is handed over, because a user can only choose one that
            // exists.
            fs::create_directories(*a);
        }
        Note("folder dialog \"" + req.title + "\" " + (a ? "-> " + *a : "cancelled"));
        return a;
    }
    ui::Menu* PopupMenu(ui::Form&, ui::Menu& menu, float, float) override {
        std::vector<ui::Menu*> items;
        Leaves(menu, items);
        ui::Menu* pick = nullptr;
        // About one time in six the menu is dismissed, which a null result stands for; an empty
        // list of items ends the same way.
        if (!items.empty() && hand() % 6) pick = items[hand() % items.size()];
        Note("menu " + menu.Name() + " -> " + (pick ? pick->Name() : std::string("dismissed")));
        return pick;
    }

private:
    static bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
    static std::string First(const std::string& p) {
        // The first line of the prompt, cut to 70 bytes, so that one box takes little room in the
        // journal. Without a carriage return the whole prompt is the line.
        std::string line = p.substr(0, p.find('\r'));
        return line.size() > 70 ? line.substr(0, 70) : line;
    }
    static std::string Name(int a) {
        switch (a) {
            case ui::vbOK: return "OK";
            case ui::vbCancel: return "Cancel";
            case ui::vbYes: return "Yes";
            case ui::vbNo: return "No";
            case ui::vbRetry: return "Retry";
            case ui::vbAbort: return "Abort";
            case ui::vbIgnore: return "Ignore";
            default: return std::to_string(a);
        }
    }
    bool Cancelled(const char* what) {
        Note(std::string(what) + " cancelled");
        return false;
    }
    // The items a user can pick: shown, enabled, no separator; none that
    // leaves the machine (mail, the support site).
    static void Leaves(ui::Menu& m, std::vector<ui::Menu*>& out) {
        for (ui::Menu* i : m.Items()) {
            // Tested before going down into a submenu, so a hidden or disabled menu hides what is
            // below it too; the same holds for the test of the name that follows.
            if (i->IsSeparator() || !i->Visible() || !i->Enabled()) continue;
            const std::string n = i->Name();
            if (n.find("mail") != std::string::npos || n.find("Mail") != std::string::npos) continue;
            if (!i->Items().empty()) Leaves(*i, out);
            else out.push_back(i);
        }
    }
    static void Note(const std::string& s) {
        if (gJournal) gJournal->Aside(s);
    }
    static void Broken(const std::string& s) {
        if (gJournal) gJournal->Break(s);
    }
};

UserServices& User() {
    // Made once and not deleted, so that it is still there for program objects destroyed at
    // process exit. The tests of one process share it, which is why SetUp resets it.
    static UserServices* s = new UserServices;
    return *s;
}

// ---------------------------------------------------------------------------
// The loop: a modal window's own loop runs while the user's hand works in it.

QPointer<QTimer> gHandTimer;
// The windows whose modal loops are running, the innermost last. RunUntil pushes and pops; Hand
// works in the last one, and Busy takes any entry as a command still under way.
std::vector<ui::Form*> gModal;

// The user's hand, looked at from the program's own waits too: a wait that
// runs the loop itself (DoEvents) lets the user act as a real one would.
std::function<void()> gHandTick;

// Lets the hand act from inside the program's own waits. The timer in Run cannot do that alone:
// its slot does not fire again while an earlier call of it has not returned.
class UserLoop : public gui::QtLoop {
public:
    // The program's pauses at a user's own length (1), or as the
    // environment says (0; tests/support/main shortens them).
    int pace = 0;
    int PauseScale() const override { return pace > 0 ? pace : gui::QtLoop::PauseScale(); }
    void DoEvents() override {
        gui::QtLoop::DoEvents();
        // What the hand clicks may call DoEvents again. The flag keeps such an inner call from
        // starting another tick, which could otherwise nest without end.
        static bool inside = false;
        if (gHandTick && !inside) {
            inside = true;
            gHandTick();
            inside = false;
        }
    }
    void RunUntil(const std::function<bool()>& done, ui::Form* form) override {
        if (form) gModal.push_back(form);
        // Popped by a destructor, so that a loop left by an exception does not leave its window on
        // the stack, where Busy would see it for the rest of the run. A loop without a form pushes
        // nothing and pops nothing.
        struct Pop {
            ui::Form* f;
            ~Pop() {
                if (f && !gModal.empty()) gModal.pop_back();
            }
        } pop{form};
        // The hand works in the window meanwhile, also when the loop runs
        // inside one of the hand's own clicks (the hand's timer does not
        // fire again while its tick is still running).
        gui::QtLoop::RunUntil(
            [&] {
                // The hand goes first, then the condition is asked: a click that closes the window
                // ends the loop in the same pass. The tick limits its own rate, so it may be
                // called as often as the loop likes.
                if (gHandTick) gHandTick();
                return done();
            },
            form);
    }
};

UserLoop& TheUserLoop() {
    static UserLoop* loop = new UserLoop;
    return *loop;
}

std::string Q2S(const QString& s) { return s.toStdString(); }

// Null is accepted, so that callers can pass on the result of a lookup or a cast without a test of
// their own.
bool Usable(QWidget* w) { return w && w->isVisible() && w->isEnabled() && w->window()->isVisible(); }

std::vector<ui::Form*> Dialogs() {
    std::vector<ui::Form*> out;
    for (ui::Form* f : ui::Forms()) {
        // Leaves the program's free-standing windows: not the main window and not the record
        // windows inside it, which the steps work in directly.
        if (!f->Visible() || f == mainwin::Form1.IfLoaded() || f->MDIChild()) continue;
        // A form may count as visible while the view has no window for it; there is then nothing
        // to click.
        if (!gui::View::Instance().WindowOf(*f)) continue;
        out.push_back(f);
    }
    return out;
}

}  // namespace

long RandomRun::StepsDone() { return gStepsDone; }

// ---------------------------------------------------------------------------
// The run itself.

namespace {

// The order is shared with kWeights and with the names in Run, which are indexed by it. A new kind
// goes before kKinds, which is the count, and needs an entry in both tables and a case in Do.
enum Kind {
    kMove, kListClick, kSearchClick, kTreeClick, kPane, kGoto, kTypeTitle, kTypeSource, kAddKey, kDelKey,
    kTypeText, kFormat, kSave, kNewRecord, kDelete, kMassDelete, kMultiSave, kOpenLive, kDropPad, kDropMime,
    kDropTarget, kQuickSave, kBackup, kCompact, kTestDB, kArrange, kMaximise, kCloseChild, kOpenChild, kDialog,
    kSearch, kFavourites, kPause, kRestart, kKinds
};

// How often a user does each, out of the sum.
const double kWeights[kKinds] = {
    /*kMove*/ 10, /*kListClick*/ 10, /*kSearchClick*/ 3, /*kTreeClick*/ 5, /*kPane*/ 3, /*kGoto*/ 3,
    /*kTypeTitle*/ 6, /*kTypeSource*/ 3, /*kAddKey*/ 5, /*kDelKey*/ 3, /*kTypeText*/ 5, /*kFormat*/ 2,
    /*kSave*/ 2, /*kNewRecord*/ 3, /*kDelete*/ 2, /*kMassDelete*/ 1, /*kMultiSave*/ 1, /*kOpenLive*/ 2,
    /*kDropPad*/ 2, /*kDropMime*/ 2, /*kDropTarget*/ 1.5, /*kQuickSave*/ 1, /*kBackup*/ 0.5, /*kCompact*/ 0.5,
    /*kTestDB*/ 0.3, /*kArrange*/ 2, /*kMaximise*/ 2, /*kCloseChild*/ 2, /*kOpenChild*/ 2, /*kDialog*/ 10,
    /*kSearch*/ 2, /*kFavourites*/ 3, /*kPause*/ 2, /*kRestart*/ 0.4};

// A step's choices, drawn before it starts. What a, b and c mean depends on the kind; Do reduces
// them to the rows, buttons and records there are at that moment. Thus the numbers a step takes
// from the generator do not depend on the state of the program.
struct Draw {
    Kind kind;
    std::uint32_t a, b, c;
    int pauseMs;
};

}  // namespace

// One run over a database already seeded. It keeps a reference to the fixture and calls its waits,
// so the fixture has to outlive it. Its members are in three groups: what was stored at the last
// check, what has been typed since the start, and what the present step may change.
class RandomRun::Driver {
public:
    Driver(RandomRun& fixture, const Options& o, std::function<void(int)> settle,
           std::function<bool(const std::function<bool()>&, int)> until, fs::path db, fs::path data,
           std::function<std::string(int)> url)
        : t_(fixture), o_(o), settle_(std::move(settle)), until_(std::move(until)), db_(std::move(db)),
          data_(std::move(data)), url_(std::move(url)) {}

    bool Run(std::string& report);

private:
    RandomRun& t_;
    Options o_;
    std::function<void(int)> settle_;
    // Runs the loop until the condition holds or the milliseconds are over, and tells which. Most
    // callers go on after a timeout and look at the state again; the window checks take it as a
    // broken rule.
    std::function<bool(const std::function<bool()>&, int)> until_;
    fs::path db_, data_;
    std::function<std::string(int)> url_;
    Journal journal_;
    // The stored state as the last check read it. Diff compares the next one with it, and the
    // steps take record numbers to type from it.
    StoredState model_;
    // The highest record number at the last check with the program idle. Records above it may
    // still be in the making, for instance in a capture whose wizard is open, and Diff lets them
    // change.
    std::int32_t settledMax_ = 0;
    // What the user typed and for which record: the stored value may become
    // it whenever the program saves the header.
    std::map<std::pair<std::int32_t, std::string>, std::set<std::string>> typed_;
    // Records whose text was typed into or formatted. It grows for the whole run, because the
    // program may store the text many steps later.
    std::set<std::int32_t> typedText_;
    // Titles each record still stored has had, for lists that are read again later than the
    // database. Entries of deleted records are taken out, so that a list naming one is noticed.
    std::map<std::int32_t, std::set<std::string>> titlesSeen_;
    // The free windows that were open before the step's command ran. Hand leaves them alone, so
    // that it works only in what the command put up.
    std::set<ui::Form*> openAtStepStart_;
    // Record and keyword pairs the user added. Like the typed headers they stay for the run, since
    // the program may store them in a later step.
    std::set<std::pair<std::int32_t, std::string>> typedKeys_;
    // A header box typed into and another record made current at once:
    // once the step has settled, the record stores what its box showed.
    struct TypedThenMoved {
        std::int32_t record;
        std::string field, text;
    };
    std::optional<TypedThenMoved> typedThenMoved_;
    void CheckTypedThenMoved();
    // What the present step may change. Emptied before each step, filled by Do before it acts and
    // by Hand before it clicks; Diff reads it after the step.
    Allowance allow_;
    // The words of the tutorial's page, as a reader of the page gets them:
    // showing the tutorial makes them its text (the start mostly has, but
    // not when the page came too late for the start's reading).
    std::optional<std::size_t> tutorialPage_;
    std::size_t TutorialPage(const RecordRow& tutorial);
    std::mt19937_64 rng_;
    int n_ = 0;
    // Set once the program has closed and its lock has been checked, so that Check does not take
    // the same exit for a new one. Start clears it.
    bool exited_ = false;

    mainwin::Form1Form* F() { return mainwin::Form1.IfLoaded(); }
    QWidget* W(const ui::Control& c) { return gui::View::Instance().WidgetOf(c); }
    void Settle(int ms) { settle_(ms); }
    // The record the program's recordset stands on, or 0 for none: no recordset, one at either
    // end, or one that throws when read. Callers take 0 as no record and leave it out of the
    // permissions.
    std::int32_t Current() {
        try {
            auto& rs = records::Rst();
            if (!rs || rs->BOF() || rs->EOF_()) return 0;
            return vb::CLng(rs->Value("DocNum"));
        } catch (...) {
            return 0;
        }
    }
    // The record number the header shows, which may lag behind Current while the program moves on.
    // Up to eight digits are accepted, at most 99999999, so the conversion cannot overflow;
    // anything else gives 0.
    std::int32_t HeaderRecord() {
        auto* f = F();
        if (!f) return 0;
        const std::string s = f->txtRecNum.Text();
        return !s.empty() && s.size() < 9 && s.find_first_not_of("0123456789") == std::string::npos ? std::stoi(s) : 0;
    }
    // A loaded wizard counts as busy even when it only waits for the user. Records and windows are
    // thus judged as settled only once it is gone.
    bool Busy() {
        return IsImportBusy() || capture::eWiz.IsLoaded() || !gModal.empty() || gfWebImport || gfSaveWebPage ||
               gfAddSelection || gfSaveAllText;
    }
    // Tells a capture that waits for the user from one still working: the wizard has to be on the
    // screen and enabled. Run stops waiting for the import in that case, since it would not end by
    // itself.
    bool WizardAwaitsUser() {
        if (!capture::eWiz.IsLoaded() || !capture::eWiz->Visible()) return false;
        QWidget* w = gui::View::Instance().WindowOf(*capture::eWiz);
        return Usable(w);
    }
    Draw Next();
    void Do(const Draw& d);
    void Check(bool idle);
    void Diff(const StoredState& now);
    void ChecksOfTheWindows(const StoredState& now);
    bool Start(bool first);
    void Exit();
    void AfterExit();
    void Hand();
    void Report(std::string& report);

    // ---- A user's hands on the widgets ----
    bool Press(int button);
    bool Click(QWidget* w, QPoint at = {});
    bool ClickRow(const ui::Control& list, std::uint32_t pick);
    bool TypeInto(ui::Control& box, const std::string& text, bool replace, bool enter);
    void KeysInto(QWidget* w, const std::string& text, bool queued = false);
    bool Menu(const std::string& name);
    bool ActIn(ui::Form& form, std::uint32_t a, std::uint32_t b);
    void GoTo(std::uint32_t pick, bool go);
    void MoveAway(std::uint32_t route, std::uint32_t pick);
    std::string Word(std::uint32_t a) const;
};

std::string RandomRun::Driver::Word(std::uint32_t a) const {
    static const char* const words[] = {"harbour", "tide", "marsh", "heron", "otter", "lantern", "granite",
                                        "willow", "ember",  "cobalt", "meadow", "quarry", "saffron", "delta"};
    // The number wraps around the list: 17 with 14 words is 3, "heron".
    return words[a % (sizeof words / sizeof *words)];
}

Draw RandomRun::Driver::Next() {
    // The weights need no fixed sum, the distribution scales them. They add up to 102.2, so a move
    // comes about one time in ten and a restart about once in 256 steps. How numbers become kinds
    // is the library's own choice, so a seed repeats its steps only with the same standard
    // library.
    std::discrete_distribution<int> kinds(std::begin(kWeights), std::end(kWeights));
    Draw d;
    d.kind = static_cast<Kind>(kinds(rng_));
    d.a = static_cast<std::uint32_t>(rng_());
    d.b = static_cast<std::uint32_t>(rng_());
    d.c = static_cast<std::uint32_t>(rng_());
    // Mostly short, sometimes up to a second and a half.
    const std::uint32_t p = static_cast<std::uint32_t>(rng_() % 100);
    // Examples: 40 gives 40 ms, 80 gives 100 + 10 * 16 = 260 ms, and 99, the largest, gives 500 +
    // 4 * 200 = 1300 ms.
    int ms = p < 70 ? static_cast<int>(p) : p < 95 ? 100 + static_cast<int>(p - 70) * 16 : 500 + static_cast<int>(p - 95) * 200;
    // The pace is a percentage: at 25 the longest pause of 1300 ms becomes 325 ms. It changes only
    // the pause, not the numbers drawn, so the same seed gives the same steps at another pace.
    d.pauseMs = ms * o_.pace / 100;
    return d;
}

namespace {

// A left click. What the press starts may close the window before the
// button comes up (the drop target's menu runs the whole capture): the
// release then lands on nothing of it, as a user's would.
void PressRelease(QWidget* w, QPoint at) {
    const QPointer<QWidget> alive(w);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    if (alive && alive->isVisible()) QTest::mouseRelease(alive, Qt::LeftButton, {}, at);
}

}  // namespace

// False when the widget cannot be clicked, in which case nothing was sent. The default point, 0/0,
// stands for the middle of the widget, so its very corner cannot be asked for.
bool RandomRun::Driver::Click(QWidget* w, QPoint at) {
    if (!Usable(w)) return false;
    if (at.isNull()) at = w->rect().center();
    QTest::mouseMove(w, at);
    PressRelease(w, at);
    return true;
}

// Buttons are counted from 1, the toolbar's actions from 0. A button that is disabled or not shown
// gives false and no event; most steps accept that as a user finding nothing to press.
bool RandomRun::Driver::Press(int button) {
    auto* f = F();
    if (!f) return false;
    auto* bar = qobject_cast<QToolBar*>(W(f->Toolbar1));
    if (!bar || !bar->isVisible() || button < 1 || button > bar->actions().size()) return false;
    QAction* a = bar->actions()[button - 1];
    if (!a->isEnabled() || !a->isVisible()) return false;
    QWidget* w = bar->widgetForAction(a);
    if (!Usable(w)) return false;
    // Written before the click, because the click may run the whole command, with its boxes and
    // windows, before it returns. The entry also has to be there if the program dies in it.
    journal_.Aside("toolbar button " + std::to_string(button) + " " + mainwin::ButtonToolTip(button));
    return Click(w);
}

// Picks one of the rows there are now: 17 in a list of five is row 2, counted from 0. False, with
// nothing clicked, when the list is hidden, disabled or empty, which callers use to choose another
// way.
bool RandomRun::Driver::ClickRow(const ui::Control& list, std::uint32_t pick) {
    auto* view = qobject_cast<QAbstractItemView*>(W(list));
    if (!Usable(view) || !view->model() || view->model()->rowCount() == 0) return false;
    const int row = static_cast<int>(pick % view->model()->rowCount());
    const QModelIndex i = view->model()->index(row, 0);
    // Scrolled first, since the rectangle of a row out of view lies outside the viewport and a
    // click there would miss it.
    view->scrollTo(i);
    const QRect r = view->visualRect(i);
    if (!r.isValid()) return false;
    journal_.Aside(list.Name() + " row " + std::to_string(row) + " \"" + Q2S(i.data().toString()) + "\"");
    // Sent to the viewport, not to the view: the viewport is the widget that takes an item view's
    // mouse events, and the row's rectangle is in its coordinates.
    PressRelease(view->viewport(), r.center());
    return true;
}

// Keys typed one by one, each handled before the next (each character as
// the text of a key event, as an input method gives it); in the record
// window's editor, which lets events run for half a second after each key,
// as a fast typist types them: all queued at once, the program taking each
// as it comes while it is still busy with the one before. What a key starts
// may close its window; the keys left then land nowhere.
void RandomRun::Driver::KeysInto(QWidget* w, const std::string& text, bool queued) {
    if (!w || text.empty()) return;
    if (queued) {
        if (!t_.TypeQueued(w, QString::fromStdString(text)))
            journal_.Break("the keys typed (\"" + text + "\") were not handled in 20 s");
        return;
    }
    // Looked at again before every character, because the widget may be deleted by what the one
    // before it started.
    const QPointer<QWidget> alive(w);
    for (QChar ch : QString::fromStdString(text)) {
        if (!alive) return;
        QTest::sendKeyEvent(QTest::Click, alive, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

namespace {

// Does nothing once the widget is gone, so that a sequence of keys can be written without a test
// after each.
void KeyInto(const QPointer<QWidget>& w, Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    if (w) QTest::keyClick(w, key, mods);
}

}  // namespace

// False means nothing was typed: the box is not usable or is read-only. True means only that the
// keys were sent; the program may have changed the text since, so callers that need it read the
// box again.
bool RandomRun::Driver::TypeInto(ui::Control& box, const std::string& text, bool replace, bool enter) {
    const QPointer<QWidget> w = W(box);
    if (!Usable(w)) return false;
    auto* line = qobject_cast<QLineEdit*>(w);
    if (line && line->isReadOnly()) return false;
    // The click gives the box the focus. It goes near the left edge, or to the middle of a box
    // narrower than 16 pixels, so that it stays inside.
    PressRelease(w, QPoint(std::min(8, w->width() / 2), w->height() / 2));
    if (replace) {
        // End, then Shift+Home, marks the line wherever the click left the cursor, and Delete
        // empties it. The program sees these keys as separate changes, the empty box included.
        KeyInto(w, Qt::Key_End);
        KeyInto(w, Qt::Key_Home, Qt::ShiftModifier);
        KeyInto(w, Qt::Key_Delete);
    } else {
        KeyInto(w, Qt::Key_End);
    }
    KeysInto(w, text);
    // Return comes last, as it may start the box's command and close the window.
    if (enter) KeyInto(w, Qt::Key_Return);
    return true;
}

namespace {
// Searches depth first for the item with this name. On success path holds the menus from the menu
// bar down to the item; a submenu without it is taken off again. An entry that opens a submenu is
// never the result itself.
QAction* FindAction(QWidget* menu, const std::string& name, std::vector<QMenu*>& path) {
    for (QAction* a : menu->actions()) {
        auto* item = static_cast<ui::Menu*>(a->data().value<void*>());
        if (item && item->Name() == name && !a->menu()) return a;
        if (a->menu()) {
            path.push_back(a->menu());
            if (QAction* found = FindAction(a->menu(), name, path)) return found;
            path.pop_back();
        }
    }
    return nullptr;
}
}  // namespace

bool RandomRun::Driver::Menu(const std::string& name) {
    auto* f = F();
    if (!f) return false;
    auto* window = qobject_cast<QMainWindow*>(gui::View::Instance().WindowOf(*f));
    if (!window) return false;
    std::vector<QMenu*> path;
    QAction* a = FindAction(window->menuBar(), name, path);
    if (!a) return false;
    // The user opens each menu on the way: the program sets its items then.
    for (QMenu* m : path) {
        if (!m->menuAction()->isEnabled() || !m->menuAction()->isVisible()) return false;
        // The signal is sent without putting the menu on the screen, which is enough for the
        // handlers that set its items.
        emit m->aboutToShow();
    }
    // Asked only now, after the menus on the way have set their items: an item enabled at the
    // start may be disabled by them.
    if (!a->isEnabled() || !a->isVisible()) return false;
    journal_.Aside("menu " + name);
    // Runs the command at once and returns when it has ended, modal windows included. True
    // therefore means the command was started, not what came of it.
    a->trigger();
    return true;
}

// One thing a user does in an open dialog: a button, a box typed into, a
// row, a node or a tab clicked.
bool RandomRun::Driver::ActIn(ui::Form& form, std::uint32_t a, std::uint32_t b) {
    // The targets are collected anew each time, since tabs and buttons change what a dialog shows.
    // False means the window offered nothing to act on.
    QWidget* root = gui::View::Instance().WindowOf(form);
    if (!root || !root->isVisible()) return false;
    std::vector<QWidget*> targets;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!Usable(w)) continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QTabBar*>(w)) targets.push_back(w);
        else if (auto* l = qobject_cast<QLineEdit*>(w); l && !l->isReadOnly()) targets.push_back(w);
        else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model() && v->model()->rowCount() > 0)
            targets.push_back(w);
    }
    if (targets.empty()) return false;
    QWidget* w = targets[a % targets.size()];
    const std::string what = form.Name() + " " + Q2S(w->objectName().isEmpty() ? QString(w->metaObject()->className())
                                                                                 : w->objectName());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        journal_.Aside(what + " \"" + Q2S(button->text()) + "\" clicked");
        Click(w);
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        // At least 1 in the division, so that a tab bar without tabs does not divide by zero.
        const int tab = static_cast<int>(b % std::max(1, tabs->count()));
        journal_.Aside(what + " tab " + std::to_string(tab));
        PressRelease(tabs, tabs->tabRect(tab).center());
    } else if (qobject_cast<QLineEdit*>(w)) {
        // A record number there is, a date, or words.
        std::string text;
        // Half the time a record number, a quarter each a date and words. The number takes b / 4
        // for its index, so that it does not depend on the remainder that chose the case.
        switch (b % 4) {
            case 0:
            case 1: {
                std::vector<std::int32_t> nums;
                for (const auto& [n, r] : model_.records) nums.push_back(n);
                text = nums.empty() ? "1" : std::to_string(nums[(b / 4) % nums.size()]);
                break;
            }
            // For example 402 gives month 1 + 6 = 7, day 1 + 33 % 28 = 6 and year 20 followed by
            // 10 + 1: "7/6/2011". Days stop at 28, so the date exists in every month.
            case 2: text = std::to_string(1 + b % 12) + "/" + std::to_string(1 + (b / 12) % 28) + "/20" +
                           std::to_string(10 + (b / 400) % 15);
                break;
            default: text = Word(b / 4) + " " + std::to_string(n_);
        }
        journal_.Aside(what + " typed \"" + text + "\"");
        // A guarded pointer from here on, because the click or a key may close the dialog with its
        // box.
        const QPointer<QWidget> box = w;
        PressRelease(w, QPoint(4, w->height() / 2));
        if (auto* line = qobject_cast<QLineEdit*>(box.data())) line->selectAll();
        KeyInto(box, Qt::Key_Delete);
        KeysInto(box, text);
        if (b % 3 == 0) KeyInto(box, Qt::Key_Return);
    } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
        QModelIndex i = v->model()->index(static_cast<int>(b % v->model()->rowCount()), 0);
        if (auto* tree = qobject_cast<QTreeWidget*>(v)) {
            // A tree's rows below the top level cannot be had from a row number alone, so the
            // nodes are collected first. Only open branches are followed: a node in a closed one
            // has no rectangle to click.
            std::vector<QTreeWidgetItem*> all;
            std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
                all.push_back(it);
                if (it->isExpanded())
                    for (int k = 0; k < it->childCount(); ++k) walk(it->child(k));
            };
            for (int k = 0; k < tree->topLevelItemCount(); ++k) walk(tree->topLevelItem(k));
            if (all.empty()) return false;
            i = tree->indexFromItem(all[b % all.size()]);
        }
        v->scrollTo(i);
        const QRect r = v->visualRect(i);
        if (!r.isValid()) return false;
        journal_.Aside(what + " row \"" + Q2S(i.data().toString()) + "\" clicked");
        PressRelease(v->viewport(), r.center());
    }
    return true;
}

// While a step's command is still running (a modal window up, a capture
// waiting for its wizard or link selector), the user works in what it shows.
void RandomRun::Driver::Hand() {
    // A click of the hand may open a window whose loop the hand then works
    // in, and so on: two windows deep the user closes the one on top (its
    // title bar's close button) instead of opening a third.
    static int depth = 0;
    // Depths 0 and 1 act normally. Depth 2 closes the modal window on top or, if there is none,
    // acts once more; anything deeper does nothing, which bounds the nesting.
    if (depth > 2) return;
    if (depth == 2 && !gModal.empty()) {
        ui::Form* top = gModal.back();
        if (QWidget* w = gui::View::Instance().WindowOf(*top); w && w->isVisible()) {
            journal_.Aside(top->Name() + " closed");
            w->close();
        }
        return;
    }
    ++depth;
    // What the step's command put up: its modal window, or a window that
    // was not open when the step began.
    std::vector<ui::Form*> forms;
    // A modal window comes first, since the windows behind it take no input. Only without one are
    // the step's other new windows considered.
    if (!gModal.empty()) forms.push_back(gModal.back());
    else
        for (ui::Form* f : Dialogs())
            if (!openAtStepStart_.count(f)) forms.push_back(f);
    if (!forms.empty()) {
        ui::Form* f = forms[User().hand() % forms.size()];
        // Noted before the click, because that window deletes a range of records the driver did
        // not choose.
        if (f->Name() == "frmMassDelete") allow_.anyMayGo = true;
        // The window may belong to the current record or to the one the header shows, which can
        // differ for a moment, so both may change.
        for (std::int32_t n : {Current(), HeaderRecord()})
            if (n) allow_.anyChange.insert(n);
        ActIn(*f, static_cast<std::uint32_t>(User().hand()), static_cast<std::uint32_t>(User().hand()));
    }
    --depth;
}

// Brings the program up over the database in the data folder and waits up to eight seconds for the
// header to show a record. A failed start is noted as broken, and Run goes by that note.
bool RandomRun::Driver::Start(bool first) {
    RandomRun::NewRun();
    nav::gbDropHintShown = true;
    if (!::Main()) {
        journal_.Break("the program did not start");
        return false;
    }
    mainwin::StorePref("PrefText03", vb::Variant("True"));
    until_([&] { return F() && HeaderRecord() != 0; }, 8000);
    (void)first;
    exited_ = false;
    return F() != nullptr;
}

// Closes the program through its main window, as the user does. The program may refuse, for
// instance after a box answered with Cancel: exited_ then stays false and the run goes on with the
// program open.
void RandomRun::Driver::Exit() {
    auto* f = F();
    if (!f) return;
    User().exiting = true;
    f->Unload();
    until_([] { return !mainwin::Form1.IsLoaded(); }, 10000);
    User().exiting = false;
    if (mainwin::Form1.IsLoaded()) {
        journal_.Aside("the exit was cancelled");
        return;
    }
    exited_ = true;
    AfterExit();
}

void RandomRun::Driver::AfterExit() {
    // At exit no lock is left.
    const fs::path lock = data_ / "eNotra.ldb";
    if (fs::exists(lock)) journal_.Break("the lock file is left after the exit");
    if (dao::IsLockFileHeld(lock.string())) journal_.Break("the database is still held after the exit");
}

// Edit > Go To, a record number typed (now and then one that is no
// record's), then Go To or Cancel.
void RandomRun::Driver::GoTo(std::uint32_t pick, bool go) {
    if (!Menu("mnuEditGoto")) return;
    until_([] { return mainwin::frmGoto.IsLoaded(); }, 2000);
    // Looked up before each use: the hand may have closed it.
    auto g = [] { return mainwin::frmGoto.IsLoaded() ? &mainwin::frmGoto.Get() : nullptr; };
    if (!g()) return;
    std::vector<std::int32_t> nums;
    for (const auto& [n, r] : model_.records) nums.push_back(n);
    // One time in five a bare number from 0 to 399, which may or may not be a record's; otherwise
    // one from the model. With records 1 to 240, 45 types "45" and 46 types the record at index
    // 46, which is 47.
    const std::string typed =
        pick % 5 == 0 || nums.empty() ? std::to_string(pick % 400) : std::to_string(nums[pick % nums.size()]);
    journal_.Aside("goto typed " + typed);
    TypeInto(g()->txtGotoRec, typed, true, false);
    if (!g()) return;
    if (go) Click(W(g()->cmdGotoRec));
    else Click(W(g()->cmdCancel));
}

// Another record made current at once, by one of the user's ways: a
// record button, a row of the records list, Go To, a click on another
// record window, a new record.
void RandomRun::Driver::MoveAway(std::uint32_t route, std::uint32_t pick) {
    auto* f = F();
    if (!f) return;
    switch (route % 5) {
        case 0: Press(1 + pick % 4); break;
        case 1:
            // The records list may be hidden behind another pane or be empty. A record button is
            // pressed then, so that the step still tries to leave the record.
            if (!ClickRow(f->lstAllRecs, pick)) Press(3);
            break;
        case 2: GoTo(pick, true); break;
        case 3: {
            // Takes the last visible window in the list that is not the active one. With only one
            // window open a record button is pressed instead.
            QMdiArea* area = gui::View::Instance().MdiArea();
            QMdiSubWindow* other = nullptr;
            if (area)
                for (QMdiSubWindow* w : area->subWindowList())
                    if (w != area->activeSubWindow() && w->isVisible()) other = w;
            if (!other) {
                Press(3);
                break;
            }
            journal_.Aside("child window \"" + Q2S(other->windowTitle()) + "\" activated");
            area->setActiveSubWindow(other);
            break;
        }
        default: Press(5); break;
    }
}

void RandomRun::Driver::Do(const Draw& d) {
    auto* f = F();
    if (!f) return;
    // Both numbers are taken before anything is clicked: afterwards another record may be current,
    // and the permission has to be for the one the step began on.
    const std::int32_t before = Current();
    const std::int32_t header = HeaderRecord();
    // Adds the record under the recordset and the one in the header to a permission set. Zero,
    // meaning none, is left out.
    auto aim = [&](std::set<std::int32_t>& s) {
        if (before) s.insert(before);
        if (header) s.insert(header);
    };
    switch (d.kind) {
        case kMove: Press(1 + d.a % 4); break;
        case kListClick:
            // When the list cannot be clicked the step only brings its pane to the front, and a
            // later step can use it.
            if (!ClickRow(f->lstAllRecs, d.a)) {
                Click(W(f->cmdAllRecs));
                journal_.Aside("records pane shown");
            }
            break;
        case kSearchClick: ClickRow(f->lstSearchResults, d.a); break;
        case kTreeClick: {
            auto* tree = qobject_cast<QTreeWidget*>(W(f->TreeView1));
            if (!Usable(tree)) {
                Click(W(f->cmdFavorites));
                journal_.Aside("favourites pane shown");
                break;
            }
            std::vector<QTreeWidgetItem*> all;
            std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
                all.push_back(it);
                if (it->isExpanded())
                    for (int k = 0; k < it->childCount(); ++k) walk(it->child(k));
            };
            for (int k = 0; k < tree->topLevelItemCount(); ++k) walk(tree->topLevelItem(k));
            if (all.empty()) break;
            QTreeWidgetItem* it = all[d.a % all.size()];
            tree->scrollToItem(it);
            const QRect r = tree->visualItemRect(it);
            if (!r.isValid()) break;
            const bool twice = d.b % 4 == 0;
            journal_.Aside(std::string("favourites node \"") + Q2S(it->text(0)) + "\"" + (twice ? " double-clicked" : ""));
            if (twice) QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
            else PressRelease(tree->viewport(), r.center());
            // Permission to change the favourites link of the record the step began on. Like the
            // others it ends with this step.
            aim(allow_.linksOf);
            break;
        }
        case kPane: {
            ui::Control* panes[] = {&f->cmdAllRecs, &f->cmdFavorites, &f->cmdSearchResults};
            ui::Control* p = panes[d.a % 3];
            journal_.Aside("pane " + p->Name());
            Click(W(*p));
            break;
        }
        case kGoto: GoTo(d.b, d.c % 4 != 0); break;
        case kTypeTitle:
        case kTypeSource: {
            if (Busy()) break;
            // The record is read before typing: the edit belongs to the one the header shows now,
            // even if another is current by the time it is stored.
            const std::int32_t r = HeaderRecord();
            if (!r) break;
            ui::TextBox& box = d.kind == kTypeTitle ? f->txtTitle : f->txtSource;
            const bool replace = d.b % 3 != 0;
            // The seed's last three digits and the step's number make the text one of a kind in
            // the run: seed 104 in step 7 types something like "tide 104-7". A title found on the
            // wrong record thus tells which step typed it.
            const std::string text = Word(d.a) + " " + std::to_string(o_.seed % 1000) + "-" + std::to_string(n_);
            // Read before the typing: when the new text is added to the old, the states in between
            // begin with it.
            const std::string old = box.Text();
            if (!TypeInto(box, text, replace, d.c % 3 == 0)) break;
            journal_.Aside(box.Name() + " of " + std::to_string(r) + " typed \"" + text + "\"");
            const std::string field = d.kind == kTypeTitle ? "title" : "source";
            // Every state the box went through as the keys came in: the
            // program may store the header between two of them.
            for (std::size_t k = 0; k <= text.size(); ++k)
                typed_[{r, field}].insert((replace ? std::string() : old) + text.substr(0, k));
            // What the box shows at the end is permitted too, as the program may have altered what
            // was typed. The loop above covers the states before it: a replaced title "ember" may
            // be stored as "", "e", "em" and so on.
            const std::string shown = box.Text();
            typed_[{r, field}].insert(shown);
            // Half the time the user goes straight on to another record,
            // the box still holding the edit: the edit is that record's.
            if ((d.c / 3) % 2 == 0) {
                // One number serves three choices without tying them together. With 20: 20 % 3 is
                // 2, so no Return; 20 / 3 is 6, even, so the user moves on; and 20 / 6 is 3, the
                // way through another record window.
                journal_.Aside("then at once to another record");
                // The tutorial keeps its own title whatever is typed.
                if (!(r == 1 && field == "title")) typedThenMoved_ = TypedThenMoved{r, field, shown};
                MoveAway(d.c / 6, d.a / 7);
            }
            break;
        }
        case kAddKey: {
            if (Busy()) break;
            const std::int32_t r = HeaderRecord();
            if (!r) break;
            // The step's number makes the keyword new, for example "marsh12", so that one
            // appearing on another record cannot be taken for one it already had.
            const std::string key = Word(d.a) + std::to_string(n_);
            if (!TypeInto(f->txtAddKey, key, true, d.b % 2 == 0)) break;
            // The main window is looked up again, since it may be gone after the typing. With an
            // even number Return has already added the keyword, with an odd one the button does.
            if (d.b % 2 && F()) Click(W(F()->cmdAddKey));
            journal_.Aside("keyword \"" + key + "\" added to " + std::to_string(r));
            typedKeys_.insert({r, key});
            allow_.keysOf.insert(r);
            break;
        }
        case kDelKey: {
            const std::int32_t r = HeaderRecord();
            if (!r || !ClickRow(f->lstKeys, d.a)) break;
            // The Delete button acts on the selected row, so the list is given up to a second to
            // select the one clicked.
            until_([&] { return F() && F()->lstKeys.ListIndex() >= 0; }, 1000);
            if (F()) Click(W(F()->cmdDelKey));
            journal_.Aside("keyword removed from " + std::to_string(r));
            allow_.keysOf.insert(r);
            break;
        }
        case kTypeText: {
            child::frmChildForm* c = child::ActiveChild();
            if (!c || Busy()) break;
            auto* edit = qobject_cast<QTextEdit*>(W(c->Text1));
            if (!Usable(edit)) break;
            const std::int32_t r = HeaderRecord();
            const QPointer<QWidget> alive = edit;
            PressRelease(edit->viewport(), QPoint(10 + d.a % 200, 10 + d.b % 100));
            const std::string text = " " + Word(d.c) + " " + std::to_string(n_) + " ";
            // Queued, because this editor lets events run while it handles a key: keys typed
            // during that time are what the step is to try.
            KeysInto(alive, text, true);
            if (d.c % 5 == 0) KeyInto(alive, Qt::Key_Return);
            journal_.Aside("text typed into the record window of " + std::to_string(r));
            if (r) typedText_.insert(r);
            // The box's tag may name another record than the header, so both may change their
            // text. A tag that is no number is passed over.
            if (!vb::CStr(c->Text1.Tag()).empty()) {
                try {
                    typedText_.insert(static_cast<std::int32_t>(vb::CLng(c->Text1.Tag())));
                } catch (...) {
                }
            }
            break;
        }
        case kFormat: {
            child::frmChildForm* c = child::ActiveChild();
            if (!c || !Usable(W(c->Text1))) break;
            const QPointer<QWidget> edit = W(c->Text1);
            // Ctrl+Home and then Ctrl+Shift+Right select the first word, so that the button has
            // text to act on.
            KeyInto(edit, Qt::Key_Home, Qt::ControlModifier);
            KeyInto(edit, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
            Press(19 + d.a % 3);
            // Goes into the set kept for the whole run, not into allow_: the formatted text may be
            // stored in a later step.
            aim(typedText_);
            break;
        }
        case kSave: Press(17); break;
        case kNewRecord: Press(5); break;
        case kDelete:
            // Before the press, because the button may run the question, the answer and the
            // deletion before it returns.
            aim(allow_.mayGo);
            Press(6);
            break;
        case kMassDelete: {
            if (!mainwin::frmMassDelete.IsLoaded() && !Menu("mnuEditDeleteMultiple")) break;
            until_([] { return mainwin::frmMassDelete.IsLoaded(); }, 2000);
            // Asked again before each use: any click below may close the window, and a pointer
            // kept from before would then be stale.
            auto m = [] { return mainwin::frmMassDelete.IsLoaded() ? &mainwin::frmMassDelete.Get() : nullptr; };
            if (!m()) break;
            std::vector<std::int32_t> nums;
            for (const auto& [n, r] : model_.records) nums.push_back(n);
            if (nums.size() > 3) {
                // Runs from 1 to the count less 2, so the lowest record is never in the range and
                // there is always one after the first. With records 1 to 240, a of 0 and b of 4
                // delete records 2 to nums[3], which is 4.
                const std::size_t i = 1 + d.a % (nums.size() - 2);
                const std::int32_t first = nums[i];
                const std::int32_t last = nums[std::min(nums.size() - 1, i + 1 + d.b % 3)];
                for (const auto& [n, r] : model_.records)
                    if (n >= first && n <= last) allow_.mayGo.insert(n);
                // A click turns the box over, so it is made only when the box is not already
                // ticked from an earlier visit.
                if (m()->chkDeleteByRecordNumber.Value() != ui::vbChecked) Click(W(m()->chkDeleteByRecordNumber));
                if (m()) TypeInto(m()->txtFirstRecNum, std::to_string(first), true, false);
                if (m()) TypeInto(m()->txtLastRecNum, std::to_string(last), true, false);
                journal_.Aside("mass delete of " + std::to_string(first) + " to " + std::to_string(last));
            }
            if (!m()) break;
            if (d.c % 3) Click(W(m()->cmdStartDelete));
            else Click(W(m()->cmdCancelDelete));
            break;
        }
        case kMultiSave: {
            if (!mainwin::frmMultipleSaveAs.IsLoaded() && !Menu("mnuFileMultipleSaveAs")) break;
            until_([] { return mainwin::frmMultipleSaveAs.IsLoaded(); }, 2000);
            auto m = [] { return mainwin::frmMultipleSaveAs.IsLoaded() ? &mainwin::frmMultipleSaveAs.Get() : nullptr; };
            if (!m()) break;
            std::vector<std::int32_t> nums;
            for (const auto& [n, r] : model_.records) nums.push_back(n);
            if (!nums.empty()) {
                const std::size_t i = d.a % nums.size();
                if (m()) TypeInto(m()->txtFirstRecord, std::to_string(nums[i]), true, false);
                // The range ends up to five records further on, cut at the last one there is.
                if (m()) TypeInto(m()->txtLastRecord, std::to_string(nums[std::min(nums.size() - 1, i + d.b % 6)]), true, false);
            }
            if (m()) TypeInto(m()->txtFileLocation, (User().home / "exports").string(), true, false);
            if (!m()) break;
            if (d.c % 3) Click(W(m()->cmdStartSave));
            else Click(W(m()->cmdCancel));
            break;
        }
        case kOpenLive: {
            if (!Menu("mnuNewOpenWeb")) break;
            until_([] { return child::ActiveChild() != nullptr; }, 3000);
            const std::string address = url_(static_cast<int>(d.a % 12));
            if (F() && TypeInto(F()->txtAddress, address, true, true)) journal_.Aside("address typed " + address);
            // Up to five seconds for the page. A timeout is not judged here: Run waits again for
            // what is still under way before it checks.
            until_([&] {
                child::frmChildForm* c = child::ActiveChild();
                return c && !c->WebBrowser1.Busy();
            }, 5000);
            break;
        }
        case kDropPad: {
            if (!f->rtbDropPad.Visible() || !Usable(W(f->rtbDropPad))) break;
            aim(allow_.anyChange);
            // Lets a record lose its title when a new record now carries it; Diff makes that
            // comparison.
            allow_.titlesLikeNew = true;
            journal_.Aside("drop pad clicked");
            Click(W(f->rtbDropPad));
            break;
        }
        case kDropMime: {
            QWidget* target = nullptr;
            if (capture::form4.IsLoaded() && d.a % 2) target = W(capture::form4->DropPad);
            // The drop target is tried on odd numbers only; when it is not open or not usable the
            // drop goes to the pad in the main window.
            if (!Usable(target)) target = W(f->rtbDropPad);
            if (!Usable(target)) break;
            QMimeData mime;
            const std::string address = url_(static_cast<int>(d.b % 12));
            // Four kinds of content: plain text, HTML with its plain text, an address with its
            // text, and rich text alone. Each gives the program other formats to choose from.
            switch (d.c % 4) {
                case 0: mime.setText(QString::fromStdString("Dropped words " + Word(d.b) + " " + std::to_string(n_))); break;
                case 1: mime.setHtml(QString::fromStdString("<p>Some <b>" + Word(d.b) + "</b> words</p>"));
                        mime.setText(QString::fromStdString("Some " + Word(d.b) + " words"));
                        break;
                case 2: mime.setUrls({QUrl(QString::fromStdString(address))});
                        mime.setText(QString::fromStdString(address));
                        break;
                default: mime.setData("text/rtf", QByteArray("{\\rtf1\\ansi {\\b Dropped} rich words\\par}"));
            }
            journal_.Aside("dropped " + std::string(d.c % 4 == 2 ? address : "text") + " on " +
                           (target == W(f->rtbDropPad) ? "the drop pad" : "the drop target"));
            aim(allow_.anyChange);
            allow_.titlesLikeNew = true;
            programtest::DropOn(target, QPoint(10, 10), &mime, Qt::CopyAction);
            break;
        }
        case kDropTarget: {
            // The address copied in another program, then the drop target's menu.
            const std::string address = url_(static_cast<int>(d.b % 12));
            ui::Clipboard().Clear();
            ui::Clipboard().SetText(address);
            if (!capture::form4.IsLoaded()) {
                Press(15);
                // The window may come up a little after the button, so it is waited for; if it
                // does not come the step ends without a drop.
                until_([] { return capture::form4.IsLoaded(); }, 3000);
            }
            if (!capture::form4.IsLoaded()) break;
            aim(allow_.anyChange);
            allow_.titlesLikeNew = true;
            journal_.Aside("drop target clicked, " + address + " on the clipboard");
            Click(W(capture::form4->DropPad));
            break;
        }
        case kQuickSave: Menu("mnuOptionsWizard"); break;
        case kBackup: Menu("mnuFileBackupDatabase"); break;
        case kCompact: Menu("mnuFileCompactDB"); break;
        case kTestDB: Menu("mnuToolsTestDB"); break;
        case kArrange: Menu("mnuWindowArrange" + std::to_string(d.a % 4)); break;
        case kMaximise: {
            QMdiArea* area = gui::View::Instance().MdiArea();
            if (!area || area->subWindowList().isEmpty()) break;
            QMdiSubWindow* w = area->subWindowList()[static_cast<int>(d.a % area->subWindowList().size())];
            if (!w->isVisible()) break;
            // A maximised window is always restored. One that is not is maximised or just made
            // active, half the time each.
            if (w->isMaximized()) {
                journal_.Aside("child window restored");
                w->showNormal();
            } else if (d.b % 2) {
                journal_.Aside("child window maximised");
                w->showMaximized();
            } else {
                journal_.Aside("child window activated");
                area->setActiveSubWindow(w);
            }
            break;
        }
        case kCloseChild: {
            QMdiArea* area = gui::View::Instance().MdiArea();
            // With fewer than two windows the step does nothing, so that it does not close the
            // last record window. Nothing is closed while a capture is under way either.
            if (!area || area->subWindowList().size() < 2 || Busy()) break;
            QMdiSubWindow* w = area->subWindowList()[static_cast<int>(d.a % area->subWindowList().size())];
            if (!w->isVisible()) break;
            journal_.Aside("child window \"" + Q2S(w->windowTitle()) + "\" closed");
            w->close();
            break;
        }
        case kOpenChild: {
            const char* items[] = {"mnuNewOpenNew", "mnuNewOpenFirst", "mnuNewOpenPrev", "mnuNewOpenNext",
                                   "mnuNewOpenLast"};
            Menu(items[d.a % 5]);
            break;
        }
        case kDialog: {
            std::vector<ui::Form*> forms = Dialogs();
            if (forms.empty()) break;
            ui::Form* form = forms[d.a % forms.size()];
            // The wizard finishes the record it was opened for.
            if (form->Name() == "eWiz") aim(allow_.anyChange);
            if (form->Name() == "frmMassDelete") allow_.anyMayGo = true;
            // A dialog may work on the record it was opened for, so the records current at the
            // start of the step may change in any way.
            aim(allow_.anyChange);
            ActIn(*form, d.b, d.c);
            break;
        }
        case kSearch: {
            if (!Press(11)) break;
            until_([&] { return !Busy(); }, 3000);
            break;
        }
        case kFavourites: {
            ui::CommandButton* b[] = {&f->cmdAddTV, &f->cmdNewTV, &f->cmdDelTV};
            // The third button, which deletes, can be chosen only in one step of five, and then
            // one time in three: about once in fifteen.
            ui::CommandButton* pick = b[d.a % (d.b % 5 == 0 ? 3 : 2)];
            if (!Usable(W(*pick))) break;
            journal_.Aside("favourites " + pick->Name());
            aim(allow_.linksOf);
            if (pick == &f->cmdDelTV) allow_.linksMayGo = true;
            Click(W(*pick));
            break;
        }
        // Up to 1499 ms at a pace of 100, up to 374 ms at 25.
        case kPause: Settle(static_cast<int>(d.a % 1500) * o_.pace / 100); break;
        case kRestart:
            if (Busy()) break;
            journal_.Aside("exit");
            Exit();
            // An exit the program refused leaves it open; starting it a second time over itself
            // has to be avoided.
            if (exited_) {
                journal_.Aside("start");
                Start(false);
            }
            break;
        case kKinds: break;
    }
}

// The words of the tutorial's saved page as one hash, read from its folder once and kept for the
// run. Zero stands for no words, from a page missing or empty, and Diff then does not use it as an
// excuse.
std::size_t RandomRun::Driver::TutorialPage(const RecordRow& tutorial) {
    if (tutorialPage_) return *tutorialPage_;
    std::ifstream in(data_ / "Web" / "1" / tutorial.webRoot, std::ios::binary);
    std::stringstream html;
    html << in.rdbuf();
    std::string words;
    if (web::DocumentPtr doc = web::ParseHtml(html.str(), "about:blank"))
        if (web::ElementPtr body = doc->body()) words = body->innerText();
    tutorialPage_ = words.empty() ? 0 : WordsOf(words);
    return *tutorialPage_;
}

// Holds every change since the last check against what the step allowed and what was typed in the
// run. Whatever neither explains is noted as broken. New records are not judged here, only those
// in the earlier state.
void RandomRun::Driver::Diff(const StoredState& now) {
    // Records that were there before the step and what became of them.
    std::set<std::string> newTitles;
    // Titles of records added since, or not yet settled. A capture may move a title from the
    // record it found to the one it makes, and this set lets that be recognised.
    for (const auto& [n, r] : now.records)
        if (!model_.records.count(n) || n > settledMax_) newTitles.insert(r.title);
    for (const auto& [n, was] : model_.records) {
        // Passes over the whole record, its disappearance included: records above the settled
        // number are still being made, and the others were handed to a dialog or a capture in this
        // step.
        if (n > settledMax_ || allow_.anyChange.count(n)) continue;
        auto it = now.records.find(n);
        if (it == now.records.end()) {
            if (!allow_.anyMayGo && !allow_.mayGo.count(n))
                journal_.Break("record " + std::to_string(n) + " (\"" + was.title + "\") vanished");
            continue;
        }
        const RecordRow& is = it->second;
        // True for anything typed into that field of that record since the run began, half-typed
        // states included, because the program decides when it stores the header.
        auto typedAs = [&](const char* field, const std::string& v) {
            auto t = typed_.find({n, field});
            return t != typed_.end() && t->second.count(v);
        };
        if (is.title != was.title && !typedAs("title", is.title) &&
            !(allow_.titlesLikeNew && newTitles.count(was.title)))
            journal_.Break("record " + std::to_string(n) + "'s title changed from \"" + was.title + "\" to \"" +
                           is.title + "\"");
        if (is.source != was.source && !typedAs("source", is.source))
            journal_.Break("record " + std::to_string(n) + "'s source changed from \"" + was.source + "\" to \"" +
                           is.source + "\"");
        // Address and page have no exception beyond the one at the top of the loop: no step types
        // them into an old record.
        if (is.url != was.url)
            journal_.Break("record " + std::to_string(n) + "'s address changed from \"" + was.url + "\" to \"" +
                           is.url + "\"");
        if (is.webRoot != was.webRoot)
            journal_.Break("record " + std::to_string(n) + "'s page changed from \"" + was.webRoot + "\" to \"" +
                           is.webRoot + "\"");
        // The tutorial's text follows its page.
        const bool fromItsPage = n == 1 && TutorialPage(is) != 0 && is.words == TutorialPage(is);
        if (is.text != was.text && !typedText_.count(n) && !allow_.textOf.count(n) && !fromItsPage)
            journal_.Break("record " + std::to_string(n) + "'s text changed from \"" + was.textStart + "\" to \"" +
                           is.textStart + "\"");
        if (is.date != was.date && !allow_.datesOf.count(n))
            journal_.Break("record " + std::to_string(n) + "'s date changed from " + was.date + " to " + is.date);
    }
    // Keywords: added only as typed for that record, removed only from the
    // record the user worked on (or with it).
    for (const auto& k : now.keys)
        if (!model_.keys.count(k) && k.first <= settledMax_ && model_.records.count(k.first) &&
            !allow_.anyChange.count(k.first) && !typedKeys_.count(k))
            journal_.Break("keyword \"" + k.second + "\" appeared on record " + std::to_string(k.first));
    // A keyword that went with its record is no breach; that the record itself could go was judged
    // above.
    for (const auto& k : model_.keys)
        if (!now.keys.count(k) && now.records.count(k.first) && k.first <= settledMax_ &&
            !allow_.anyChange.count(k.first) && !allow_.keysOf.count(k.first))
            journal_.Break("keyword \"" + k.second + "\" vanished from record " + std::to_string(k.first));
    // Favourites links.
    for (const auto& [key, n] : model_.links) {
        auto it = now.links.find(key);
        // A link that leads to another record is a breach whatever the step was. One that is gone
        // may be explained by the button that deletes, by the record worked on, or by the record's
        // own deletion.
        if (it != now.links.end() && it->second != n)
            journal_.Break("favourites link " + key + " moved from record " + std::to_string(n) + " to " +
                           std::to_string(it->second));
        if (it == now.links.end() && now.records.count(n) && !allow_.linksMayGo && !allow_.linksOf.count(n) &&
            !allow_.anyChange.count(n) && n <= settledMax_)
            journal_.Break("record " + std::to_string(n) + " left its favourites folder");
    }
}

void RandomRun::Driver::ChecksOfTheWindows(const StoredState& now) {
    auto* f = F();
    if (!f) return;
    // The title as the windows show it: a record without one appears as "Record #" and its number.
    // The marker for a missing record begins with a control character, so that it does not match a
    // title on the screen.
    auto title = [&](std::int32_t n) {
        auto it = now.records.find(n);
        if (it == now.records.end()) return std::string("\x02gone");
        return it->second.title == "\x01null" ? "Record #" + std::to_string(n) : it->second.title;
    };
    // A list may still show a title a record had before (it is read again
    // in its own time), never one of a record that is gone.
    std::set<std::string> titles;
    // Done before the titles are gathered. Otherwise the earlier titles of a deleted record would
    // still count as known, and a list naming it would pass.
    for (auto it = titlesSeen_.begin(); it != titlesSeen_.end();)
        it = now.records.count(it->first) ? std::next(it) : titlesSeen_.erase(it);
    for (const auto& [n, r] : now.records) {
        titles.insert(title(n));
        auto& seen = titlesSeen_[n];
        seen.insert(title(n));
        titles.insert(seen.begin(), seen.end());
        for (const auto& [key, typed] : typed_)
            if (key.first == n && key.second == "title") titles.insert(typed.begin(), typed.end());
    }
    // The header shows the current record within a second of it becoming
    // current; its title as stored unless the user is editing it.
    const std::int32_t cur = Current();
    if (cur && f->txtRecNum.Visible() && Usable(W(f->txtTitle))) {
        // Asked again and again for up to a second. If the program moves to another record
        // meanwhile the question has no answer and passes; an edit not yet stored passes too, as
        // the box then rightly differs from the database.
        auto fits = [&] {
            if (Current() != cur) return true;  // moved on meanwhile: judged next time
            if (HeaderRecord() != cur) return false;
            if (gfRecChanged || gfTitleChanged) return true;
            const std::string shown = f->txtTitle.Text();
            auto t = typed_.find({cur, "title"});
            return shown == title(cur) || (t != typed_.end() && t->second.count(shown));
        };
        if (!until_(fits, 1000))
            journal_.Break("the header shows record " + f->txtRecNum.Text() + " \"" + f->txtTitle.Text() +
                           "\" while record " + std::to_string(cur) + " \"" + title(cur) + "\" is current");
    }
    // The lists name only records that exist.
    auto listed = [&](const ui::Control& list, const char* what) {
        // A copy of the rows, taken once. The first row with an unknown title gets up to a second
        // to go away, and the loop ends there either way: after the wait the copy may be out of
        // date.
        auto rows = RandomRun::ListRows(list);
        for (const std::string& r : rows)
            if (!titles.count(r)) {
                const bool gone = !until_(
                    [&] {
                        auto again = RandomRun::ListRows(list);
                        return std::find(again.begin(), again.end(), r) == again.end();
                    },
                    1000);
                if (gone) journal_.Break(std::string(what) + " names \"" + r + "\", which is no stored record");
                break;
            }
    };
    listed(f->lstAllRecs, "the records list");
    // and names each of them once.
    if (Usable(W(f->lstAllRecs))) {
        // Set inside the condition, so that the message gives the count as it was at the last
        // look.
        std::size_t rows = 0;
        const bool fits = until_(
            [&] { return (rows = RandomRun::ListRows(f->lstAllRecs).size()) == now.records.size(); }, 1000);
        if (!fits)
            journal_.Break("the records list shows " + std::to_string(rows) + " rows for " +
                           std::to_string(now.records.size()) + " records");
    }
    listed(f->lstSearchResults, "the search results");
    // The favourites tree's record nodes stand for records that exist.
    for (const auto& [key, n] : now.links)
        if (!now.records.count(n))
            journal_.Break("favourites link " + key + " points at record " + std::to_string(n) + ", which is gone");
    for (const auto& k : now.keys)
        if (!now.records.count(k.first))
            journal_.Break("keyword \"" + k.second + "\" belongs to record " + std::to_string(k.first) +
                           ", which is gone");
}

// Reads the database, compares it with the last state and, when the program is idle, looks at the
// windows as well. The state read becomes the new model at the end; when it cannot be read the old
// model stays.
void RandomRun::Driver::Check(bool idle) {
    if (!F() && !exited_) {
        // The user closed the program from one of its menus: the exit must
        // have been as clean as any other.
        journal_.Aside("the program was closed");
        exited_ = true;
        AfterExit();
    }
    std::string error;
    StoredState now = ReadStored(db_, error);
    if (!now.read) {
        journal_.Break("the database cannot be read: " + error);
        return;
    }
    if (now.integrity != "ok") journal_.Break("the database fails its integrity check: " + now.integrity);
    // The first check after the seeding has nothing to compare with and only fills the model.
    if (model_.read) Diff(now);
    if (idle && F()) ChecksOfTheWindows(now);
    model_ = now;
    // Only when idle. Say 240 is settled and a capture makes 241: while its wizard is open the
    // mark stays at 240 and 241 may change freely; at the first idle check it becomes 241, and
    // from then on the record is held to the rules.
    if (idle && !model_.records.empty()) settledMax_ = model_.records.rbegin()->first;
}

// Works on the model that Check has just stored, so it has to be called after it, and only once
// the program is idle: until then the edit may rightly still be on its way to the database.
void RandomRun::Driver::CheckTypedThenMoved() {
    if (!typedThenMoved_ || !model_.read) return;
    const TypedThenMoved& t = *typedThenMoved_;
    auto it = model_.records.find(t.record);
    // A step's own answers may have taken the record away (a box of the
    // move answered with a deletion): nothing is left to hold the edit.
    if (it == model_.records.end() || allow_.mayGo.count(t.record) || allow_.anyMayGo) return;
    // The way chosen found nothing to act on (a button not shown, no other
    // window): the record is still the current one and its edit pending.
    if (Current() == t.record) return;
    const std::string stored = t.field == "title" ? it->second.title : it->second.source;
    if (stored != t.text)
        journal_.Break("record " + std::to_string(t.record) + "'s " + t.field + " was typed as \"" + t.text +
                       "\" before another record was made current, and stores \"" + stored + "\"");
}

void RandomRun::Driver::Report(std::string& report) {
    // Reads the number at the front of the last entry: "17 move | toolbar button 2" gives 17. The
    // reading stops at the first character that is no digit.
    const int last = journal_.steps.empty() ? 0 : std::atoi(journal_.steps.back().c_str());
    std::ostringstream out;
    out << "Seed " << o_.seed << ", step " << last << ":\n";
    for (const auto& b : journal_.broken) out << "  broken: " << b << "\n";
    out << "Steps:\n";
    for (const auto& s : journal_.steps) out << "  " << s << "\n";
    // The replay runs at the user's pace unless ENOTRA_PAUSE_SCALE says otherwise, so a run with
    // short pauses puts the variable into the command to be repeated at its own speed.
    out << "Run the same sequence with: " << (o_.usersPace ? "" : "ENOTRA_PAUSE_SCALE=20 ")
        << "tests/randomrun/replay " << o_.seed << " " << last << "\n";
    report = out.str();
}

// Sets up the watches and the hand, starts the program, takes the steps and, if nothing broke,
// closes, starts and closes it once more. True means no rule was broken; only otherwise is report
// filled.
bool RandomRun::Driver::Run(std::string& report) {
    journal_.seed = o_.seed;
    gJournal = &journal_;
    rng_.seed(o_.seed);
    // Made ready before the handlers below are installed, which write it out as it is.
    std::snprintf(gCrashLine, sizeof gCrashLine,
                  "\n[random run %llu] the program died; run the same sequence with: tests/randomrun/replay %llu\n",
                  static_cast<unsigned long long>(o_.seed), static_cast<unsigned long long>(o_.seed));
    const char* stall = std::getenv("ENOTRA_RANDOM_STALL");
    // Four minutes unless ENOTRA_RANDOM_STALL gives another number of seconds; 0 turns the watch
    // off. It lasts until Run returns and so covers the closing exit and start as well.
    const HangWatch watch(o_.seed, stall && *stall ? std::atoi(stall) : 240);
    std::signal(SIGSEGV, OnCrash);
    std::signal(SIGABRT, OnCrash);
    std::signal(SIGBUS, OnCrash);
    std::signal(SIGFPE, OnCrash);
    std::vector<std::string> faults;
    // A fault the program's error handling skips would leave no trace; the listener makes it a
    // broken rule. It refers to this object, so the former one is put back before Run returns.
    auto old = vb::SetFaultListener([&](const std::string& what, const vb::SourcePlace& where) {
        journal_.Break("an error skip passed over a fault: " + what + " at " + where.file_name() + ":" +
                       std::to_string(where.line()));
    });
    // The user's hand while a command waits for them.
    QTimer hand;
    QElapsedTimer inStep;
    bool acting = false;
    QElapsedTimer sinceHand;
    sinceHand.start();
    auto tick = [&] {
        // The timer, DoEvents and the modal loops all call this, some of them very often. The
        // limit keeps the hand to about three acts a second, however many of them call.
        if (sinceHand.elapsed() < 350) return;
        sinceHand.restart();
        if (std::getenv("ENOTRA_RANDOM_DEBUG"))
            std::fprintf(stderr, "hand: acting %d at %lld, %zu dialogs, %zu modal\n", acting ? 1 : 0,
                         static_cast<long long>(inStep.elapsed()), Dialogs().size(), gModal.size());
        // The first 800 ms belong to the command: most end by then without help, and the hand acts
        // only for one that is still waiting.
        if (acting && inStep.elapsed() > 800) Hand();
        if (!gModal.empty() && inStep.elapsed() > 60000) {
            ui::Form* m = gModal.back();
            journal_.Break("the window " + m->Name() + " was left hanging for a minute");
            m->Hide();
        }
    };
    QObject::connect(&hand, &QTimer::timeout, tick);
    gHandTick = tick;
    // A little longer than the limit in the tick, so that a timer call is not turned away unless
    // another caller has acted in between.
    hand.start(400);
    // A command that waits for ever, with nothing the user can do to end
    // it, stops the run: watched from a thread of its own, since the
    // program's loop may be what is stuck.
    std::atomic<bool> watching{true};
    // When the command now running began, in milliseconds of wall, or -1 between commands. The
    // watchdog measures from it, so its two minutes are for Do alone, not for pauses and checks.
    std::atomic<long long> stepStart{-1};
    QElapsedTimer wall;
    wall.start();
    std::thread watchdog([&] {
        while (watching) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const long long at = stepStart;
            if (at < 0 || wall.elapsed() - at < 120000) continue;
            std::string open;
            for (ui::Form* f : ui::Forms())
                open += " " + f->Name() + (f->Visible() ? "" : " (hidden)") +
                        (gui::View::Instance().WindowOf(*f) ? "" : " (no window)");
            journal_.Break("the step did not end in 2 minutes; the windows loaded:" + open);
            std::string report;
            Report(report);
            std::fprintf(stderr, "%s", report.c_str());
            std::fflush(stderr);
            // Ends the process from here, because the main thread is in a call that does not
            // return; the report has been printed and flushed before.
            std::_Exit(1);
        }
    });

    // Where each step's time goes, on request: the program's own work, the
    // user's pause, the wait for a capture to end, the checks.
    const bool timed = std::getenv("ENOTRA_RANDOM_TIMES") != nullptr;
    journal_.Note(0, "start");
    Start(false);
    // Fills the model and the settled number from the seeded database, which the first step's
    // comparison needs.
    Check(true);
    QElapsedTimer clock;
    clock.start();
    // A start that already failed a check takes no steps and goes straight to the report.
    bool ok = journal_.broken.empty();
    for (n_ = 1; ok && n_ <= o_.steps; ++n_) {
        // Looked at between steps only, so a run may last one step longer than the seconds given;
        // 0 sets no limit.
        if (o_.seconds && clock.elapsed() > o_.seconds * 1000LL) break;
        // Drawn before the test for the steps to keep, so that a step left out still uses up its
        // numbers and the ones kept are the same as in the full run.
        const Draw d = Next();
        const long long began = wall.elapsed();
        // A start of its own for each step: seed 104 in step 5 gives 104 * 1000003 + 5 =
        // 104000317. Answers thus stay the same when other steps are left out of a replay.
        User().hand.seed(o_.seed * 1000003ULL + static_cast<std::uint64_t>(n_));
        // Permissions are for one step. What may be stored later, such as typed headers, is kept
        // in the sets beside it.
        allow_ = {};
        if (!o_.keep.empty() && !o_.keep.count(n_)) continue;
        // An earlier step closed the program. This one starts it again and the action drawn for it
        // is dropped.
        if (!F()) {
            journal_.Note(n_, "start");
            Start(false);
        } else {
            static const char* const names[] = {
                "move", "list", "search hit", "favourites", "pane", "go to", "title", "source", "add keyword",
                "remove keyword", "text", "format", "save", "new record", "delete", "mass delete",
                "multiple save as", "live page", "drop pad", "drop", "drop target", "quick save", "backup", "compact",
                "test database", "arrange", "window state", "close window", "open window", "dialog", "search",
                "favourites button", "pause", "restart"};
            journal_.Note(n_, names[d.kind]);
            inStep.restart();
            // Taken just before the command, so that Hand can tell the windows it brings up from
            // those already there.
            openAtStepStart_.clear();
            for (ui::Form* f : Dialogs()) openAtStepStart_.insert(f);
            acting = true;
            stepStart = wall.elapsed();
            // May take long: modal windows opened in it are worked by the hand before the call
            // returns. acting and stepStart are set around it alone, so that hand and watchdog
            // leave the pauses and checks in peace.
            Do(d);
            stepStart = -1;
            acting = false;
        }
        const long long did = wall.elapsed();
        ++gStepsDone;
        Settle(d.pauseMs);
        const long long paused = wall.elapsed();
        // A capture the step started is given time to settle before the
        // windows are judged; the wizard it leaves open waits for the user,
        // as long as the user likes (the windows are judged once it is
        // gone).
        const bool settledDown =
            until_([&] { return gModal.empty() && (!IsImportBusy() || WizardAwaitsUser()); }, 15000);
        // The wait above may also end with the wizard still open. Busy is then true, so the
        // windows are not judged and the settled number stays where it is.
        const bool idle = settledDown && !Busy();
        const long long settled = wall.elapsed();
        Check(idle);
        if (idle) CheckTypedThenMoved();
        // Dropped even when it was not checked: the next step may alter the same field, after
        // which the text typed here would prove nothing.
        typedThenMoved_.reset();
        if (timed)
            std::fprintf(stderr, "[random run %llu]     took %lld ms: %lld doing, %lld pausing, %lld settling, %lld checking\n",
                         static_cast<unsigned long long>(o_.seed), wall.elapsed() - began, did - began,
                         paused - did, settled - paused, wall.elapsed() - settled);
        // The run stops at the first broken step, so that the report ends with the step that did
        // it.
        ok = journal_.broken.empty();
    }
    // The timer and the global both lead to a lambda over this function's variables and have to be
    // out of use before it returns.
    hand.stop();
    gHandTick = nullptr;
    watching = false;
    // A thread has to be joined before its object is destroyed, or the process is terminated. It
    // looks at watching twice a second, so this takes about half a second at most.
    watchdog.join();
    if (ok && F()) {
        journal_.Note(n_, "exit");
        Exit();
        // Without the windows, which are gone: the exit itself must not have changed anything in
        // the database beyond what the last step allows.
        Check(false);
        if (exited_) {
            journal_.Note(n_ + 1, "start");
            // The second start shows that the database the run left can be opened again, and the
            // check after it looks at the windows too.
            Start(false);
            Check(true);
            Exit();
        }
        ok = journal_.broken.empty();
    }
    vb::SetFaultListener(old);
    std::signal(SIGSEGV, SIG_DFL);
    std::signal(SIGABRT, SIG_DFL);
    std::signal(SIGBUS, SIG_DFL);
    std::signal(SIGFPE, SIG_DFL);
    // Written while the journal still holds the steps; it goes away with the driver.
    if (!ok) Report(report);
    gJournal = nullptr;
    return ok;
}

// ---------------------------------------------------------------------------
// The fixture.

void RandomRun::SetUp() {
    MainWindowStart::SetUp();
    // After the base class, so that this loop and these services are the ones in use when the
    // program starts.
    ui::SetCurrentLoop(&TheUserLoop());
    ui::SetServices(&User());
    User().Reset();
    gModal.clear();
    site_ = S().Root() / "site";
    fs::create_directories(site_);
    const std::string picture = savedcopy::SolidPng(qRgb(40, 120, 200), 16);
    // Twelve small pages, each with a title, keywords, a picture and a link to the next; the last
    // links back to page 0, so following links never leaves the server. The steps choose their
    // addresses from the same twelve.
    for (int i = 0; i < 12; ++i) {
        std::ofstream(site_ / ("p" + std::to_string(i) + ".png"), std::ios::binary) << picture;
        std::ofstream(site_ / ("page" + std::to_string(i) + ".htm"))
            << "<html><head><title>Field notes " << i << "</title>"
            << "<meta name=\"keywords\" content=\"field, notes, page" << i << "\"></head><body>"
            << "<h1>Field notes " << i << "</h1><p>Words of page " << i << " about the marsh and the tide.</p>"
            << "<img src=\"p" << i << ".png\" width=\"16\" height=\"16\">"
            << "<p><a href=\"page" << (i + 1) % 12 << ".htm\">next page</a></p></body></html>";
    }
    server_ = std::make_unique<testhttp::Server>(site_);
}

void RandomRun::TearDown() {
    if (auto* f = mainwin::Form1.IfLoaded()) {
        f->Unload();
        // Up to five seconds, 100 waits of 50 ms, since the window may close only after the loop
        // has run.
        for (int i = 0; i < 100 && mainwin::Form1.IsLoaded(); ++i) QTest::qWait(50);
    }
    // Stopped after the program is closed, which may still be loading one of its pages. The
    // services are taken away later for the same reason: closing may ask a question.
    server_.reset();
    ui::SetServices(nullptr);
    MainWindowStart::TearDown();
}

std::string RandomRun::ServerUrl(int page) const { return server_->Url("/page" + std::to_string(page) + ".htm"); }

// The generator's numbers decide titles, words, dates and keywords, so a seed gives the same
// records each time. The order of the draws is part of that: a draw added in the middle changes
// the records after it.
void RandomRun::SeedDatabase(std::mt19937_64& rng) {
    // The first start as the user finishes it, then the records laid in
    // while the program is closed.
    NewRun();
    // The ASSERT macros leave only this function. RunSequence therefore asks HasFatalFailure
    // before it goes on.
    ASSERT_TRUE(::Main());
    mainwin::StorePref("PrefText03", vb::Variant("True"));
    mainwin::StorePref("Pref28", vb::Variant(true));  // no favourites reminder
    SettleUntil([] { return mainwin::Form1.IsLoaded(); }, 5000);
    mainwin::Form1->Unload();
    SettleUntil([] { return !mainwin::Form1.IsLoaded(); }, 5000);
    // The records are written through a connection of its own, so the program must have let go of
    // the database first.
    ASSERT_FALSE(mainwin::Form1.IsLoaded());

    auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
    auto exec = [&](const std::string& sql, std::vector<vb::Variant> args) {
        // The values go in as parameters for the question marks, in order, and need no quoting.
        // The flag makes a failed statement an error instead of a row quietly left out.
        d->Execute(sql, dao::dbFailOnError, std::move(args));
    };
    const char* const words[] = {"harbour", "tide", "marsh", "heron", "otter", "lantern", "granite", "willow",
                                 "ember", "cobalt", "meadow", "quarry", "saffron", "delta", "fjord", "basalt"};
    auto word = [&] { return std::string(words[rng() % 16]); };
    const fs::path data = DataFolder();
    const std::string png = savedcopy::SolidPng(qRgb(200, 80, 40), 12);
    const std::string pdf =
        "%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
    fs::create_directories(data / "Images");
    const int records = 240;
    // Begins at 2: record 1 is the tutorial, which the checks treat apart as well.
    for (int n = 2; n <= records; ++n) {
        // The remainder spreads six kinds evenly over the numbers: plain rich text, bold and
        // italic, saved page, PDF, picture and long text. Record 8, for example, is a saved page.
        // A record's number in a report thus tells its kind.
        const int kind = n % 6;
        const std::string title = "Note " + std::to_string(n) + " of the " + word() + " " + word();
        std::string text, webRoot;
        switch (kind) {
            case 0: text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Plain words of " + title + "\\par }"; break;
            case 1: text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 {\\b Bold} and {\\i leaning} " + word() +
                           " of " + title + "\\par }";
                break;
            case 2: {
                // Only the file's name is stored; the file itself lies in the folder Web under the
                // record's number, where TutorialPage looks for record 1 too.
                webRoot = "index.html";
                const fs::path folder = data / "Web" / std::to_string(n);
                fs::create_directories(folder);
                std::ofstream(folder / "index.html") << "<html><head><title>" << title << "</title></head><body><h1>"
                                                      << title << "</h1><p>Saved words of " << word()
                                                      << "</p><img src=\"pic.png\"></body></html>";
                std::ofstream(folder / "pic.png", std::ios::binary) << png;
                text = "Saved words of the page " + title;
                break;
            }
            case 3: {
                webRoot = "leaflet.pdf";
                const fs::path folder = data / "Web" / std::to_string(n);
                fs::create_directories(folder);
                std::ofstream(folder / "leaflet.pdf", std::ios::binary) << pdf;
                // This kind gets no text, which goes in as NULL further down, so that the run also
                // meets records with a page alone.
                break;
            }
            case 4: {
                text = "{\\rtf1\\ansi Pictured " + word() + "\\par }";
                const std::string name = "pic" + std::to_string(n) + ".png";
                std::ofstream(data / "Images" / name, std::ios::binary) << png;
                exec("INSERT INTO Images (DocNum, ImagePath) VALUES (?, ?)", {vb::Variant(n), vb::Variant(name)});
                break;
            }
            default: {
                text = "{\\rtf1\\ansi ";
                // Sixty words with a paragraph mark after every twelfth, which makes five
                // paragraphs.
                for (int i = 0; i < 60; ++i) text += word() + (i % 12 == 11 ? "\\par " : " ");
                text += "\\par }";
            }
        }
        const std::string url = kind == 2 ? ServerUrl(n % 12) : kind == 3 ? "/home/leaflets/leaflet.pdf" : "notes " + std::to_string(n);
        exec("INSERT INTO Imports (DocNum, Title, SectionName, ForumName, [File Date], Text1, WebRoot) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {vb::Variant(n), vb::Variant(title), vb::Variant(url), vb::Variant("source " + word()),
              vb::Variant(vb::DateTime(40000.0 + static_cast<double>(rng() % 4000))),
              text.empty() ? vb::Variant::Null() : vb::Variant(text),
              webRoot.empty() ? vb::Variant::Null() : vb::Variant(webRoot)});
        // Up to three draws. The set drops a word drawn twice, so a record may have fewer keywords
        // than draws but not the same one twice.
        const int keys = static_cast<int>(rng() % 4);
        std::set<std::string> given;
        for (int k = 0; k < keys; ++k) given.insert(word());
        for (const auto& k : given)
            exec("INSERT INTO KeyWords (KeyWord, DocNum) VALUES (?, ?)", {vb::Variant(k), vb::Variant(n)});
    }
    // Favourites: folders, one inside another, and records filed in them.
    const std::vector<std::tuple<std::string, std::string, std::string>> folders = {
        {"0_", "kFolderA", "Coast"}, {"0_", "kFolderB", "Inland"}, {"kFolderA", "kFolderC", "Birds"},
        {"0_", "kFolderD", "Reading"}};
    for (const auto& [parent, key, text] : folders)
        exec("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES (?, ?, ?, 1, 2)",
             {vb::Variant(parent), vb::Variant(key), vb::Variant(text)});
    // Every ninth record from 7 on, 26 in all, the last being 232. The remainder by four picks the
    // folder: 7 goes to "Reading", 16 to "Coast", 25 to "Inland".
    for (int n = 7; n <= records; n += 9) {
        const std::string key = "kRec" + std::to_string(n);
        const std::string& parent = std::get<1>(folders[static_cast<std::size_t>(n) % folders.size()]);
        exec("INSERT INTO tv (parent, [key], [text], image, selectedimage) VALUES (?, ?, ?, 3, 3)",
             {vb::Variant(parent), vb::Variant(key), vb::Variant("Note " + std::to_string(n))});
        // The node in tv and the link in tvdocnum belong together by their key; the checks of the
        // run read only the links.
        exec("INSERT INTO tvdocnum ([key], docnum) VALUES (?, ?)", {vb::Variant(key), vb::Variant(n)});
    }
    // Record 120, in the middle, so that there are records to move to on both sides.
    exec("UPDATE UserSelections SET LastCurrentRec = ?", {vb::Variant(records / 2)});
    // Closed before the driver starts the program, which needs the database to itself and whose
    // lock is checked at its exit.
    d->Close();
}

// Seeds the database, sets the pace and runs the driver. False comes with a report, whether the
// seeding failed or a rule was broken.
bool RandomRun::RunSequence(const Options& o, std::string& report) {
    // Another start than the driver's own generator, which takes the bare seed: the records and
    // the steps then do not come from the same row of numbers.
    std::mt19937_64 rng(o.seed ^ 0x5eedULL);
    SeedDatabase(rng);
    if (HasFatalFailure()) {
        report = "the database could not be seeded";
        return false;
    }
    User().home = S().Home();
    TheUserLoop().pace = o.usersPace ? 1 : 0;
    struct PaceBack {
        // The loop is shared by the tests of the process, so the pace is put back on every way
        // out, an exception included; otherwise the next test would run at the user's pace.
        ~PaceBack() { TheUserLoop().pace = 0; }
    } paceBack;
    // The driver gets the fixture's waits, paths and addresses as values and functions. They call
    // back into this object, so the driver lives only inside this call.
    Driver driver(
        *this, o, [this](int ms) { Settle(ms); },
        [this](const std::function<bool()>& done, int ms) { return SettleUntil(done, ms); }, DatabaseFile(),
        DataFolder(), [this](int page) { return ServerUrl(page); });
    return driver.Run(report);
}

}  // namespace randomrun
