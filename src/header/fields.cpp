#include "header/fields.h"

#include <string>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/page_events.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "header/header_internal.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/links.h"
#include "mainwin/nav_internal.h"
#include "platform/ui/loop.h"
#include "platform/ui/text_compare.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/web/engine.h"
#include "platform/web/web_browser.h"

namespace header {

using namespace detail;

const char* const kBrowserKeysHint =
    "Browser keys (backspace, left/right arrows, Ctrl+C, space, etc.)  MAY not work in this field. To fix this, "
    "click the browser and click this field again.";

namespace {

// The current child when it shows a page (saved, a PDF or the live web).
child::frmChildForm* PageChild() {
    child::frmChildForm* c = child::MDI(child::giMDI);
    if (!c || child::fState(child::giMDI).Deleted || !c->WebBrowser1.Visible()) return nullptr;
    return c;
}

bool IsPdfShown(child::frmChildForm& c, bool hostToo) {
    const std::string url = c.WebBrowser1.LocationURL();
    if (hostToo) return InStrText(url, ".pdf") || InStrText(url, ":pdf");
    return IsPdfUrl(url);
}

}  // namespace

namespace detail {

void ClearPageSelection(bool hostToo) {
    if (!child::IsActiveForm()) return;
    child::frmChildForm* a = child::ActiveChild();
    if (!a || !a->WebBrowser1.Visible() || IsPdfShown(*a, hostToo)) return;
    ClearSelectionIn(a->WebBrowser1);
}

void ClearSelectionIn(web::WebBrowser& browser) {
    // The page shown drops its selection (the browser's own command); the
    // document read from it forgets it too.
    browser.ExecWB(web::OLECMDID_CLEARSELECTION, web::OLECMDEXECOPT_DODEFAULT);
    if (web::DocumentPtr d = browser.Document()) d->ClearSelection();
}

void ReattachPage() {
    if (!child::IsActiveForm()) return;
    child::frmChildForm* c = PageChild();
    if (!c || IsPdfUrl(c->WebBrowser1.LocationURL())) return;
    c->Doc = c->WebBrowser1.Document();
}

}  // namespace detail

namespace {

// The focus steps shared by the three boxes, past their own first rows.
void FocusCommon(ui::TextBox& box, const std::string& name) {
    mainwin::Form1Form* f = MainWindow();
    Step([&] { f->txtAddress.SelLength(0); });
    Step(ReattachPage);
    gbAddKeyFocus = false;
    gsFocusedField = name;
    Step([&] {
        if (!PageChild()) return;
        gsLastHeaderFocus = name;
        ShowBrowserKeysHint();
    });
    (void)box;
}

bool WizardShowing() {
    if (!IsFormLoaded("eWiz")) return false;
    for (ui::Form* w : ui::Forms())
        if (ui::TextEquals(w->Name(), "eWiz") && w->Visible()) {
            Step([w] { w->SetFocus(); });
            return true;
        }
    return false;
}

// The child whose record was edited shows "   Saving Record #n" in its
// title for `ms`, then its own caption again; the save does not wait for it.
void SavingCaption(std::uint32_t ms) {
    if (child::giChangedMDI == 0) return;
    child::frmChildForm* c = child::MDI(child::giChangedMDI);
    if (!c) return;
    std::string number = vb::Trim(vb::CStr(c->Text1.Tag()));
    if (number.empty() || !vb::IsNumeric(vb::Variant(number))) number = MainWindow()->txtRecNum.Text();
    c->ShowCaptionNotice("   Saving Record #" + number, ms);
}

// Whether the record the header shows holds the title box's text (as much of
// it as the column keeps).
bool TitleStored(mainwin::Form1Form& f) {
    try {
        if (!OnShownRecord()) return false;
        vb::Variant t = rst->Value("Title");
        return !t.IsNull() && vb::CStr(t) == vb::Left(f.txtTitle.Text(), 245);
    } catch (const vb::Error&) {
        return false;
    }
}

// After a box's own column was stored: an edit a write refused elsewhere
// (the window's text, another box) stays pending.
void ResetAfterSave() {
    records::RefusedHeaderStored();
    gfRecChanged = records::EditRefused();
    SaveButton(gfRecChanged);
    records::mfLegitChange = false;
    CutCopy(false);
}

}  // namespace

void ShowBrowserKeysHint() {
    mainwin::Form1Form* f = MainWindow();
    if (!f || f->StatusBar1.PanelCount() < 1) return;
    ui::Panel& p = f->StatusBar1.Panels(vb::Variant(1));
    auto clear = [&p] {
        p.Text("");
        p.Picture(nullptr);
    };
    if (gbFocusReturnPending || gfStartup || IsImportBusy()) return clear();
    if (!child::IsActiveForm()) {
        if (ui::TextEquals(gsLastFocus, "txtAddress")) return;
        return clear();
    }
    child::frmChildForm* a = child::ActiveChild();
    if (!a || !a->WebBrowser1.Visible()) return clear();
    const std::string tag = vb::Trim(vb::CStr(a->Tag()));
    if (tag.empty() || !vb::IsNumeric(vb::Variant(tag))) return;
    for (int blanks : {23, 21, 18, 15, 12, 8}) {
        p.Text(std::string(blanks, ' ') + kBrowserKeysHint);
        ui::Sleep(80);
    }
    p.Text(kBrowserKeysHint);
    ShowStatusLed("", kBrowserKeysHint);
}

void txtTitle_GotFocus() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    if (giDebug > 0) {
        ui::Sleep(200);
        PlaySnd(2);
        ui::Sleep(400);
        ClickTwice();
        ui::Sleep(200);
    }
    if (!IsImportBusy()) {
        Step(records::SaveText1);
        PendingAtBoxEntry() = gfRecChanged;
    } else {
        if (WizardShowing()) return;
        if (!IsFormLoaded("eWiz") && vb::CStr(child::Pref("Pref31")) == "True") {
            Step([f] { f->Picture1.SetFocus(); });
            return;
        }
    }
    if (gfStartup) return;
    Step([f] { f->txtAddress.SelLength(0); });
    if (gbFocusReturnPending) return;
    FocusCommon(f->txtTitle, "txtTitle");
    gsLastHeaderFocus = "txtTitle";
    if (ui::TextEquals(gsLastFocus, "txtAddress")) gsLastFocus.clear();
}

