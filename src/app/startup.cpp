/*
 * Brings the program up in numbered steps, from the check for a running instance to the last focus
 * timer. Main holds the order: folder names come first, then the data folder, then the windows,
 * and the later phases work on what those left in globals such as gsAppPath, gsDataPath and
 * gsPageHtml. Each step goes through Steps::Run, which logs most errors and lets the start go on,
 * or throws EndStart to stop it. Work on the windows and trees is reached through the hooks in
 * Startup(); a hook that is not set is skipped. The helpers in namespace app read preferences, the
 * update page and the first address.
 */
#include "app/startup.h"

#include <stdexcept>

#include "app/boxes.h"
#include "app/datafolder.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/keydelivery.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/version.h"
#include "app/waits.h"
#include "platform/inet/file_address.h"
#include "platform/os/app.h"
#include "platform/os/keys.h"
#include "platform/os/shell.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/picture.h"
#include "platform/ui/services.h"
#include "platform/ui/timer.h"
#include "platform/vb/strings.h"

namespace app {

// One shared set of hooks, created on the first call. Callers test a hook before using it, so an
// unset one leaves out its part of the start instead of failing.
StartupRoutines& Startup() {
    static StartupRoutines routines;
    return routines;
}

// True for a Boolean True, the text "true" in any case with blanks around it, or the number -1.
// The number 1 and the text "-1" do not count as true.
bool PrefIsTrue(const vb::Variant& v) {
    if (v.IsBoolean()) return vb::CBool(v);
    if (v.IsString()) return LowerAscii(vb::Trim(*v.StringPtr())) == "true";
    if (v.IsNumber()) return vb::CDbl(v) == -1;
    return false;
}

// Not the opposite of PrefIsTrue: a value such as 1 or "yes" is neither true nor false, and both
// functions return false for it. Replacing one by the negation of the other would change what such
// values do.
bool PrefIsFalse(const vb::Variant& v) {
    if (v.IsBoolean()) return !vb::CBool(v);
    if (v.IsString()) return LowerAscii(vb::Trim(*v.StringPtr())) == "false";
    if (v.IsNumber()) return vb::CDbl(v) == 0;
    return false;
}

// Reads the build, the version and up to ten numbered news items from the page text. Without a
// readable build number there is no result; a missing version or missing items just stay empty.
std::optional<UpdateNews> ParseUpdatePage(const std::string& html) {
    using vb::InStr;
    const auto tc = vb::vbTextCompare;
    long b = InStr(1, html, "Build 1", tc);
    if (b == 0) return std::nullopt;
    UpdateNews news;
    try {
        // Takes five characters from the blank after "Build": "Build 1042" gives " 1042", trimmed
        // to 1042. Text that does not convert to an Integer raises an error, which counts as no
        // news.
        news.build = vb::CInt(vb::Variant(vb::Trim(vb::Mid(html, b + 5, 5))));
    } catch (const vb::Error&) {
        return std::nullopt;
    }
    long v = InStr(1, html, "Version ", tc);
    // "Version " is 8 characters long, so the version lies between v + 8 and the build mark. In
    // "Version 2.5 Build 1042", v is 1 and b is 13, so 4 characters from position 9 give "2.5". A
    // version that stands after the build is ignored.
    if (v > 0 && v + 8 <= b) news.version = vb::Trim(vb::Mid(html, v + 8, b - (v + 8)));
    long p = InStr(1, html, "1.", tc);
    if (p > 0) {
        // An item runs from its number up to the next "<br>" and keeps the number in its text. An
        // item without a "<br>" after it gives nothing.
        auto itemAt = [&](long at) -> std::optional<std::string> {
            long br = InStr(at, html, "<br>", tc);
            if (br == 0) return std::nullopt;
            return vb::Trim(vb::Mid(html, at, br - at));
        };
        if (auto first = itemAt(p)) news.items.push_back(*first);
        // Each mark is searched for behind the previous item, so the items stay in page order. A
        // number found nowhere on the page is skipped, so items 1, 2 and 4 are still collected.
        for (int k = 2; k <= 10 && p > 0; ++k) {
            std::string mark = std::to_string(k) + ".";
            if (InStr(1, html, mark, tc) == 0) continue;
            long next = InStr(p + 1, html, mark, tc);
            if (next == 0) break;  // the item only occurs before the previous one
            p = next;
            auto item = itemAt(p);
            if (!item) break;
            news.items.push_back(*item);
        }
    }
    return news;
}

// Turns the first window's location into what the address box shows. A file address becomes a
// path, a location with "http" in it becomes the record's folder or saved page, and other text,
// empty included, is returned as it is.
std::string FirstChildAddress(const std::string& location, const std::string& recNum, const vb::Variant& webRoot) {
    // A stored name that is no plain file name leads to the record's folder,
    // as a record without a saved page does.
    std::string folder = SavedPagePath(recNum, webRoot.IsNull() || webRoot.IsEmpty() ? "" : vb::CStr(webRoot));
    // For record 12 this fallback is gsDataPath + "/Web/12/".
    if (folder.empty()) folder = gsDataPath + "/Web/" + recNum + "/";
    if (InStrText(location, "file://")) {
        if (InStrText(location, "http")) return folder;
        return inet::FileAddressToPath(location);
    }
    if (InStrText(location, "http")) return folder;
    return location;
}

// Asks and returns the answer, vbYes or vbNo; closing the program is left to the caller.
int AskToCloseForNewBuild(const std::string& title) {
    return Box(Lines({"eNotra must be closed before", "installing this new version.", "",
                      "Do you want to close eNotra now? ", "All data will be saved first."}),
               vbYesNo | vbQuestion, title);
}

}  // namespace app

