/*
 * Brings the main window into line with a child that has just been activated. Form_Activate
 * screens out activations that must not count, hooks the page document, and hands over to
 * FrmChildActivate. That saves pending edits first, then points giMDI at the active child's slot,
 * shows a record or live page according to the tag of its Text1, and finishes with the navigation
 * buttons and the size. The save has to come before the rest because NavigationDisplay clears
 * gfRecChanged.
 */
#include "child/frmchild.h"

#include "app/errlog.h"
#include "app/globals.h"
#include "app/startup.h"
#include "app/uistate.h"
#include "child/child_globals.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/frmchild_internal.h"
#include "child/showchild.h"
#include "child/steps.h"
#include "platform/vb/strings.h"

namespace child {

using detail::FileSize;
using detail::RecordFile;
using detail::TagOf;
using detail::TextSize;

namespace {

// A page address whose document gets hooked for its events.
bool HookableAddress(const std::string& url) {
    // The "http" prefix takes in https as well. A file address must also hold one of the page
    // extensions, so a local PDF or text file is not hooked.
    return Begins(url, "http") || Begins(url, "ftp:") ||
           (Begins(url, "file:") && (Has(url, ".htm") || Has(url, ".html") || Has(url, ".shtml") ||
                                     Has(url, ".xhtml") || Has(url, ".mht")));
}

// An unset hook counts as false, so activation carries on without it.
bool RecDeleted() { return Main().RecDeleted && Main().RecDeleted(); }
bool BulkJob() { return Main().BulkJob && Main().BulkJob(); }

}  // namespace

// ---- Activation ----

void frmChildForm::Form_Activate() {
    gfAddressKeyDown = false;
    if (gfUnloading) {
        Visible(false);
        return;
    }
    if (gfPageShift) return;
    if (Main().ListShift && Main().ListShift()) return;
    // The pending hide is used up once. It comes before the gfDontRunActivate test, so it takes
    // effect even while activation is held back.
    if (mbHidePending) {
        Visible(false);
        mbHidePending = false;
    }
    if (gfDontRunActivate) return;
    frmChildForm* active = ActiveChild();
    int activeSlot = SlotOf(active);
    if (active && IsNumberText(TagOf(*active)) && activeSlot == giUnloadedMDI) return;
    Step([] { EnableCopyButton(); });
    Text1.Enabled(true);
    if (gfShowingNewChild) return;
    // A child with a numeric tag is shown. One with any other tag is shown only when Pref35 is
    // false and giMDI is 2; otherwise it is hidden and nothing below runs.
    if (IsActiveForm()) {
        if (IsNumberText(TagOf(*this))) {
            Visible(true);
        } else if (app::PrefIsFalse(Pref("Pref35")) && giMDI == 2) {
            Visible(true);
        } else {
            Visible(false);
            return;
        }
    }
    Step([&] { Width(Width() + 1); });  // a maximised or minimised child refuses (384)
    Step([&] {
        if (Lower(fState(activeSlot).Icon) == "online" && IsFormLoaded("form4") && Main().UnloadDropTarget)
            Main().UnloadDropTarget();
    });
    // Must precede the hooking step, whose visibility tests see the swap made here from text box
    // to browser.
    Step([&] {
        if (gfExtSaveLinks && active) {
            active->Text1.Visible(false);
            active->WebBrowser1.Visible(true);
        }
    });
    // The return leaves just this step, not the activation. The document goes to the Doc of the
    // child held in the active slot, found through MDI(activeSlot), and PDF and "rtb" slots are
    // passed by.
    Step([&] {
        if (!active || activeSlot < 1) return;
        frmChildForm* s = MDI(activeSlot);
        std::string kind = Lower(fState(activeSlot).Icon);
        std::string url = active->WebBrowser1.LocationURL();
        if (s && s->WebBrowser1.Visible() && kind != "pdf" && !IsPdfUrl(url) && !active->Text1.Visible() &&
            kind != "rtb" && HookableAddress(url))
            s->Doc = s->WebBrowser1.Document();
    });
    Step([&] {
        auto& st = app::Startup();
        if (!st.IsNodeSelected || !st.IsNodeSelected() || gfStartup || !st.SelectedNodeKey) return;
        gsKey = st.SelectedNodeKey(st.IsDocTV && st.IsDocTV());
    });
    gfAddressKeyDown = false;
    Text1.Enabled(true);
    // Takes Back away from a record that was just restored: with glRestoredDocNum 42, tag "42" and
    // BF "bf", BF becomes "f". IsNumberText has to be tested before stol, which throws on text
    // that is not a number.
    Step([&] {
        int own = SlotOf(this);
        std::string tag = TagOf(Text1);
        if (glRestoredDocNum > 0 && Lower(fState(own).Icon) != "online" && IsNumberText(tag) &&
            std::stol(tag) == glRestoredDocNum) {
            if (Main().EnableBack) Main().EnableBack(false);
            fState(own).BF = vb::Replace(fState(own).BF, "b", "");
        }
    });
    Step([] {
        if (IsImportBusy()) return;
        CurrentRecord r = Rec();
        if (r.exists && app::Startup().SetPref) app::Startup().SetPref("LastCurrentRec", vb::Variant(r.DocNum));
    });
    FrmChildActivate();
}

// entryMDI keeps the slot that was current on entry, so the slot search below can go back to it.
void frmChildForm::FrmChildActivate() {
    const std::int16_t entryMDI = giMDI;
    if (gfDontRunActivate || IsImportBusy()) return;
    if (gfStartup || gfUnloading) return;
    if (RecDeleted() || BulkJob()) return;
    gsStatusText.clear();
    // While the address box has the focus, activation stops here with the status text already
    // cleared but giMDI and the displays untouched.
    if (ui::Control* focus = ui::FocusedControl(); focus && Lower(focus->Name()) == "txtaddress") return;
    gfDBNav = true;
    ArmTimer("Timer5", 2000);
    frmChildForm* active = ActiveChild();
    if (!active) return;
    const int activeSlot = SlotOf(active);
    Step([&] {
        if (!active->WebBrowser1.Visible()) return;
        CurrentRecord r = Rec();
        std::string url = active->WebBrowser1.LocationURL();
        if (IsNumberText(TagOf(*active)) && !r.WebRoot.IsNull() && !Has(vb::CStr(r.WebRoot), ".pdf") &&
            Lower(fState(activeSlot).Icon) != "pdf" && MDI(activeSlot) && MDI(activeSlot)->WebBrowser1.Visible() &&
            !IsPdfUrl(url) && HookableAddress(url))
            Doc = active->WebBrowser1.Document();
    });
    Step([&] {
        std::string url = active->WebBrowser1.LocationURL();
        if (giMDI > 0 && Lower(fState(giMDI).Icon) == "online" && (Begins(url, "http") || Begins(url, "ftp:")))
            giLastBrowser = giMDI;
    });
    gfHideLoadingChild = true;
    if (gfChildMinimized) {
        // A minimise since the last activation: the edits made meanwhile are
        // still the current record's, so they are saved below, never dropped.
        gfChildMinimized = false;
    }
    // Errors of the record steps go to the error log, with the page address
    // as the log may keep it.
    auto trap = [&](auto&& f) {
        // Error 364 (object was unloaded) is left out of the log; other VB errors are logged and
        // activation goes on with the next step.
        try {
            f();
        } catch (const vb::Error& e) {
            if (e.Number() != 364)
                LogErr("frmChildActivate 1c", e.Number(), e.Description(), 0,
                       "ActiveForm.wb1.locationUrl = " + RedactForLog(active->WebBrowser1.LocationURL()));
        } catch (...) {
            app::PassOver();
        }
    };
    // Saves while giMDI has not yet been moved by the search below. NavigationDisplay later resets
    // gfRecChanged, so edits not saved here would no longer be marked as changed.
    trap([] {
        if (!RecDeleted() && gfRecChanged) SaveChanges();
    });
    // Finds the active child's slot by window handle, skipping deleted and empty slots. A match on
    // giUnloadedMDI puts the entry slot back, and no match leaves giMDI as it was.
    Step([&] {
        for (int n = 1; n <= UBoundMDI(); ++n) {
            if (fState(n).Deleted || !MDI(n)) continue;
            if (MDI(n)->hWnd() == active->hWnd()) {
                giMDI = static_cast<std::int16_t>(n);
                if (n == giUnloadedMDI) giMDI = entryMDI;
                break;
            }
        }
    });
    // A numeric tag means a record, "online" means a live page, and any other tag gets neither
    // display. GotoMDI runs before KindDisplayRecord because that method reads the current record.
    std::string t1 = TagOf(active->Text1);
    if (IsNumberText(t1)) {
        trap([] { GotoMDI(0); });
        KindDisplayRecord(giMDI);
    } else if (Lower(t1) == "online") {
        KindDisplayOnline(giMDI);
    }
    NavigationDisplay(giMDI, activeSlot);
    bool mismatch = false;
    Step([&] {
        if (IsActiveForm() && giMDI > 0 && MDI(giMDI) && SlotOf(MDI(giMDI)) != activeSlot) mismatch = true;
    });
    // When giMDI leads to a child in another slot, the active slot wins. Setting gfDontRunActivate
    // makes further activations return early, and the icon check and size display are skipped this
    // time.
    if (mismatch) {
        gfDontRunActivate = true;
        ArmTimer("Timer30", 200);
        giMDI = static_cast<std::int16_t>(activeSlot);
        Step([] { EnableCopyButton(); });
        return;
    }
    Step([] { FinalIconCheck(); });
    trap([&] { SizeDisplay(); });
}

void frmChildForm::KindDisplayRecord(int g) {
    CurrentRecord r = Rec();
    // Slot g may be out of range, deleted or empty. Then the caption and icon are skipped, but the
    // address and fields are still brought up to date.
    bool open = g > 0 && g <= UBoundMDI() && !fState(g).Deleted && MDI(g);
    Step([&] {
        if (!open) return;
        std::string title = TitleBox();
        MDI(g)->Caption(title);
        fState(g).Caption = title;
    });
    Step([&] {
        // A record with a WebRoot gets icon 5 for a PDF or 1 for another page, and its file as the
        // address. One without gets icon 2 and a blank address.
        if (vb::HasValue(r.WebRoot)) {
            if (open) MDI(g)->Icon(ChildIcon(Has(vb::CStr(r.WebRoot), ".pdf") ? 5 : 1));
            SetAddress(RecordFile(r));
        } else {
            if (open) MDI(g)->Icon(ChildIcon(2));
            SetAddress("");
        }
    });
    Step([] {
        ShowOffline();
        EnableFields();
    });
}

void frmChildForm::KindDisplayOnline(int g) {
    frmChildForm* active = ActiveChild();
    if (!active) return;
    bool open = g > 0 && g <= UBoundMDI() && !fState(g).Deleted && MDI(g);
    std::string url = active->WebBrowser1.LocationURL();
    Step([&] {
        // A web page is titled by its document, or by the browser's location name when there is no
        // document. A local file uses its cleaned path as both caption and address.
        if (!Begins(url, "file://")) {
            if (!open) return;
            std::string title;
            web::DocumentPtr doc = active->WebBrowser1.Document();
            title = doc ? doc->title() : MDI(g)->WebBrowser1.LocationName();
            MDI(g)->Caption(title);
            fState(g).Caption = title;
        } else {
            std::string path = CleanAddress(url);
            if (open) {
                MDI(g)->Caption(path);
                fState(g).Caption = path;
            }
            SetAddress(path);
        }
    });
    Step([&] {
        if (open) MDI(g)->Icon(ChildIcon(4));
    });
    Step([&] {
        SetAddress(url);
        SetAddress(CleanAddress(Address()));
    });
    Step([&] {
        if (!Main().SetStatusLabel) return;
        std::string cap = active->Caption();
        // A caption without "(" or ":" gives the browser text whatever the address. Caption "Disk
        // (C:)" with address "about:blank" gives kExplorerStatus, since none of the four schemes
        // is found.
        if (!Has(cap, "(") && !Has(cap, ":"))
            Main().SetStatusLabel("   eNotra   Browser");
        else if (!Has(url, "http") && !Has(url, "file://") && !Has(url, "feed:") && !Has(url, "ftp:"))
            Main().SetStatusLabel(kExplorerStatus);
        else
            Main().SetStatusLabel("   eNotra   Browser");
    });
    Step([] {
        if (Main().ShowDropPad) Main().ShowDropPad(true);
        if (IsFormLoaded("form4") && Main().UnloadDropTarget) Main().UnloadDropTarget();
        DisableFields();
    });
}

void frmChildForm::NavigationDisplay(int g, int active) {
    CurrentRecord r = Rec();
    Step([&] {
        if (g < 1) return;
        // The letters in BF drive the buttons: "b" alone enables Back and not Forward.
        if (!r.WebRoot.IsNull() || Lower(fState(g).Icon) == "online") {
            const std::string& bf = fState(g).BF;
            SetBackForward(Has(bf, "b"), Has(bf, "f"));
        }
    });
    // Has to follow the step above, since it overrides those buttons for a slot that is not online
    // or in anchor navigation and whose LastMsgNum is below 1. The null and numeric tests guard
    // the conversion.
    Step([&] {
        if (g < 1 || !MDI(g)) return;
        int p = SlotOf(MDI(g));
        if (p < 1) return;
        if (!r.LastMsgNum.IsNull() && vb::IsNumeric(r.LastMsgNum) && vb::CDbl(r.LastMsgNum) < 1 &&
            Lower(fState(p).Icon) != "online" && !fState(p).AnchorNav) {
            SetBackForward(false, false);
            fState(p).BF = vb::Replace(vb::Replace(fState(p).BF, "b", ""), "f", "");
        }
    });
    gfRecChanged = false;
    SetSaveButton(false);
    // Puts back the selection kept in the slot's state, unless frmFind is loaded or the text box
    // is hidden.
    Step([&] {
        if (IsFormLoaded("frmFind") || active < 1 || !MDI(active)) return;
        frmChildForm* c = MDI(active);
        if (!c->Text1.Visible()) return;
        c->Text1.SelStart(fState(active).SelStart);
        c->Text1.SelLength(fState(active).SelLength);
    });
}

// A PDF shows its file size and a text record the size of its text. For any other saved page the
// size display is left unchanged.
void frmChildForm::SizeDisplay() {
    CurrentRecord r = Rec();
    if (!Main().SetSize) return;
    if (!r.WebRoot.IsNull()) {
        if (Has(vb::CStr(r.WebRoot), ".pdf")) Main().SetSize(FileSize(RecordFile(r)));
        return;
    }
    frmChildForm* active = ActiveChild();
    if (active) Main().SetSize(TextSize(vb::Len(active->Text1.Text())));
}

}  // namespace child