void txtURL_GotFocus() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    if (WizardShowing()) return;
    Step(records::SaveText1);
    PendingAtBoxEntry() = gfRecChanged;
    Step([] { ClearPageSelection(true); });
    FocusCommon(f->txtURL, "txtURL");
    gsLastFocus = "txtURL";
}

void txtSource_GotFocus() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    Step(records::SaveText1);
    PendingAtBoxEntry() = gfRecChanged;
    gsLastFocus = "txtSource";
    // Reached with its text selected (by the keyboard): what is pending is
    // stored before anything else moves.
    if (f->txtSource.SelLength() > 0) Step(records::SaveChanges);
    if (WizardShowing()) return;
    Step([] { ClearPageSelection(false); });
    FocusCommon(f->txtSource, "txtSource");
}

void txtSource_LostFocus() {
    mainwin::Form1Form* f = MainWindow();
    if (!f || gfBulkJob || gfDBNav) return;
    if (!gfRecChanged) {
        gsLastFocus = "txtSource";
        return;
    }
    if (!OnShownRecord()) return;
    const std::string notes = f->txtSource.Text();
    const std::string date = f->txtDate.Text();
    SaveButton(false);
    Step([] { SavingCaption(1200); });
    if (!StoreSourceAndNotes(nullptr, &notes, date)) {
        SaveButton(true);
        return;
    }
    ResetAfterSave();
    HintOff();
}

void txtURL_LostFocus() {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    HintOff();
    if (gfBulkJob || gfDBNav) return;
    records::mfLegitChange = false;
    if (!gfRecChanged) {
        gsLastFocus = "txtURL";
        return;
    }
    if (!OnShownRecord()) return;
    const std::string source = f->txtURL.Text();
    Step([] { SavingCaption(1300); });
    // The column holds 255 characters: a longer address is stored cut, as
    // the record switch stores it, never refused while the flags say saved.
    if (!StoreSourceAndNotes(&source, nullptr, std::string())) return;
    ResetAfterSave();
}