namespace {

using namespace app;

// Ends the start: the program stops without unloading anything.
struct EndStart {};
// An error 429 while the main window loaded: it was loaded again, and the
// start resumes at the last step of phase 4.
struct ResumeAfterReload {};

const std::string kCr = "\r";

void AbortingBox() {
    Box(Lines({"Aborting due to an  unknown  error. ", "", "Please  try  to open  eNotra  again. ",
               "You  may  have  to  reboot  your ", "computer.", "", "Please  send  your  error  log  file, ",
               gsDataPath + "/eNotra.log", "to:", "", SupportAddress(), ""}) +
            "\r" + LogContentsText(),
        vbOKOnly | vbInformation | vbSystemModal);
}

void MissingComponentBox() {
    Box(Lines({"An eNotra component may be missing or may  ", "not be correctly installed.", "",
               "You should install the eNotra package again, ", "in a terminal with: ", "",
               "    sudo apt install --reinstall enotra", "",
               "This will NOT overwrite or harm your existing   ", "database. ", "", "Sorry for the inconvenience."}),
        vbOKOnly | vbExclamation | vbSystemModal, "            Missing eNotra System File");
}

ui::Form* MainWindow() { return ui::FindForm("Form1"); }

// Finds a control of the main window and raises ObjectVariableNotSet if the window or the control
// is missing. Inside a step that error skips the rest of the step, so callers need no null test.
ui::Control& Ctl(const char* name) {
    ui::Form* f = MainWindow();
    ui::Control* c = f ? f->FindControl(name) : nullptr;
    if (!c) vb::Raise(vb::err::ObjectVariableNotSet);
    return *c;
}

template <class F>
bool Has(const F& f) {
    return static_cast<bool>(f);
}

// Without the hook the result is an empty Variant.
vb::Variant Pref(const std::string& name) {
    return Startup().Pref ? Startup().Pref(name) : vb::Variant();
}

// The start routine's error handler around one step.
class Steps {
public:
    // The line number serves as the step's label in the log and has no effect on the order. A
    // failed step is left at the point of its error, and what it did before that stays done.
    void Run(int line, const std::function<void()>& step) {
        // Stands outside the try block, so a closed main window ends the start before the step
        // begins.
        EndIfClosed();
        try {
            step();
        } catch (const EndStart&) {
            // The two control exceptions must be caught ahead of the general handler; otherwise
            // they would be counted and logged as errors and the start would go on.
            throw;
        } catch (const ResumeAfterReload&) {
            throw;
        } catch (...) {
            PassOver();
            Handle(vb::CurrentError(), line);
        }
    }
    // True while the splash screen, main window and timer form load. It decides whether error 429
    // reloads the main window or just gives up the step.
    bool InPhase4 = false;
    // The user may close the main window whenever the loop runs: its
    // unload ends the program, and the start goes no step further (the
    // steps after it would work on windows that are gone).
    void EndWhenClosed(std::function<bool()> closed) { closed_ = std::move(closed); }
    void EndIfClosed() const {
        if (closed_ && closed_()) throw EndStart{};
    }

private:
    // Empty until Main sets it after the main window has loaded; while it is empty, no step is
    // stopped by it.
    std::function<bool()> closed_;
    // Decides what follows a failed step: returning goes on with the next step, EndStart stops the
    // program, and ResumeAfterReload leaves the rest of phase 4.
    void Handle(const vb::Error& e, int line) {
        int n = e.Number();
        if (n == vb::err::CannotLoadOrUnload) return;
        // Counts over the whole start, not per step. Ten errors are tolerated and the eleventh
        // shows the box and ends the start; CannotLoadOrUnload has returned above and is not
        // counted.
        if (++errors_ > 10) {
            AbortingBox();
            throw EndStart{};
        }
        if (n == vb::err::ActiveXCannotCreate) {
            if (DirExists(gsDataPath)) LogErr("Sub Main 1", n, e.Description(), line, "");
            if (InPhase4) {
                // The old main window is hidden before another load is tried. The exception then
                // leaves Run, and Main goes on with step 15.
                if (ui::Form* f = MainWindow()) f->Visible(false);
                if (Startup().LoadMainWindow) Startup().LoadMainWindow();
                throw ResumeAfterReload{};
            }
            return;
        }
        // Counted above, but not written to the log.
        if (n == vb::err::OutOfMemory) return;
        if (n == vb::err::ObjectNotAnArray) {
            MissingComponentBox();
            LogErr("Sub Main 3", n, e.Description(), line, "");
            throw EndStart{};
        }
        LogErr("Sub Main", n, e.Description(), line, "");
    }
    long errors_ = 0;
};

// Unloads the splash screen first and the main window last. Each unload has its own try block, so
// one form that fails does not keep the others loaded.
void UnloadAllForms() {
    try {
        if (ui::Form* s = ui::FindForm("frmSplash")) s->Unload();
    } catch (...) {
        PassOver();
    }
    for (ui::Form* f : ui::Forms()) {
        try {
            if (LowerAscii(f->Name()) != "form1") f->Unload();
        } catch (...) {
            PassOver();
        }
    }
    try {
        if (ui::Form* f = MainWindow()) f->Unload();
    } catch (...) {
        PassOver();
    }
}

// The folder-name rule: a program folder whose name does not end in
// "eNotra" is refused.
bool FolderNameAccepted() {
    // Compares the last six characters, without regard to case: "/opt/Email - eNotra" passes,
    // while "/opt/eNotra2" ends in "Notra2" and is refused. The folder name must also be known,
    // because the settings are stored under it.
    std::string tail = gsAppPath.size() >= 6 ? gsAppPath.substr(gsAppPath.size() - 6) : gsAppPath;
    if (LowerAscii(tail) == "enotra" && !gsAppDir.empty()) return true;
    Box(Lines({"eNotra  MUST  be located  in a  folder", "name  ending in  \"eNotra\"  in order to  ",
               "function properly.", "", "You can make an unlimited number of   ",
               "eNotra  folders,  each  for a  different", "topic.", "", "eNotra  will now have to  exit.  Please  ",
               "copy  eNotra  into  a folder with an ", "acceptable name, e.g., \" Email - eNotra\"."}),
        vbOKOnly | vbInformation | vbSystemModal, "          Wrong eNotra Folder Name");
    return false;
}

void SetSplashText(const std::string& text) {
    ui::Form* s = ui::FindForm("frmSplash");
    if (!s) return;
    if (auto* l = dynamic_cast<ui::Label*>(s->FindControl("lblLoading"))) {
        l->Caption(text);
        l->Refresh();
    }
}

// May be called again after the splash screen has gone; it then finds no form and does nothing.
// Main and Phase8 both call it.
void CloseSplash() {
    if (ui::Form* s = ui::FindForm("frmSplash")) {
        s->Visible(false);
        s->Hide();
        s->Unload();
    }
}

void CloseMessageWindow() {
    if (ui::Form* m = ui::FindForm("frmMessage")) {
        m->Hide();
        m->Unload();
    }
}

// The timers sit on Form1a, not on the main window, so Ctl cannot find them. A missing form or
// timer raises an error for the step.
ui::Timer& TimerNamed(const char* name) {
    ui::Form* f = ui::FindForm("Form1a");
    auto* t = f ? dynamic_cast<ui::Timer*>(f->FindControl(name)) : nullptr;
    if (!t) vb::Raise(vb::err::ObjectVariableNotSet);
    return *t;
}

void ArmTimer(const char* name, long ms) {
    ui::Timer& t = TimerNamed(name);
    // The interval is set first, so that the timer does not start with an old one.
    t.Interval(ms);
    t.Enabled(true);
}

void SetButtonEnabled(const char* name, bool on) { Ctl(name).Enabled(on); }

void SetToolbarButton(int index, bool on) {
    // The cast to a reference throws if the control is no toolbar, and the step's handler receives
    // that like any other error.
    dynamic_cast<ui::Toolbar&>(Ctl("Toolbar1")).Buttons(vb::Variant(index)).Enabled(on);
}

// Phase 6: the update check, over an authenticated connection only; a new
// build is announced and its page opened in the user's browser, nothing is
// downloaded or run.
void UpdateCheck(Steps& s) {
    const std::string address = UpdateCheckAddress();
    s.Run(8, [&] {
        if (Startup().ShowMessage)
            Startup().ShowMessage(" Connecting to our server to check\r\n  for free updates ...", true);
        PauseMs(2000);
    });
    // Without an address the user is told so for 2.4 seconds and no page is requested.
    if (address.empty()) {
        s.Run(9, [&] {
            if (Startup().ShowMessage)
                Startup().ShowMessage("\r\n   No update address is set up,\r\n   so updates cannot be checked.", true);
            DoEventsOnce();
            PauseMs(2400);
        });
        s.Run(17, [] { CloseMessageWindow(); });
        return;
    }
    s.Run(9, [&] {
        // Opens the update page in a window of its own, which is unloaded again in this step. The
        // next step reads the page's text from gsPageHtml, so the two steps must keep this order.
        if (Startup().ShowNewChild) Startup().ShowNewChild("checkforupdates");
        gfDontRunActivate = false;
        if (Startup().UnloadCurrentChild) Startup().UnloadCurrentChild();
    });
    std::optional<UpdateNews> news;
    s.Run(10, [&] {
        if (vb::InStr(1, gsPageHtml, "Build 1", vb::vbTextCompare) == 0) return;
        // The text is moved out of the global, so the update page does not stay there for later
        // readers. Text without "Build 1" is left untouched and gives no news.
        std::string page = gsPageHtml;
        gsPageHtml.clear();
        news = ParseUpdatePage(page);
    });
    if (news) {
        s.Run(12, [] {
            if (Startup().EnableFields) Startup().EnableFields();
        });
        // An equal build counts as up to date: with program build 1042, a page naming 1042 reports
        // no updates and 1043 is announced.
        if (ProgramBuild() >= news->build) {
            s.Run(13, [] {
                if (Startup().ShowMessage) Startup().ShowMessage("\r\n   No new updates were found.", true);
                DoEventsOnce();
                PauseMs(2400);
            });
        } else {
            // Starts as No, so a step that fails before the box is answered opens no page.
            int answer = vbNo;
            s.Run(14, [&] {
                CloseMessageWindow();
                std::string text = Lines({"A new eNotra build was found: ",
                                          "Version " + news->version + "  Build " + std::to_string(news->build), "",
                                          "What's New: "});
                for (const auto& item : news->items) text += kCr + item;
                text += kCr + std::string() + kCr + "Do you want to install this new build?";
                answer = Box(text, vbYesNo | vbQuestion);
            });
            if (answer == vbYes) {
                int close = vbNo;
                s.Run(15, [&] { close = AskToCloseForNewBuild(); });
                // The new build's page opens in the user's browser either
                // way; a Yes then closes the program, saving everything, and
                // the start goes no further.
                s.Run(16, [&] {
                    os::ShellOpen(address);
                    DoEventsOnce();
                    // After this unload the next call of Run sees the window closed and throws
                    // EndStart, so the rest of the start is not run.
                    if (close == vbYes)
                        if (ui::Form* f = MainWindow()) f->Unload();
                });
            }
        }
    }
    s.Run(17, [] { CloseMessageWindow(); });
}

void Phase5(Steps& s) {
    s.Run(1, [] {
        // Hides the header when Pref33 is true.
        if (PrefIsTrue(Pref("Pref33")) && Startup().HideHeader) Startup().HideHeader();
    });
    s.Run(2, [] {
        vb::Variant skin = Pref("PrefText25");
        std::string file;
        if (vb::HasValue(skin)) {
            std::string v = vb::CStr(skin);
            // A skin value with a dot is used as the file name as it stands; one without is taken
            // from the program folder, so "skin03" becomes gsAppPath + "/skin03.jpg".
            file = v.find('.') == std::string::npos ? gsAppPath + "/" + v + ".jpg" : v;
        } else {
            file = gsAppPath + (InStrText(gOS, "XP") ? "/skin10.jpg" : "/skin07.jpg");
        }
        auto& img = dynamic_cast<ui::Image&>(Ctl("Image1"));
        img.Picture(ui::LoadPicture(file));
        // The picture shows when Pref19 is a definite false; an unclear value such as 1 hides it.
        img.Visible(PrefIsFalse(Pref("Pref19")));
        img.Height(Ctl("picHeader").Height());
    });
    s.Run(3, [] {
        if (!gfFirstStartup) return;
        // The splitter goes to the right edge of the navigation pane, and the search bar covers
        // both. With a splitter 60 wide the bar gets 2980 + 60 = 3040, so its width must be set
        // after the splitter has moved.
        Ctl("picNav").Width(2980);
        Ctl("picSplitter").Left(2980);
        Ctl("picSearchBar").Width(Ctl("picSplitter").Left() + Ctl("picSplitter").Width());
    });
    s.Run(4, [] {
        if (ui::Form* f = MainWindow()) f->Show();
    });
    // Runs outside Steps::Run, so a failure here is neither logged nor counted and giIndex keeps
    // its value.
    try {
        if (Startup().SelectedNodeIndex) {
            vb::Variant own = Startup().SelectedNodeIndex(false);
            if (vb::HasValue(own)) {
                bool doc = Startup().IsDocTV && Startup().IsDocTV();
                // When the document tree is in use, its own index replaces the one just read.
                // Without a selection in the first tree, giIndex is not changed.
                giIndex = vb::CInt(doc ? Startup().SelectedNodeIndex(true) : own);
            }
        }
    } catch (...) {
        PassOver();
    }
    s.Run(6, [] {
        bool favs = PrefIsTrue(Pref("Pref15"));
        if (favs) {
            if (Startup().ShowFavorites) Startup().ShowFavorites();
        } else if (Startup().ShowAllRecs) {
            Startup().ShowAllRecs();
        }
        // Presses the button that matches the list just shown. A control of another type is
        // ignored, but a missing one raises an error.
        if (auto* b = dynamic_cast<ui::CheckBox*>(&Ctl(favs ? "cmdFavorites" : "cmdAllRecs"))) b->Value(1);
    });
    int errNumber = 0;
    std::string errText;
    try {
        // If the count fails, the global keeps its earlier value, so the error number is kept as
        // well and tested below beside the zero count.
        glTVNodeCount = Startup().FavoritesNodeCount ? Startup().FavoritesNodeCount() : 0;
    } catch (...) {
        PassOver();
        vb::Error e = vb::CurrentError();
        errNumber = e.Number();
        errText = e.Description();
    }
    if (errNumber != 0 || glTVNodeCount == 0) {
        s.Run(7, [&] {
            // An empty favourites tree is a new user's ordinary state, not an
            // error: the log (and the exit's notice of it) is for errors.
            if (errNumber != 0)
                LogErr("frmMain_Load", errNumber, errText, 7, "Node Count: " + std::to_string(glTVNodeCount));
            // Empty or failed, the tree is shown in the pane, at a width for
            // its first folders, with its count under "Total", so that the
            // user finds where folders are made (and what the check below
            // may bring back). The check offers a backup's favourites.
            Ctl("lstSearchResults").Visible(false);
            Ctl("lstAllRecs").Visible(false);
            Ctl("TreeView1").Visible(true);
            Ctl("TV").Visible(false);
            if (auto* l = dynamic_cast<ui::Label*>(&Ctl("txtRecCount"))) l->Caption(std::to_string(glTVNodeCount));
            Ctl("picNav").Width(3000);
            Ctl("picSplitter").Left(3000);
            Ctl("picSearchBar").Width(Ctl("picSplitter").Left() + Ctl("picSplitter").Width());
            if (Startup().FavsIntegrityCheck) Startup().FavsIntegrityCheck("startup");
        });
    }
}

void Phase7(Steps& s) {
    bool web = false;
    s.Run(18, [&] {
        if (Startup().ShowFirstChild) Startup().ShowFirstChild();
        if (Startup().CurrentChild)
            if (ui::Form* child = Startup().CurrentChild()) child->Visible(true);
        if (Startup().SyncTV) Startup().SyncTV();
        if (Startup().SyncNavBox) Startup().SyncNavBox(true);
    });
    // If this step fails, web stays false and the phase ends here, without waiting for a page.
    s.Run(19, [&] { web = Startup().CurrentChildKind && Startup().CurrentChildKind() == "web"; });
    if (!web) return;
    gfRecChanged = false;
    if (gfFirstStartup) return;
    // Waits up to about five seconds for the first page, handling events meanwhile so that it can
    // load. The wait is skipped on the first start and when the window's index lies beyond the
    // array.
    s.Run(21, [&s] {
        DoEventsOnce();
        std::uint32_t start = TickCount();
        if (Startup().ChildIndexBeyondArray && Startup().ChildIndexBeyondArray()) return;
        for (;;) {
            // The user can close the window during the wait, and Run checks for that just before a
            // step begins, so the loop has to check for itself.
            s.EndIfClosed();
            DoEventsOnce();
            PauseMs(10);
            bool ready = Startup().ChildReadyState && Startup().ChildReadyState() == 4;
            // A window whose record's page is missing, or whose name was
            // refused, loads nothing: there is no page to wait for.
            bool nothingLoading = Startup().ChildBusy && !Startup().ChildBusy();
            // The unsigned difference stays right when the tick count wraps: from 4294967000 to
            // 704 it gives 1000 ms.
            if (ready || nothingLoading || static_cast<std::uint32_t>(TickCount() - start) >= 5000 ||
                gbIndexDocComplete)
                break;
        }
    });
    s.Run(22, [] {
        std::string location = Startup().ChildLocationURL ? Startup().ChildLocationURL() : std::string();
        std::string recNum = dynamic_cast<ui::TextBox&>(Ctl("txtRecNum")).Text();
        vb::Variant webRoot = Startup().CurrentWebRoot ? Startup().CurrentWebRoot() : vb::Variant::Null();
        gsTxtAddress = FirstChildAddress(location, recNum, webRoot);
        Ctl("txtAddress");
        // The address field may be a combo box or a plain text box; both are served.
        if (auto* box = dynamic_cast<ui::ComboBox*>(&Ctl("txtAddress"))) box->Text(gsTxtAddress);
        else if (auto* tb = dynamic_cast<ui::TextBox*>(&Ctl("txtAddress"))) tb->Text(gsTxtAddress);
    });
    s.Run(23, [] {
        if (Startup().SetChildBF) Startup().SetChildBF("");
        SetButtonEnabled("cmdBackWB", false);
        SetButtonEnabled("cmdForwardWB", false);
    });
}

void Phase8(Steps& s) {
    s.Run(24, [] {
        if (Startup().EnableFields) Startup().EnableFields();
        SetToolbarButton(7, false);
        SetToolbarButton(8, false);
    });
    s.Run(25, [] {
        // The setting is text and defaults to "1", so tips appear unless "0" is stored, also when
        // the store cannot be read.
        if (PrefIsTrue(vb::Variant(GetSetting("Options", "Show Tips at Startup", "1") != "0")) && Startup().ShowTip) {
            Startup().ShowTip();
            DoEventsOnce();
        }
    });
    s.Run(26, [] {
        // Shown on Vista while Pref38 is a definite false. Answering No stores True there, which
        // ends the notes for later starts; Yes stores nothing.
        if (!InStrText(gOS, "Vista") || !PrefIsFalse(Pref("Pref38"))) return;
        int answer = Box(
            Lines({"If you have installed Service Pack 1 or 2, ", "there should not be any issues installing ",
                   "or using eNotra in Vista.", "", "If  you  have  not installed  these  service  ",
                   "packs,  you may achieve better results by   ", "using Compatibility  Mode.  See  Help  and  ",
                   "Support for using this mode. The program   ", "to choose is  \"eNotra.exe,\"  which is found",
                   "in \"" + gsAppPath + ".\"", "Right-click this file, and select Run in Com-",
                   "patibility Mode for XP (Service Pack 2).", "", "SOME users have experienced improved ",
                   "results by disabling  UAC  (User Account", "Control). However, disabling UAC is NOT",
                   "recommended unless you have a strong ", "antivirus,  antispyware,  and  firewall  in   ",
                   "place.", "", "Do you want to see this message again ?"}),
            vbYesNo | vbQuestion, "                     Windows Vista® Notes");
        if (answer == vbNo && Startup().SetPref) Startup().SetPref("Pref38", vb::Variant(true));
    });
    s.Run(27, [] {
        if (!PrefIsTrue(Pref("Pref34"))) return;
        if (PrefIsTrue(Pref("Pref20")))
            if (ui::Form* f = MainWindow()) f->WindowState(ui::vbMinimized);
        DoEventsOnce();
        if (Startup().ShowDropTarget) Startup().ShowDropTarget();
        DoEventsOnce();
    });
    s.Run(28, [] {
        if (gsFocusedField == "txtTitle") dynamic_cast<ui::StatusBar&>(Ctl("StatusBar1")).Panels(vb::Variant(1)).Text("");
    });
    s.Run(29, [] { ArmForDisplay(TimerNamed("Timer32"), 2000); });
    s.Run(30, [] {
        // Done for every kind of first window, since Phase7 returns early for one that is not a
        // web page and then leaves the flag and the buttons alone.
        gfRecChanged = false;
        CloseSplash();
        SetButtonEnabled("cmdBackWB", false);
        SetButtonEnabled("cmdForwardWB", false);
    });
    // The block below is not run by Steps::Run, so the check for a closed window is made here by
    // hand.
    s.EndIfClosed();
    try {
        if (Startup().ChildBrowserVisible && Startup().ChildBrowserVisible()) {
            if (Startup().FocusChildBrowser) Startup().FocusChildBrowser();
            if (ui::Form* child = Startup().CurrentChild ? Startup().CurrentChild() : nullptr) {
                child->Height(child->Height() + 20);
                child->Width(child->Width() + 20);
            }
            DoEventsOnce();
        }
    } catch (...) {
        PassOver();
    }
    s.Run(32, [] {
        if (Startup().SetChildSize && Startup().ChildRtfLength) Startup().SetChildSize(Startup().ChildRtfLength());
    });
    s.Run(33, [] {
        if (!Startup().IsNodeSelected || !Startup().IsNodeSelected()) return;
        bool doc = Startup().IsDocTV && Startup().IsDocTV();
        // The key is read from the tree in use and stored before the node is selected again, so
        // the code that follows finds the current key in gsKey.
        if (Startup().SelectedNodeKey) gsKey = Startup().SelectedNodeKey(doc);
        if (Startup().ReselectSelectedNode) Startup().ReselectSelectedNode();
        if (Startup().RestoreTVSelection) Startup().RestoreTVSelection(8);
    });
    s.Run(34, [] {
        SetToolbarButton(17, false);
        if (Startup().FinalIconCheck) Startup().FinalIconCheck(false);
        gfDBNav = false;
        // Set before the timer is armed, so that the flag already stands when the timer fires.
        gfFocusPending = true;
        ArmTimer("Timer39", 500);
    });
}

}  // namespace

