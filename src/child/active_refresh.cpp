/*
 * Brings the main window back in line with the active child window: icons, field enabling, drop
 * pad, status light and label, address box and two toolbar buttons. The work is a chain of guarded
 * steps, so an error in one is handled and the next still runs. An opening step settles the cases
 * that end the refresh at once. A pass over the open forms then fills a few local values, and the
 * later steps act on those. The guard flags for activation and new-child setup are cleared only
 * when the refresh gets past that opening step.
 */
#include "child/showchild.h"


#include <algorithm>
#include <functional>
#include <vector>

#include "app/capture_state.h"
#include "app/datafolder.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/guard_timers.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/steps.h"
#include "child/text_hooks.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "platform/inet/download.h"
#include "platform/inet/file_address.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"

#include "child/showchild_internal.h"

namespace child {

using detail::IconOfKind;
using detail::WebOrAsGiven;

// ---- Active-child refresh ----

namespace {

// Nothing of the refresh goes to the error log. A lost current row is
// found again; a slot beyond the child arrays means the windows and the
// records no longer agree: the user is told once and the database counts
// as suspect for the rest of the run (its backup reads that).
// The handler every failing step of the refresh meets: nothing goes to the
// error log; the out-of-sync warning shows once per refresh however many
// steps meet it.
void FinalIconCheckError(const vb::Error& e, bool& syncWarned) {
    const int n = e.Number();
    // The raw error is shown at debug level 2 or higher and not while the program unloads; the two
    // cases below are handled at any level.
    if (giDebug > 1 && !gfUnloading)
        app::Box(std::to_string(n) + ":  " + e.Description() + "\rLine 0", app::vbCritical, "FinalIconCheck");
    if (n == vb::err::NoCurrentRecord) {
        if (giDebug > 0) app::Box("Trying to resync database.", app::vbInformation, "FinalIconCheck");
        Step([] {
            if (::rst) records::RequeryX(*::rst);
        });
    } else if (n == vb::err::SubscriptOutOfRange && !syncWarned) {
        // The flag belongs to one run of FinalIconCheck, so a second subscript error in that run
        // passes silently while the next refresh may warn again. Both flags are set before the box
        // opens and so already hold while it is up.
        syncWarned = true;
        gfDBSuspect = true;
        app::Box(app::Lines({"Your  database  may  be   slightly", "out of sync.  It  could  be  due  to",
                             "the last record you were  viewing, ", "which may be corrupt, or may just   ",
                             "be the result of a failed import.", "", "It is  recommended  that you  exit ",
                             "eNotra now and  then restart it.", "", "If this problem continues and the   ",
                             "same  record  is  involved,   it  is   ", "recommended  that you delete it",
                             "and then re-import it.", "", "Sorry for the inconvenience."}),
                 app::vbExclamation, "          Database Out Of Sync  ");
    }
}

}  // namespace

void FinalIconCheck() {
    // A step that fails leaves the ones after it to run: a stale slot must
    // not keep the drop pad, the status and the toolbar from following the
    // active child.
    bool syncWarned = false;
    // A step that throws leaves the locals it had not yet set at their initial values, so those
    // values must be harmless: a null active child, empty texts and false flags.
    auto step = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const vb::Error& e) {
            FinalIconCheckError(e, syncWarned);
        } catch (...) {
            // Nothing of this refresh goes to the error log.
            app::PassOver();
        }
    };
    bool done = false;
    step([&] {
        // Set first and withdrawn only on the last line, so each early return, and also an error
        // thrown on the way, ends the refresh at the check below.
        done = true;
        if (gfUnloading) return;
        if (gbCancelImport) {
            // A cancelled capture whose saved part is kept shows as the saved
            // record it now is.
            if (gbSalvageImport) {
                ShowOffline();
                if (frmChildForm* a = ActiveChild()) a->Icon(ChildIcon(1));
            }
            return;
        }
        if (gfStartup) {
            EnableFields();
            return;
        }
        // With no active child, an address beginning with http or ftp: is cleared, while a local
        // path such as C:\a.htm stays in the box.
        if (!IsActiveForm()) {
            ShowOffline();
            DisableFields();
            std::string a = Address();
            if (Begins(a, "http") || Begins(a, "ftp:")) SetAddress("");
            return;
        }
        if (giMDI == 0) return;
        done = false;
    });
    if (done) return;
    frmChildForm* active = nullptr;
    step([&] { active = ActiveChild(); });
    step([&] {
        // If giMDI is 2 but the active child sits in slot 3, giMDI becomes 3 and the child there
        // is tagged "3". The number must change before the tag is written, because MDI(giMDI) then
        // names the new child. A slot of 0 means the active child has none, and giMDI is left
        // alone.
        int n = SlotOf(active);
        if (giMDI <= UBoundMDI() && MDI(giMDI) && n != SlotOf(MDI(giMDI)) && n != 0) {
            giMDI = static_cast<std::int16_t>(n);
            MDI(giMDI)->Tag(vb::Variant(std::to_string(giMDI)));
        }
    });
    bool fEnable = false, fKnown = false, fPad = false;
    std::string led, words, addressType;
    std::vector<ui::Form*> forms;
    step([&] { forms = ui::Forms(); });
    for (ui::Form* f : forms)
        step([&] {
            // Forms that are not children, hidden children and children without a live slot are
            // passed over. Each form has its own step, so one bad window does not stop the pass.
            auto* c = dynamic_cast<frmChildForm*>(f);
            if (!c || !c->Visible()) return;
            int i = SlotOf(c);
            if (i < 1 || i > UBoundMDI() || fState(i).Deleted) return;
            std::string k = Lower(fState(i).Icon);
            bool isActive = active && c->hWnd() == active->hWnd();
            // Saved kinds get their icon whether active or not, but an online child only when
            // active. The values for the later steps come from the active child alone.
            if (k == "web" || k == "rtb" || k == "pdf") {
                c->Icon(ChildIcon(IconOfKind(k)));
                if (isActive) {
                    fEnable = fKnown = true;
                    fPad = false;
                    led = "green";
                    words = "  Offline  (saved)";
                    addressType = k;
                }
            } else if (k == "online" && isActive) {
                c->Icon(ChildIcon(4));
                std::string u = c->WebBrowser1.LocationURL();
                fEnable = false;
                fKnown = fPad = true;
                if (Begins(u, "http") || Begins(u, "ftp:") || Begins(u, "file://")) {
                    led = "red";
                    words = "   eNotra   Browser";
                    addressType = "online";
                } else {
                    // This word matches none of the address branches below, and led and words stay
                    // empty, so the light, the label and the address box keep what they show.
                    addressType = "ambiguous";
                }
            }
        });
    step([&] {
        // fKnown tells "disable" apart from "kind not recognised". In the second case the fields
        // are disabled only if the current slot's browser is on an http page, and are otherwise
        // left as they are.
        if (fEnable)
            EnableFields();
        else if (fKnown)
            DisableFields();
        else if (Begins(MDI(giMDI) ? MDI(giMDI)->WebBrowser1.LocationURL() : "", "http"))
            DisableFields();
    });
    step([&] {
        if (fPad) {
            // The pad belongs to a live page, but any of these four flags hides it even there.
            // When it is shown, a loaded form4 has to go.
            if (gfExternalSave || gfWebImport || gfAddSelection || gfSaveAllText) {
                if (Main().ShowDropPad) Main().ShowDropPad(false);
            } else {
                if (Main().ShowDropPad) Main().ShowDropPad(true);
                if (IsFormLoaded("form4") && Main().UnloadDropTarget) Main().UnloadDropTarget();
            }
        } else if (Main().ShowDropPad) {
            Main().ShowDropPad(false);
        }
    });
    step([&] {
        if (Main().SetStatusLight) {
            if (led == "green") Main().SetStatusLight("/greenled.gif");
            if (led == "red") Main().SetStatusLight("/redled.gif");
        }
    });
    step([&] {
        if (!words.empty() && Main().SetStatusLabel) Main().SetStatusLabel(words);
    });
    CurrentRecord r;
    step([&] { r = Rec(); });
    step([&] {
        if (addressType == "web" || addressType == "pdf") {
            SetAddress(r.WebRoot.IsNull() ? std::string() : app::SavedPagePath(r.DocNum, vb::CStr(r.WebRoot)));
        } else if (addressType == "rtb") {
            SetAddress("");
        } else if (addressType == "online" && active) {
            std::string url = active->WebBrowser1.LocationURL();
            // A drive path is known by a colon as its second character, as in C:\a.htm; the size
            // test guards that index.
            bool live = !Has(url, "file://") && !(url.size() > 1 && url[1] == ':') && !Begins(url, "\\") &&
                        !Begins(url, "/");
            if (live) {
                SetAddress(url);
                // The address is already set when the title is read, so trouble with the page's
                // document does not cost the address. Without a document the browser's location
                // name serves, and the slot's stored caption is kept equal to the window's.
                Step([&] {
                    web::DocumentPtr doc = active->WebBrowser1.Document();
                    std::string t = doc ? doc->title() : active->WebBrowser1.LocationName();
                    active->Caption(t);
                    int s = SlotOf(active);
                    if (s > 0) fState(s).Caption = t;
                });
            } else {
                SetAddress(CleanAddress(url));
                if (Main().SetStatusLight) Main().SetStatusLight("/blue.gif");
            }
        }
    });
    step([&] {
        // The null and numeric tests come first so that CDbl is given nothing but a number.
        if (active && r.exists && !r.PartNumber.IsNull() && vb::IsNumeric(r.PartNumber) &&
            vb::CDbl(r.PartNumber) == 1) {
            std::string u = active->WebBrowser1.LocationURL();
            if (!Begins(u, "http") && !Begins(u, "ftp:") && !Begins(u, "feed")) ShowOffline();
        }
    });
    gfDontRunActivate = false;
    gfNewChildSetup = false;
    step([] {
        if (ui::MDIForm* frame = ui::TheMDIForm()) frame->MousePointer(ui::vbDefault);
    });
    step([] {
        if (!Main().EnableToolbarButton) return;
        bool on = false;
        if (!IsImportBusy() && !(Main().FocusOnStatusLight && Main().FocusOnStatusLight())) {
            ui::Control* focus = ui::FocusedControl();
            // Reading the selection may throw for the focused control. Caught here, it leaves "on"
            // false and the two buttons are still set; passed on, it would skip them.
            try {
                on = focus && !focus->SelText().empty();
            } catch (...) {
                app::PassOver();
            }
        }
        Main().EnableToolbarButton(7, on);
        Main().EnableToolbarButton(8, on);
    });
}

}  // namespace child