void txtTitle_LostFocus() {
    mainwin::Form1Form* f = MainWindow();
    if (!f || IsFormLoaded("eWiz")) return;
    HintOff();
    if (gfBulkJob || gfDBNav) return;
    bool saved = false;
    if (gfRecChanged) {
        if (!OnShownRecord()) return;
        ui::TextBox& box = f->txtTitle;
        Step([&] {
            records::mfLegitChange = true;
            if (box.Text().find('"') != std::string::npos) box.Text(vb::Replace(box.Text(), "\"", "'"));
            records::mfLegitChange = true;
            if (box.Text().find('|') != std::string::npos) box.Text(vb::Replace(box.Text(), "|", " "));
            records::mfLegitChange = true;
            if (vb::Trim(box.Text()) != box.Text()) box.Text(vb::Trim(box.Text()));
        });
        saved = true;
        // Saving moves the focus through the record's window (its caption,
        // the records list): its next focus goes back to the field the
        // user went on to.
        child::gfReturnFocus = true;
        gfRecChanged = false;
        if (child::giChangedMDI != 0) {
            Step([] { SavingCaption(1200); });
            SaveButton(false);
            if (records::mbTextChange) {
                Step([] {
                    child::frmChildForm* c = child::MDI(child::giChangedMDI);
                    if (!gbCtrl && c) {
                        child::fState(child::giChangedMDI).SelLength = 0;
                        c->Text1.SelLength(0);
                    }
                });
                Step([&] { box.SelLength(0); });
                records::mbTextChange = false;
            }
        }
    }
    if (saved || gfTitleChanged) {
        records::gfRecSwitching = true;
        Step([] { mainwin::nav::ArmTimer15(3000); });
        Step([f] { records::ChangeDupeTitle(f->txtTitle.Text()); });
        // The de-duplication stores the cleaned title in the record; only when
        // that did not land is it written here (one write, not two), and a
        // refused write leaves the edit pending for the switch or the close.
        if (saved && !TitleStored(*f) &&
            !Write([f](dao::Recordset& r) { r.Fields("Title") = vb::Variant(vb::Left(f->txtTitle.Text(), 245)); })) {
            gfRecChanged = true;
            gfTitleChanged = true;
            SaveButton(true);
            records::gfRecSwitching = false;
            return;
        }
        Step([] { records::SyncNavBox(true); });
        Step([] {
            if (records::Others().SyncTVtitle) records::Others().SyncTVtitle();
        });
        gfTitleChanged = false;
    }
    records::RefusedHeaderStored();
    gfRecChanged = records::EditRefused();
    SaveButton(gfRecChanged);
    records::gfRecSwitching = false;
    records::mfLegitChange = false;
    CutCopy(false);
}

void SetRecNotes() {
    if (!rst) return;
    std::int32_t kept = 0;
    try {
        kept = CurrentDocNum();
    } catch (const vb::Error&) {
    }
    auto back = [kept] {
        Step([kept] {
            if (kept) rst->FindFirst("[DocNum] = ?", {vb::Variant(kept)});
        });
    };
    try {
        rst->FindFirst("[DocNum] = ?", {vb::Variant(std::int32_t{1})});
        if (!rst->NoMatch()) {
            vb::Variant notes = rst->Value("ForumName");
            if (notes.IsNull() || vb::CStr(notes).empty()) {
                rst->Edit();
                rst->Fields("ForumName") = vb::Variant(" ");
                rst->Update();
            }
        }
    } catch (const vb::Error& e) {
        Step([] {
            if (rst->EditMode() != 0) rst->CancelUpdate();
        });
        if (giDebug > 0)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, "SetRecNotes");
    }
    back();
}

void AttachFields(ui::Form& form) {
    auto* f = dynamic_cast<mainwin::Form1Form*>(&form);
    if (!f) return;
    f->txtTitle.GotFocus = [] { txtTitle_GotFocus(); };
    f->txtURL.GotFocus = [] { txtURL_GotFocus(); };
    f->txtSource.GotFocus = [] { txtSource_GotFocus(); };
    f->txtTitle.LostFocus = [] { txtTitle_LostFocus(); };
    f->txtURL.LostFocus = [] { txtURL_LostFocus(); };
    f->txtSource.LostFocus = [] { txtSource_LostFocus(); };
    f->txtDate.GotFocus = [] { Step(records::SaveText1); };
    for (ui::TextBox* b : {&f->txtRecNum, &f->txtSize})
        b->GotFocus = [] {
            Step(records::SaveText1);
            gbAddKeyFocus = false;
        };
}

}  // namespace header