// Returns true when the start went through and the main window is still open; each false means
// that the caller has no program to run.
bool Main() {
    Steps s;
    try {
        // Phase 1: one instance per program folder.
        giDebug = 0;
        bool already = false;
        // If the check itself fails, already stays false and the start goes on as the first
        // instance.
        s.Run(2, [&] { already = os::App.PrevInstance(); });
        if (already) {
            // The running program comes forward and says it runs, over its
            // own window, and this start ends at once: a box of this fresh
            // process would wait for OK, and the window manager may keep it
            // below the window just brought forward, where nobody sees it.
            // Only a program that does not answer leaves the saying to this
            // start, in front, so the user learns why nothing came.
            if (!os::App.AskRunningInstanceForward(3000))
                Box("eNotra is already running.", vbOKOnly | vbInformation | vbMsgBoxSetForeground);
            UnloadAllForms();
            return false;
        }

        // A later start brings this one's main window forward, and the box
        // that says it runs stands over it without holding this program.
        s.Run(2, [] {
            // The callback outlives this function and therefore captures no local variable.
            os::App.ListenForLaterStarts([] {
                if (Startup().BringMainWindowForward) Startup().BringMainWindowForward();
                ui::ShowNotice("eNotra is already running.", vbOKOnly | vbInformation);
            });
        });

        // Phase 2: environment and the program folder's name.
        bool oldLayout = false;
        s.Run(3, [] { InitCommonControlsAtStart(); });
        s.Run(4, [] {
            GetOsEx();
            if (gOS.find('7') == std::string::npos) GetOS();
        });
        s.Run(5, [] {
            // Trailing slashes must go before step 7 cuts out the folder name: "/opt/eNotra/"
            // would give an empty name there. A lone "/" is kept.
            gsAppPath = os::App.Path();
            while (gsAppPath.size() > 1 && gsAppPath.back() == '/') gsAppPath.pop_back();
        });
        s.Run(6, [&] {
            // A "Web/1" folder beside the program marks the old layout, in which the data is not
            // kept apart from the program folder.
            oldLayout = DirExists(gsAppPath + "/Web/1");
            gfDataApart = !oldLayout;
        });
        s.Run(7, [] {
            auto slash = gsAppPath.rfind('/');
            gsAppDir = slash == std::string::npos ? gsAppPath : gsAppPath.substr(slash + 1);
        });
        if (!FolderNameAccepted()) return false;

        // Phase 3: the data folder, set up on the first start.
        bool ready = false;
        // A setup that raises an error leaves ready false, so the start ends before a window is
        // loaded.
        s.Run(9, [&] { ready = SetUpDataFolder(oldLayout); });
        if (!ready) return false;
        // Others on the machine may not read the user's records.
        s.Run(9, [] { KeepDataFolderPrivate(); });
        // Synthetic keys go to the program's own focused control.
        if (!os::GetKeySink()) InstallFocusedControlKeySink();

        // Phase 4: splash screen, main window, timer form.
        s.InPhase4 = true;
        // ResumeAfterReload skips whatever is left of these steps, including the timer form and
        // the maximizing, and goes on after the block.
        try {
            s.Run(10, [] {
                if (!ui::FindForm("frmSplash") && Startup().ShowSplash) Startup().ShowSplash();
                DoEventsOnce();
            });
            s.Run(11, [] {
                SetSplashText("Loading main form ...");
                DoEventsOnce();
                PauseMs(1600);
            });
            s.Run(12, [] {
                if (Startup().LoadMainWindow) Startup().LoadMainWindow();
            });
            s.Run(13, [] {
                if (Startup().LoadTimerForm) Startup().LoadTimerForm();
            });
            s.Run(14, [] {
                if (PrefIsTrue(Pref("Pref36")))
                    if (ui::Form* f = MainWindow()) f->WindowState(ui::vbMaximized);
            });
        } catch (const ResumeAfterReload&) {
        }
        s.InPhase4 = false;
        s.Run(15, [] {
            CloseSplash();
            DoEventsOnce();
        });
        if (!MainWindow()) {
            // Without its main window the program has nothing to show.
            return false;
        }

        auto closed = [] { return !MainWindow() || gfUnloading; };
        // Installed after the main window exists. Set earlier, it would report a closed window at
        // the first step and end the start.
        s.EndWhenClosed(closed);
        Phase5(s);
        // A phase can return normally although its last step closed the window, so this is asked
        // again after each one.
        if (closed()) return false;
        if (PrefIsFalse(Pref("Pref35"))) UpdateCheck(s);
        s.Run(17, [] { CloseMessageWindow(); });
        if (closed()) return false;
        Phase7(s);
        if (closed()) return false;
        Phase8(s);
        return !closed();
    } catch (const EndStart&) {
        return false;
    }
}
