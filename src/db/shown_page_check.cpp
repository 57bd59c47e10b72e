// The display check of the current child's saved page, for every caller.
#include "db/shown_page_check.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/capture_state.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/web/web_browser.h"

namespace records {
using namespace detail;

namespace {

// How long a page still coming from the disk is given before it is judged
// all the same: a while for any page, and more for each file of its
// record's folder (the browser takes a minute and more over a page of two
// thousand pictures on a busy machine), five minutes at most.
constexpr std::int32_t kLoadMs = 20000;
constexpr std::int32_t kLoadMsPerFile = 50;
constexpr std::int32_t kLoadMaxMs = 300000;
// How often an armed check looks whether its page has loaded.
constexpr std::uint32_t kLookMs = 25;

// The window a check is for: its browser and the record it shows.
struct Window {
    web::WebBrowser* browser = nullptr;
    std::int32_t docNum = 0;
    bool operator==(const Window&) const = default;
};

struct Running {
    Window window;
    bool asks = false;
};
std::optional<Running> gRunning;

struct Armed {
    std::uint64_t id = 0;
    ShownPageCheck how;
    Window window;
    std::uint32_t armedAt = 0;
    std::int32_t ceilingMs = kLoadMs;
    // No capture has run since it was armed (one armed by a capture's own
    // end waits for that capture to be over).
    bool noCapture = true;
};
std::optional<Armed> gArmed;
std::uint64_t gArmings = 0;

template <class F>
void Quietly(F&& f) {
    try {
        f();
    } catch (const vb::Error&) {
    } catch (const std::exception&) {
    }
}

// The current child's browser: the page every check judges and refreshes.
web::WebBrowser* CurrentBrowser() {
    web::WebBrowser* b = nullptr;
    Quietly([&] { b = ChildAt(*Slots().giMDI).WebBrowser1; });
    return b;
}

// The record the current child shows (0: none, or no child manager).
std::int32_t ShownDocNum() {
    std::int32_t doc = 0;
    Quietly([&] {
        if (Children().GetChildDocNum) doc = Children().GetChildDocNum(*Slots().giMDI);
    });
    return doc;
}

Window CurrentWindow() { return {CurrentBrowser(), ShownDocNum()}; }

// The user is still where the check was made: the window it was made for
// is the current one, on the same record, showing a page from the disk;
// no capture has begun and the program is not closing. Once the user has
// left (another record, a live page, the window closed), what a check
// would refresh or ask about is no longer the page it found short.
bool StillThere(const Window& window) {
    if (gfUnloading || AnyCaptureFlag() || !window.browser) return false;
    if (CurrentWindow() != window) return false;
    // A window on its way to another page shows the old one until the new
    // one comes: the page it was sent to is the one it is on.
    bool live = false;
    Quietly([&] {
        web::WebBrowser* b = window.browser;
        const std::string at = b->Busy() && !b->LastNavigated().empty() ? b->LastNavigated() : b->LocationURL();
        live = app::IsWebAddress(at);
    });
    return !live;
}

// The page is still on its way: loading, or loaded with nothing of it
// drawn yet. What it shows now is what has come so far.
bool Loading() {
    bool loading = false;
    Quietly([&] {
        if (web::WebBrowser* b = CurrentBrowser())
            loading = b->Busy() || b->PageDrawing() == web::Drawing::Coming;
    });
    return loading;
}

// The page has come to its end without showing: loaded, and drawn as far
// as it will be. Waiting longer shows nothing more.
bool SettledUnshown() {
    bool settled = true;
    Quietly([&] {
        if (web::WebBrowser* b = CurrentBrowser())
            settled = b->SavedPageSettled() && b->PageDrawing() != web::Drawing::Coming;
    });
    return settled;
}

bool Shows() {
    bool shown = true;
    Quietly([&] { shown = PageShows(); });
    return shown;
}

std::int32_t LoadCeiling(std::int32_t docNum) {
    if (docNum <= 0) docNum = CurrentDocNum();
    std::int32_t files = 0;
    if (docNum > 0) Quietly([&] { files = GetTotalFilesInDir(gsDataPath + "/Web/" + std::to_string(docNum) + "/", false); });
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(kLoadMaxMs, kLoadMs + static_cast<std::int64_t>(kLoadMsPerFile) * files));
}

// The notice stays its time, or until the user has left the page it is
// about.
void Notice(const std::function<bool()>& left) {
    Quietly([] {
        const std::string text = "There MAY be a problem displaying this page.\r\n\r\nAttempting to fix this problem ...";
        if (Others().ShowMessage) Others().ShowMessage(text, true);
        else if (app::Startup().ShowMessage) app::Startup().ShowMessage(text, true);
    });
    WaitUnjudged(3200, left);
    Quietly([] {
        if (Others().CloseMessage) {
            Others().CloseMessage();
        } else if (ui::Form* m = ui::FindForm("frmMessage")) {
            m->Hide();
            m->Unload();
        }
    });
}

void Refresh() {
    Quietly([&] {
        if (web::WebBrowser* b = CurrentBrowser()) b->Refresh();
    });
}

void Ask(const std::string& pref) {
    if (SameText(pref, "False")) {
        const int answer = ui::MsgBox(
            "This page seems to be having display \rproblems.  This is  usually  caused by  \ran unrequested navigation "
            "to a data-  \rcollecting/marketing site. \r\rThis can often be fixed by refreshing \rthe page, navigating to "
            "the previous \rrecord and back again,  or reloading \reNotra. \r\rSorry for the inconvenience. \r\rDo you want "
            "to see this message in \rthe future ? ",
            ui::vbQuestion | ui::vbYesNo, "              Possible Display Problem");
        if (answer == ui::vbNo && !gfReadOnlyDB)
            Quietly([] {
                auto& p = RstPrefs();
                p->Edit();
                p->Fields("PrefText03") = vb::Variant("True");
                p->Update();
            });
    } else if (!SameText(pref, "True") && giDebug > 0) {
        ui::MsgBox("Value in PrefText03 is WRONG: " + pref, ui::vbCritical);
    }
}

// The check proper, on a page that has had its time. It ends, with no
// refresh, question or `then`, as soon as the user has left the window and
// record it was made for: its waits let the user go on meanwhile.
void Make(const ShownPageCheck& how) {
    const Window window = CurrentWindow();
    // A check armed for this page that would not ask has nothing to add.
    if (how.ask && gArmed && !gArmed->how.ask && gArmed->window == window) gArmed.reset();
    gRunning = Running{window, how.ask};
    struct End {
        ~End() { gRunning.reset(); }
    } end;
    auto finish = [&] {
        if (how.then) how.then();
    };
    auto left = [&] { return !StillThere(window); };
    // No window, or none of a record's pages: nothing of it to repair.
    if (left()) return;
    if (Shows()) return finish();
    std::string pref;
    Quietly([&] { pref = how.setting ? how.setting() : Str(Pref("PrefText03")); });
    if (SameText(pref, "False")) Notice(left);
    // A refresh has had its time once its page shows, or has come to its
    // end without showing.
    auto refreshed = [&] { return left() || Shows() || SettledUnshown(); };
    for (const std::int32_t ms : how.testedRefreshes) {
        if (left()) return;
        Refresh();
        WaitUntil(ms, refreshed);
        if (left()) return;
        if (Shows()) return finish();
    }
    if (how.lastRefreshMs >= 0) {
        if (left()) return;
        Refresh();
        // The end comes whatever the last refresh brings.
        if (how.lastRefreshMs > 0) WaitUntil(how.lastRefreshMs, refreshed);
    }
    if (left()) return;
    if (how.ask) Ask(pref);
    finish();
}

void Look(std::uint64_t id);

void Arm(ShownPageCheck how, const Window& window) {
    const std::uint64_t id = ++gArmings;
    gArmed = Armed{id, std::move(how), window, ui::GetTickCount(), LoadCeiling(window.docNum), !AnyCaptureFlag()};
    ui::PostAfter(kLookMs, [id] { Look(id); });
}

void Look(std::uint64_t id) {
    if (!gArmed || gArmed->id != id) return;
    // Taken out while it is looked at: the looks can let events run (a page
    // read waits for the browser), and a check armed meanwhile takes the
    // place of this one.
    Armed a = std::move(*gArmed);
    gArmed.reset();
    // Made for a page that is no longer there: it must never judge the page
    // shown in its place.
    if (AnyCaptureFlag()) {
        // Another capture began: its page is the one shown now.
        if (a.noCapture) return;
    } else {
        a.noCapture = true;
    }
    if (gfUnloading || CurrentWindow() != a.window) return;
    const auto spent = static_cast<std::int32_t>(ui::GetTickCount() - a.armedAt);
    const bool loading = Loading();
    const bool waited = spent >= a.how.firstWaitMs || (!loading && Shows());
    if (!a.noCapture || gRunning || !waited || (loading && spent < a.ceilingMs)) {
        if (gArmed) return;
        gArmed = std::move(a);
        ui::PostAfter(kLookMs, [id] { Look(id); });
        return;
    }
    if (gArmed || gRunning) {
        // Something else came while this was looked at: it goes first.
        if (!gArmed) {
            gArmed = std::move(a);
            ui::PostAfter(kLookMs, [id] { Look(id); });
        }
        return;
    }
    Make(a.how);
}

// Another check running or armed will ask the user about this page: this
// one has nothing to add.
bool Covered(const ShownPageCheck& how, const Window& window) {
    if (gRunning && gRunning->asks && gRunning->window == window) return true;
    return !how.ask && gArmed && gArmed->how.ask && gArmed->window == window;
}

}  // namespace

void CheckShownPage(ShownPageCheck how) {
    // While a capture runs, the window shows the capture's page, not a
    // record's: its own check comes when it has saved it. (A capture's own
    // end arms its check, made once the capture is over.)
    if (AnyCaptureFlag() && !how.defer) return;
    const Window window = CurrentWindow();
    if (Covered(how, window)) return;
    // Judged after the caller has returned; the first wait counts from now.
    if (how.defer || gRunning) {
        Arm(std::move(how), window);
        return;
    }
    if (how.firstWaitMs > 0) {
        WaitUntil(how.firstWaitMs, [] { return Shows(); });
        // The user went on meanwhile: the page this was for is not shown.
        if (!StillThere(window)) return;
    }
    // A copy still on its way shows what it has so far: judged now it would
    // be found short and refreshed, its load begun again.
    if (gRunning || Loading()) {
        how.firstWaitMs = 0;
        if (!Covered(how, window)) Arm(std::move(how), window);
        return;
    }
    Make(how);
}

bool CurrentPageShows() { return Shows(); }

bool ShownPageCheckPending() { return gArmed.has_value() || gRunning.has_value(); }

void ForgetShownPageCheck() { gArmed.reset(); }

}  // namespace records
