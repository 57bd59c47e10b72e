/*
 * Closes a child window, or notes that it lost the focus, and keeps the shared slot numbers
 * pointing at windows that still exist. Form_Unload saves pending edits, may refuse the close,
 * marks the window's slot as deleted and then picks a new giMDI (current) and giPrevMDI (previous)
 * from the windows left. It leaves its own slot in giUnloadedMDI, which Form_Deactivate reads so
 * that a closing window is not made current again. gbChildUnloadBusy is raised here but lowered by
 * Timer34, so closes are spaced out in time.
 */
#include "child/frmchild.h"

#include "app/globals.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/frmchild_internal.h"
#include "child/showchild.h"
#include "child/steps.h"
#include "child/text_hooks.h"
#include "child/window_size.h"
#include "db/recstore.h"
#include "platform/inet/file_address.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

namespace child {

using detail::EndAfterRunaway;
using detail::FileSize;
using detail::RecordFile;
using detail::TagOf;
using detail::TextSize;

namespace {

// Nesting of unloads inside unloads; far beyond anything the program does
// itself, so reaching it means runaway re-entry (a page that keeps itself
// from closing).
int gUnloadDepth = 0;
constexpr int kRunawayDepth = 40;

}  // namespace

// ---- Unload and deactivation ----

void frmChildForm::Form_QueryUnload(int&, int) {}

void frmChildForm::UserSized() { NoteRecordWindowSize(*this); }

// Cancel set to 1 keeps the window open; a return that leaves it alone lets the close go on. The
// checks that can refuse come before any slot number is changed, so a refused close leaves giMDI
// and giPrevMDI as they were.
void frmChildForm::Form_Unload(int& Cancel) {
    KeepRecordWindowSize();
    // Counts down again in its destructor, so each of the many returns below leaves the depth
    // right.
    struct Depth {
        Depth() { ++gUnloadDepth; }
        ~Depth() { --gUnloadDepth; }
    } depth;
    // True from the 41st nested unload on. If the user does not answer Yes, this level ends
    // without saving or touching the slots.
    if (gUnloadDepth > kRunawayDepth) {
        std::vector<std::string> lines = {"This Web page refuses to unload.   ", "This can be done with JavaScript",
                                          "and may be intentional.", "", "Would  you  like  eNotra  to  try  to",
                                          "shut  itself   down,   so  you  can ", "start  again ?", ""};
        if (gfRecChanged) {
            lines.insert(lines.end(), {"Some  data may  not have  been", "saved yet.", "", "Sorry  for  the  inconvenience."});
        } else {
            lines.insert(lines.end(), {"All  data  appears  to  be  saved.", "", "Sorry  for  the  inconvenience."});
        }
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
        if (app::Box(text, app::vbYesNo | app::vbQuestion) == app::vbYes) EndAfterRunaway();
        return;
    }
    // Stands before the gfUnloading test so that edits are saved in that case too. It also tries
    // again when an earlier edit was refused, even if gfRecChanged is not set.
    Step([] {
        if (gfRecChanged || records::EditRefused()) SaveChanges();
    });
    if (gfUnloading) return;
    // Its text could not be stored (the disk is full): closing the window
    // would lose it, so the user decides.
    if (records::RefusedSlot() != 0 && records::RefusedSlot() == SlotOf(this)) {
        // No is the default button, and any answer but Yes keeps the window with its text.
        if (app::Box(app::Lines({"The changes in this window could not be saved.", "",
                                 "Close it anyway and lose them?"}),
                     app::vbYesNo | app::vbExclamation | app::vbDefaultButton2, "Changes Not Saved") != app::vbYes) {
            Cancel = 1;
            return;
        }
        records::ForgetRefusedEdit();
    }
    // A close that arrives before Timer34 has ticked is refused, normally within 500 ms of the
    // last one.
    if (gbChildUnloadBusy) {
        Cancel = 1;
        return;
    }
    gbChildUnloadBusy = true;
    ArmTimer("Timer34", giDebug > 0 ? 2000 : 500);
    bool onlyChild = false;
    // Only the last window leaves its size behind, and it must be read now, while Text1 and the
    // record are still there. A record whose WebRoot has ".pdf" in it gives the size of its saved
    // file, others the length of their text.
    Step([&] {
        onlyChild = GetTotalChildren() == 1;
        if (!onlyChild || !IsActiveDBform()) return;
        CurrentRecord r = Rec();
        if (!r.WebRoot.IsNull() && Has(vb::CStr(r.WebRoot), ".pdf"))
            gsPendingSize = FileSize(RecordFile(r));
        else
            gsPendingSize = TextSize(vb::Len(Text1.Text()));
        if (gsPendingSize.empty()) gsPendingSize = "0";
    });
    const int s = SlotOf(this);
    std::int16_t iPrevMDI = 0;
    giUnloadedMDI = static_cast<std::int16_t>(s);
    // Closing slot 3 while 5 is current keeps 5. Closing 5 itself falls back on giPrevMDI, say 2;
    // with no previous window iPrevMDI stays 0 and a live one is looked for below.
    if (s != giMDI)
        iPrevMDI = giMDI;
    else if (giPrevMDI > 0)
        iPrevMDI = giPrevMDI;
    giMDI = 0;
    giPrevMDI = 0;
    bool closedEarly = false;
    std::string tag = TagOf(*this);
    // The range test must come before fState(s) is used; a window with a blank tag or no valid
    // slot skips this bookkeeping.
    if (!tag.empty() && tag.find_first_not_of(' ') != std::string::npos && s > 0 && s <= UBoundMDI()) {
        Step([&] {
            if (s == giLastBrowser) giLastBrowser = FindOnlineChild(s);
        });
        // The returns in here leave only the lambda. An online window with no address just has its
        // slot marked deleted; closedEarly then skips the clean-up, and the walks near the end
        // choose the current window.
        Step([&] {
            if (Lower(fState(s).Icon) != "online") return;
            if (WebBrowser1.LocationURL().empty()) {
                fState(s).Deleted = true;
                closedEarly = true;
                return;
            }
            SetBackForward(false, false);
        });
        if (!closedEarly) {
            gfRecChanged = false;
            giChangedMDI = 0;
            // Must be set before the live slots are counted and searched below, or the closing
            // window would be found as its own successor.
            fState(s).Deleted = true;
            fState(s).BF.clear();
            Step([&] {
                // There is no break, so the last live window in the form list wins.
                if (!onlyChild && iPrevMDI == 0) {
                    for (ui::Form* f : ui::Forms()) {
                        auto* c = dynamic_cast<frmChildForm*>(f);
                        if (!c) continue;
                        if (IsNumberText(TagOf(*c))) {
                            int n = SlotOf(c);
                            if (n > 0 && n <= UBoundMDI() && !fState(n).Deleted) iPrevMDI = static_cast<std::int16_t>(n);
                        } else {
                            c->Tag(vb::Variant(std::to_string(s)));
                        }
                    }
                }
            });
            int iCount = 0;
            for (int i = 1; i <= UBoundMDI(); ++i)
                if (!fState(i).Deleted) ++iCount;
            // With iPrevMDI 0 but live slots left, giMDI becomes 0 here and the first walk below
            // fills it.
            if ((!onlyChild && iPrevMDI > 0) || iCount >= 1) {
                giMDI = iPrevMDI;
            } else {
                // No live window is left: all slot numbers go to 0 and the rest is skipped, as
                // there is nothing to choose from.
                if (!gfStartup && !gfUpdate) DisableFields();
                giMDI = giPrevMDI = giLastBrowser = giMaxMDI = 0;
                ShowOffline();
                return;
            }
        }
    }
    gfDontRunMouseDown = true;
    ArmTimer("Timer14", 1000);
    // A maximised child that closes leaves the workspace maximised: the
    // child shown in its place is maximised too.
    auto walk = [&](auto&& take) {
        for (ui::Form* f : ui::Forms()) {
            auto* c = dynamic_cast<frmChildForm*>(f);
            if (!c || !IsNumberText(TagOf(*c))) continue;
            int n = SlotOf(c);
            if (n > 0 && n <= UBoundMDI() && !fState(n).Deleted) take(n);
        }
    };
    // Both walks keep the last match. With slots 2, 4 and 5 live, in that order, and 5 current,
    // giPrevMDI ends as 4; with 5 alone it stays 0.
    if (giMDI == 0) walk([](int n) { giMDI = static_cast<std::int16_t>(n); });
    if (giMDI > 0)
        walk([&](int n) {
            if (n != s && n != giMDI) giPrevMDI = static_cast<std::int16_t>(n);
        });
    // Comes last because handlers run from here may read the slot numbers, which are settled by
    // now.
    app::DoEventsOnce();
}

void frmChildForm::Form_Deactivate() {
    if (gfUnloading) {
        Visible(false);
        return;
    }
    if (gfShowingNewChild || gfDontRunActivate) return;
    // The return leaves only the lambda, so the method goes on below even when windows remain.
    Step([] {
        if (GetTotalChildren() != 0) return;
        ShowOffline();
        DisableFields();
    });
    frmChildForm* active = ActiveChild();
    int shown = GetTotalChildren();
    if (shown > 1) {
        if (!active || !IsNumberText(TagOf(*active))) return;
        int n = SlotOf(active);
        if (n == giMDI) return;
        // With 2 current and 5 activated, 2 becomes previous and 5 current. If either is the slot
        // just unloaded nothing moves, since a closed window would otherwise come back as current
        // or previous.
        if (giMDI != giUnloadedMDI && n != giUnloadedMDI) {
            giPrevMDI = giMDI;
            giMDI = static_cast<std::int16_t>(n);
        }
        gsStatusText.clear();
        Step([] {
            if (giPrevMDI > 0 && Lower(fState(giPrevMDI).Icon) == "online") giLastBrowser = giPrevMDI;
        });
        return;
    }
    // With one window at most there can be no previous one; the active window becomes current
    // unless it is the one just unloaded.
    giPrevMDI = 0;
    if (!gfStartup && active && IsNumberText(TagOf(*active))) {
        int n = SlotOf(active);
        if (n != giUnloadedMDI) giMDI = static_cast<std::int16_t>(n);
    }
}

}  // namespace child
