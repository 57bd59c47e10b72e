/*
 * Holds the state the child windows share and the calls they make to the main window. The flags
 * are references, bound either to the main window's own globals or to private variables here, so
 * the other child code uses the same names in both builds. Calls go through hooks that may be
 * unset, in which case they do nothing or return an empty value. Guard flags are raised elsewhere
 * and ended by one-shot timers: ArmTimer hands the request to the main window's hook or, without
 * one, to GuardTimersForm, whose ticks change the flags.
 */
#include <memory>

#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#ifdef ENOTRA_CHILD_HAS_MAINWIN
#include "mainwin/flags.h"
#endif
#include "child/child_globals.h"
#include "child/page_events.h"
#include "child/frmchild.h"
#include "child/guard_timers.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/text_hooks.h"
#include "platform/ui/form.h"

namespace child {

#ifdef ENOTRA_CHILD_HAS_MAINWIN
// Each name is a second name for one global, so a write on either side is seen at once on the
// other. The leading "::" is needed: without it the name would mean the reference being defined.
// Some names differ, as gfNewChildRecent, which is gbChildJustOpened over there.
bool& gbChildUnloadBusy = ::gbChildUnloadBusy;
bool& gfDontRunMouseDown = ::gfDontRunMouseDown;
bool& gbPageMenuBlocked = ::gbPageMenuBlocked;
std::string& gsStatusText = ::gsStatusText;
bool& gfNewChildRecent = ::gbChildJustOpened;
bool& gfImportTimedOut = ::gfWaitTimedOut;
bool& gfNewChildSetup = ::gbOpeningRecChild;
std::int16_t& giPrevMDIPending = ::giPrevMDISaved;
std::string& gsTxtAddressSave = ::gsTxtAddressSave;
bool& gfUpdate = ::gfUpdate;
bool& gfPageShift = ::gbDocShift;
bool& gfPageDblClick = ::gbDocDblClick;
bool& gfAddressSetByCode = ::gbAddressSetByCode;
bool& gfAddressKeyDown = ::gfAddressKeyPress;
bool& gfLocalAddressNav = ::gbAddressNav;
#else
namespace {
// Storage for a build without the main window; the unnamed namespace leaves the references below
// as the way in for other files.
bool own_gbChildUnloadBusy = false;
bool own_gfDontRunMouseDown = false;
bool own_gbPageMenuBlocked = false;
std::string own_gsStatusText;
bool own_gfNewChildRecent = false;
bool own_gfImportTimedOut = false;
bool own_gfNewChildSetup = false;
std::int16_t own_giPrevMDIPending = 0;
std::string own_gsTxtAddressSave;
bool own_gfUpdate = false;
bool own_gfPageShift = false;
bool own_gfPageDblClick = false;
bool own_gfAddressSetByCode = false;
bool own_gfAddressKeyDown = false;
bool own_gfLocalAddressNav = false;
}  // namespace
bool& gbChildUnloadBusy = own_gbChildUnloadBusy;
bool& gfDontRunMouseDown = own_gfDontRunMouseDown;
bool& gbPageMenuBlocked = own_gbPageMenuBlocked;
std::string& gsStatusText = own_gsStatusText;
bool& gfNewChildRecent = own_gfNewChildRecent;
bool& gfImportTimedOut = own_gfImportTimedOut;
bool& gfNewChildSetup = own_gfNewChildSetup;
std::int16_t& giPrevMDIPending = own_giPrevMDIPending;
std::string& gsTxtAddressSave = own_gsTxtAddressSave;
bool& gfUpdate = own_gfUpdate;
bool& gfPageShift = own_gfPageShift;
bool& gfPageDblClick = own_gfPageDblClick;
bool& gfAddressSetByCode = own_gfAddressSetByCode;
bool& gfAddressKeyDown = own_gfAddressKeyDown;
bool& gfLocalAddressNav = own_gfLocalAddressNav;
#endif
// Slots count from 1, so 0 means no window in these slot numbers.
std::int16_t giUnloadedMDI = 0;
std::int16_t giMaxMDI = 0;
bool gfChildMinimized = false;
// Filled by Form_Unload when the last child window closes.
std::string gsPendingSize;
std::int16_t giChangedMDI = 0;
bool gfExtSaveLinks = false;
std::int32_t glRestoredDocNum = 0;
bool gfHideLoadingChild = false;
bool gfShowingNewChild = false;
std::int16_t giNewChildIndex = 0;
std::int16_t giNewChildIndexWB = 0;
std::int16_t giLastOpenedChild = 0;
bool gfRecNavRefused = false;
bool gbDropTargetUrl = false;
bool gfLinksHandover = false;
bool gfOtherBrowserCapture = false;
bool gfPdfImport = false;
bool gfWorkspaceShown = false;
bool gfSkipMaximize = false;

// Built on the first call, so hooks can be set from other start-up code without depending on the
// order in which files are initialised.
MainWindowHooks& Main() {
    static MainWindowHooks hooks;
    return hooks;
}

// With no hook set nothing is saved and the caller is not told.
void SaveChanges() {
    if (Main().SaveChanges) Main().SaveChanges();
}

// Goes through the start-up hooks, while DisableFields uses the main window's; a host has to set
// both for the pair to work.
void EnableFields() {
    if (app::Startup().EnableFields) app::Startup().EnableFields();
}

void DisableFields() {
    if (Main().DisableFields) Main().DisableFields();
}

// Each hook is tested by itself, so a host that sets only some of them still gets those parts.
void ShowOffline() {
    if (Main().SetStatusLight) Main().SetStatusLight("/greenled.gif");
    if (Main().SetStatusLabel) Main().SetStatusLabel("  Offline  (saved)");
    if (Main().ShowDropPad) Main().ShowDropPad(false);
}

ui::PicturePtr ChildIcon(int index) { return Main().ChildIcon ? Main().ChildIcon(index) : nullptr; }

// Without a hook the result is a default Variant, so callers must cope with a preference that has
// no value.
vb::Variant Pref(const std::string& name) {
    return app::Startup().Pref ? app::Startup().Pref(name) : vb::Variant();
}

// A set hook takes the request over completely; our own timer of that name is then not started.
void ArmTimer(const std::string& name, long ms) {
    if (Main().ArmTimer) {
        Main().ArmTimer(name, ms);
        return;
    }
    GuardTimers().Arm(name, ms);
}

// ---- Our own guard timers ----

GuardTimersForm::GuardTimersForm()
    : ui::Form("frmChildTimers"),
      Timer5(this, "Timer5", 0, false),
      Timer6(this, "Timer6", 0, false),
      Timer11(this, "Timer11", 0, false),
      Timer14(this, "Timer14", 0, false),
      Timer19(this, "Timer19", 0, false),
      Timer30(this, "Timer30", 0, false),
      Timer31(this, "Timer31", 0, false),
      Timer34(this, "Timer34", 0, false) {
    ShowInTaskbar(false);
    // The timer is switched off before its action runs; otherwise it would tick again after every
    // interval. The tick refers to the timer itself, a member of this form, and holds its own copy
    // of the action.
    auto once = [](ui::Timer& t, std::function<void()> f) {
        t.Tick = [&t, f] {
            t.Enabled(false);
            f();
        };
    };
    once(Timer5, [] { gfDBNav = false; });
    // Unlike the guards around it, this one raises its flag: the tick means that the wait took too
    // long.
    once(Timer6, [] { gfImportTimedOut = true; });
    once(Timer11, [] { gfNewChildRecent = false; });
    once(Timer14, [] { gfDontRunMouseDown = false; });
    once(Timer19, [] { gbPageMenuBlocked = false; });
    once(Timer30, [] { gfDontRunActivate = false; });
    // The previous slot is held back in giPrevMDIPending during the set-up and takes effect only
    // here.
    once(Timer31, [] {
        gfNewChildSetup = false;
        giPrevMDI = giPrevMDIPending;
    });
    // Lets the next close through. If giPrevMDI is 3 and slot 3 was deleted in the meantime,
    // window 3 is hidden if still loaded and giPrevMDI goes to 0. The range test must stay before
    // fState is read.
    once(Timer34, [] {
        gbChildUnloadBusy = false;
        // The previous child was closed meanwhile: keep its window out of sight.
        if (giPrevMDI > 0 && giPrevMDI <= UBoundMDI() && fState(giPrevMDI).Deleted) {
            if (frmChildForm* c = MDI(giPrevMDI); c && c->Loaded()) c->Visible(false);
            giPrevMDI = 0;
        }
    });
}

// A name that is not one of our timers is ignored, so a flag raised for it would stay up. The
// interval is set before the timer is enabled, so that it starts with the new time.
void GuardTimersForm::Arm(const std::string& name, long ms) {
    if (!Loaded()) Load();
    auto* t = dynamic_cast<ui::Timer*>(FindControl(name));
    if (!t) return;
    t->Interval(ms);
    t->Enabled(true);
}

GuardTimersForm& GuardTimers() {
    static ui::FormRef<GuardTimersForm> form;
    return form.Get();
}

// Looks for the form by name and does not ask the ArmTimer hook. The hook must therefore arm the
// timers of Form1a, or StopTimer and TimerRunning would act on a different timer from the one
// started.
ui::Timer* ArmedTimer(const std::string& name) {
    if (ui::Form* f = ui::FindForm("Form1a"))
        if (auto* t = dynamic_cast<ui::Timer*>(f->FindControl(name))) return t;
    return dynamic_cast<ui::Timer*>(GuardTimers().FindControl(name));
}

// Only stops the clock: the tick's action does not run, so the caller has to settle the flag
// itself.
void StopTimer(const std::string& name) {
    if (ui::Timer* t = ArmedTimer(name)) t->Enabled(false);
}

bool TimerRunning(const std::string& name) {
    ui::Timer* t = ArmedTimer(name);
    return t && t->Enabled();
}

// Where the flags are bound to the main window's globals, this resets those as well. A new shared
// variable needs a line here, or it keeps its value over a reset.
void ResetChildState() {
    ResetPageEventState();
    gbChildUnloadBusy = gfDontRunMouseDown = gbPageMenuBlocked = false;
    gsStatusText.clear();
    gfNewChildRecent = gfImportTimedOut = gfNewChildSetup = false;
    giPrevMDIPending = 0;
    gsTxtAddressSave.clear();
    gfUpdate = gfPageShift = gfPageDblClick = gfAddressSetByCode = false;
    giUnloadedMDI = giMaxMDI = giChangedMDI = 0;
    gfChildMinimized = gfAddressKeyDown = gfExtSaveLinks = false;
    gsPendingSize.clear();
    glRestoredDocNum = 0;
    gfHideLoadingChild = gfShowingNewChild = false;
    giNewChildIndex = giNewChildIndexWB = giLastOpenedChild = 0;
    gfRecNavRefused = gfLocalAddressNav = gbDropTargetUrl = false;
    gfLinksHandover = gfOtherBrowserCapture = gfPdfImport = false;
    gfWorkspaceShown = gfSkipMaximize = false;
    giMDI = giPrevMDI = giLastBrowser = 0;
    // A tick still to come would undo the reset: Timer6 would raise gfImportTimedOut again. Only
    // our own timers are stopped here, not those of Form1a.
    GuardTimersForm& t = GuardTimers();
    for (ui::Timer* timer : {&t.Timer5, &t.Timer6, &t.Timer11, &t.Timer14, &t.Timer19, &t.Timer30, &t.Timer31,
                             &t.Timer34})
        timer->Enabled(false);
}

// Returns the stored function itself, so assigning to the result installs it. It is empty until
// then, and calling an empty std::function throws, so test it first.
std::function<void(frmChildForm&)>& WordProcessorAttach() {
    static std::function<void(frmChildForm&)> attach;
    return attach;
}

}  // namespace child
