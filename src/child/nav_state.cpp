/*
 * Keeps the flags that one browser event leaves for the next, and the shared helpers that test
 * addresses, change the main window's look and run the deferred steps. The flags are references,
 * bound to the main window's globals or to variables of this file depending on the build, so the
 * functions are the same in both. The look functions and SetDropPad call the child::Main() hooks
 * and keep a copy, which StatusLabelText and DropPadShown return when no hook answers. Timer calls
 * try this file's own timer form first and pass other names to the child windows' timers.
 * ResetState also empties the hooks, so they must be filled again after it.
 */
#include "child/nav_state.h"

#include <cctype>
#include <map>

#include "app/capture_state.h"
#include "app/datafolder.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/guard_timers.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/pageload_complete.h"
#include "db/recstore.h"
#ifdef ENOTRA_CHILD_HAS_MAINWIN
#include "mainwin/flags.h"
#endif
#include "platform/inet/file_address.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "platform/vb/strings.h"

namespace nav {

#ifdef ENOTRA_CHILD_HAS_MAINWIN
bool& IsNavigating = ::IsNavigating;
std::string& gsLastNav = ::gsLastNav;
bool& gbDropHintShown = ::gbDropHintShown;
std::string& gUrlAlt = ::gUrlAlt;
std::string& gsLastLocation = ::gsLastLocation;
bool& gbAnchorNav = ::gbAnchorNav;
// This flag and the next have another name in the main window; a write through either name changes
// the same variable.
bool& gbLinkInPlace = ::gbInPageNav;
bool& gbHoldBackForward = ::gbBFUpdatePending;
#else
namespace {
// Storage for a build without the main window. The references below give it the usual names, so
// callers need no build condition of their own.
bool own_IsNavigating = false;
std::string own_gsLastNav;
bool own_gbDropHintShown = false;
std::string own_gUrlAlt;
std::string own_gsLastLocation;
bool own_gbAnchorNav = false;
bool own_gbLinkInPlace = false;
bool own_gbHoldBackForward = false;
}  // namespace
bool& IsNavigating = own_IsNavigating;
std::string& gsLastNav = own_gsLastNav;
bool& gbDropHintShown = own_gbDropHintShown;
std::string& gUrlAlt = own_gUrlAlt;
std::string& gsLastLocation = own_gsLastLocation;
bool& gbAnchorNav = own_gbAnchorNav;
bool& gbLinkInPlace = own_gbLinkInPlace;
bool& gbHoldBackForward = own_gbHoldBackForward;
#endif
std::string gsLastDocUrl;
bool gbUnrequestedNavShown = false;
bool gbLinkChildPending = false;
bool gbPopupPending = false;
bool gbLinkClicked = false;
bool gbLinkClickNav = false;
bool& mfBackWB = records::mfBackWB;
bool& mfForwardWB = records::mfForwardWB;

namespace {

// The child's address is only a key and is never followed here. Entries stay until ResetState
// empties the map.
std::map<const child::frmChildForm*, bool>& UserClicks() {
    static std::map<const child::frmChildForm*, bool> m;
    return m;
}

std::string gsLabelShown;  // what the status label was last given here
bool gfPadShown = false;   // what the drop pad was last given here

// Works byte by byte and keeps the length, which Same relies on. The cast to unsigned char is
// needed because tolower is undefined for negative char values.
std::string Lower(const std::string& s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The one-shot timers of the main window's timer form that belong to the
// browser children's page loads: the follow-up run, the address guards and
// the Back/Forward refresh.
class NavTimersForm : public ui::Form {
public:
    NavTimersForm()
        : ui::Form("frmNavTimers"),
          Timer7(this, "Timer7", 0, false),
          Timer20(this, "Timer20", 0, false),
          Timer33(this, "Timer33", 0, false) {
        ShowInTaskbar(false);
        // The timer goes off before its work runs, so it fires once, and a new arming made by
        // Timer7_Timer is not cancelled on return.
        Timer7.Tick = [this] {
            Timer7.Enabled(false);
            Timer7_Timer();
        };
        // Ends both address guards together; arming Timer20 again before it fires prolongs them
        // both.
        Timer20.Tick = [this] {
            Timer20.Enabled(false);
            child::gfLocalAddressNav = false;
            child::gfAddressSetByCode = false;
        };
        Timer33.Tick = [this] {
            Timer33.Enabled(false);
            Timer33_Timer();
        };
    }
    ui::Timer Timer7, Timer20, Timer33;
};

NavTimersForm& NavTimers() {
    static ui::FormRef<NavTimersForm> form;
    NavTimersForm& f = form.Get();
    if (!f.Loaded()) f.Load();
    return f;
}

// Null tells the caller to use the child windows' timer functions instead. That happens when
// Form1a has the control, and also for a name that is none of the three above, such as "Timer6".
ui::Timer* NavTimer(const std::string& name) {
    // Where the program has its timer form, its timers of these names are
    // the ones armed: their flags are the same ones.
    if (ui::Form* f = ui::FindForm("Form1a"); f && f->FindControl(name)) return nullptr;
    return dynamic_cast<ui::Timer*>(NavTimers().FindControl(name));
}

}  // namespace

// The first request for a child adds an entry that is false. The reference stays good while other
// children are added, but not past ResetState.
bool& UserClick(const child::frmChildForm& c) { return UserClicks()[&c]; }

Hooks& Hook() {
    static Hooks h;
    return h;
}

bool Has(const std::string& text, const std::string& part) {
    if (part.empty()) return true;
    return Lower(text).find(Lower(part)) != std::string::npos;
}

bool Begins(const std::string& text, const std::string& head) {
    return text.size() >= head.size() && Lower(text.substr(0, head.size())) == Lower(head);
}

// Lower never changes the length, so differing sizes settle the answer without making any copies.
bool Same(const std::string& a, const std::string& b) { return a.size() == b.size() && Lower(a) == Lower(b); }

bool HasWebWord(const std::string& text) { return Has(text, "http") || Has(text, "ftp:") || Has(text, "feed:"); }

bool HoldsNumber(const std::string& text, std::int64_t number) {
    const std::string digits = std::to_string(number);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Looking for 5 in "/Web/57/5/", the first hit at index 5 is refused because 7 follows it. The
    // search goes on from index 6 and accepts the 5 at index 8, which has a slash on both sides.
    for (std::size_t at = text.find(digits); at != std::string::npos; at = text.find(digits, at + 1)) {
        const std::size_t end = at + digits.size();
        if ((at == 0 || !isDigit(text[at - 1])) && (end == text.size() || !isDigit(text[end]))) return true;
    }
    return false;
}

bool BeginsWeb(const std::string& text) {
    // "feed" is taken here without its colon, unlike in HasWebWord: "feeds/a" passes this test and
    // fails that one.
    return Begins(text, "http") || Begins(text, "ftp:") || Begins(text, "feed");
}

bool IsLocalPathText(const std::string& text) {
    // Only the colon in second place counts; the character before it is not checked to be a
    // letter. Empty text fails all three tests.
    if (text.size() > 1 && text[1] == ':') return true;
    if (!text.empty() && text[0] == '\\') return true;
    return !text.empty() && text[0] == '/';
}

bool IsLocalAddress(const std::string& text) { return Begins(text, "file:") || IsLocalPathText(text); }

bool IsNumeric(const std::string& text) { return child::IsNumberText(text); }

void SavedLook() {
    if (child::Main().SetStatusLight) child::Main().SetStatusLight("/greenled.gif");
    gsLabelShown = "  Offline  (saved)";
    if (child::Main().SetStatusLabel) child::Main().SetStatusLabel(gsLabelShown);
}

void OnlineLook() {
    if (child::Main().SetStatusLight) child::Main().SetStatusLight("/redled.gif");
    // Doc_onclick searches the label for the word "Browser", so a change to this text also changes
    // how page clicks are answered.
    gsLabelShown = "   eNotra   Browser";
    if (child::Main().SetStatusLabel) child::Main().SetStatusLabel(gsLabelShown);
}

void ExplorerLook() {
    if (child::Main().SetStatusLight) child::Main().SetStatusLight("/redled.gif");
    gsLabelShown = kExplorerStatus;
    if (child::Main().SetStatusLabel) child::Main().SetStatusLabel(gsLabelShown);
}

void ErrorLook() {
    if (child::Main().SetStatusLight) child::Main().SetStatusLight("/redled.gif");
    gsLabelShown.clear();
    if (child::Main().SetStatusLabel) child::Main().SetStatusLabel(gsLabelShown);
}

void SetDropPad(bool visible) {
    // The explorer's dialog shows the pad for the files dragged out of it:
    // a page that ends its load while the dialog is up (the start's first
    // record, on a slow start) leaves the pad where it is, as the user is
    // about to drop on it.
    if (!visible && gfExplorerOpen) return;
    // Remembered even without a ShowDropPad hook, because DropPadShown falls back on it. A hide
    // refused above leaves the value as it was.
    gfPadShown = visible;
    if (child::Main().ShowDropPad) child::Main().ShowDropPad(visible);
}

bool DropPadShown() { return Hook().DropPadVisible ? Hook().DropPadVisible() : gfPadShown; }

std::string StatusLabelText() { return Hook().StatusLabel ? Hook().StatusLabel() : gsLabelShown; }

void ClearBackForward() {
    mfBackWB = false;
    mfForwardWB = false;
}

void LoadFinished() {
    child::gfImportTimedOut = false;
    // Timer6 is not on this file's form, so the call passes on to child::StopTimer.
    StopTimer("Timer6");
}

void SetIcon(child::frmChildForm* c, int index) {
    if (!c) return;
    // An index without a picture leaves the child's present icon in place.
    if (ui::PicturePtr p = child::ChildIcon(index)) c->Icon(p);
}

namespace {
void CloseMessage() {
    // Finds the window by name, so it does nothing when no message was shown or it has already
    // been closed.
    if (ui::Form* m = ui::FindForm("frmMessage")) m->Unload();
}
}  // namespace

void Note(const std::string& text, int ms, bool bold) {
    if (app::Startup().ShowMessage) app::Startup().ShowMessage(text, bold);
    // ms must not be negative: the cast would turn -1 into 4294967295.
    app::PauseMs(static_cast<std::uint32_t>(ms));
    CloseMessage();
}

void NoteWaiting(const std::string& text, int ms, bool bold) {
    if (app::Startup().ShowMessage) app::Startup().ShowMessage(text, bold);
    WaitMs(ms);
    CloseMessage();
}

void ArmTimer(const std::string& name, long ms) {
    if (ui::Timer* t = NavTimer(name)) {
        // An armed timer is stopped before its interval changes, so arming it again begins a new
        // wait.
        t->Enabled(false);
        t->Interval(static_cast<std::uint32_t>(ms));
        t->Enabled(true);
        return;
    }
    child::ArmTimer(name, ms);
}

void StopTimer(const std::string& name) {
    if (ui::Timer* t = NavTimer(name)) {
        t->Enabled(false);
        return;
    }
    child::StopTimer(name);
}

bool TimerEnabled(const std::string& name) {
    if (ui::Timer* t = NavTimer(name)) return t->Enabled();
    return child::TimerRunning(name);
}

std::string RecordFolder(std::int32_t docNum) { return gsDataPath + "/Web/" + std::to_string(docNum) + "/"; }

std::string SavedCopyPath() {
    child::CurrentRecord r = child::Rec();
    if (!r.exists) return {};
    return app::SavedPagePath(r.DocNum, vb::ToText(r.WebRoot));
}

std::string AddressBoxForm(const std::string& address, bool dropTwoSlashes) {
    // Without dropTwoSlashes only "file:///" goes: an address naming a host
    // keeps its "file://".
    if (!dropTwoSlashes && inet::IsFileAddress(address) && !Begins(address, "file:///")) {
        std::string s = vb::Replace(address, "%2520", " ", 1, -1, vb::vbTextCompare);
        return vb::Replace(s, "%20", " ", 1, -1, vb::vbTextCompare);
    }
    return child::CleanAddress(address);
}

void ResetState() {
    IsNavigating = false;
    gUrlAlt.clear();
    gsLastNav.clear();
    gsLastDocUrl.clear();
    gbDropHintShown = false;
    gbUnrequestedNavShown = false;
    gbAnchorNav = gbLinkChildPending = gbPopupPending = gbLinkInPlace = gbHoldBackForward = false;
    gbLinkClicked = gbLinkClickNav = false;
    gsLastLocation.clear();
    mfBackWB = mfForwardWB = false;
    // References handed out earlier by UserClick end here and must not be used again.
    UserClicks().clear();
    gsLabelShown.clear();
    gfPadShown = false;
    Hook() = Hooks{};
    // A fresh run has none of its own timers armed.
    for (const char* name : {"Timer7", "Timer20", "Timer33"})
        if (ui::Timer* t = NavTimer(name)) t->Enabled(false);
}

}  // namespace nav
