#include "mainwin/goto_dialog.h"

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/program_state.h"
#include "db/header_boxes.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/nav_internal.h"
#include "mainwin/navigation.h"
#include "platform/vb/strings.h"

namespace mainwin {

using namespace nav;

ui::FormRef<frmGotoForm> frmGoto;

frmGotoForm::frmGotoForm()
    : ui::Form("frmGoto"),
      picBanner(this, "picBanner"),
      Label1(this, "Label1", &picBanner),
      txtGotoRec(this, "txtGotoRec"),
      cmdGotoRec(this, "cmdGotoRec"),
      cmdCancel(this, "cmdCancel") {
    Caption("    eNotra Record Changer");
    BorderStyle(ui::vbFixedDialog);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    // Wide enough for the banner's words on one line in the desktop's font.
    Move(0, 0, 3255, 1545);
    SizeInside(*this, 3135, 1365);
    picBanner.Move(0, 0, 3255, 330);
    picBanner.BackColor(ui::RGB(0, 0, 128));
    // The banner only shows the label: the number box is the first to
    // take the keys typed.
    picBanner.TabStop(false);
    Label1.Move(60, 45, 3135, 255);
    // White words on the banner's own blue: the label paints no ground of
    // its own, which would hide them.
    Label1.BackStyle(0);
    Label1.ForeColor(ui::RGB(255, 255, 255));
    Label1.Caption("Enter the Record Number to go to");
    txtGotoRec.Move(120, 450, 3015, 315);
    cmdGotoRec.Move(120, 870, 1455, 375);
    cmdGotoRec.Caption("&Go to");
    cmdGotoRec.Default(true);
    cmdCancel.Move(1680, 870, 1455, 375);
    cmdCancel.Caption("&Close");
    cmdGotoRec.Click = [this] { cmdGotoRec_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmGotoForm::Form_Load() {
    Skip([this] { RestoreFormGeometry(*this); });
    KeyPreview(true);
}

void frmGotoForm::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 27) Unload();
}

void frmGotoForm::Form_Unload(int&) {
    Skip([this] { SaveFormGeometry(*this); });
    FocusStatusLight();
}

void frmGotoForm::cmdCancel_Click() { Unload(); }

namespace {

// The keys typed next go into the number box and replace the number there:
// the box keeps the last number gone to, and a new one typed after it
// would name another record ("8" and then "99" is not 899).
void FocusNumberBox() {
    frmGotoForm* g = frmGoto.IfLoaded();
    if (!g) return;
    Skip([g] {
        g->txtGotoRec.SetFocus();
        g->txtGotoRec.SelStart(0);
        g->txtGotoRec.SelLength(static_cast<int>(vb::Len(g->txtGotoRec.Text())));
    });
}

// The number typed into the dialog, gone to. The dialog may have been
// closed by the time this runs.
void GoToTyped(const std::string& typed) {
    auto step = [&](int n, const std::function<void()>& fn) {
        Guard(fn, [&](const vb::Error& e) {
            LogErr("cmdGotoRec", e.Number(), e.Description(), n, "txtGotoRec = " + typed);
        });
    };
    // The end steps run on every way out, so the guards never outlive the
    // click by more than their timers.
    auto finish = [&] {
        step(10, [] { UpdateImages(); });
        gsTask.clear();
        Skip([] { FinalIconCheck(); });
        Skip([] { ArmTimer5(); });
        records::gfRecSwitching = false;
    };
    gsTask = "Go to a record";
    records::gfRecSwitching = true;
    step(2, [] {
        if (gfRecChanged) records::SaveChanges();
    });
    step(3, [] { ArmTimer15(3000); });
    if (!vb::HasValue(vb::Variant(typed)) || typed == " ") {
        app::Box("You didn't enter a Record Number.", app::vbOKOnly | app::vbInformation);
        FocusNumberBox();
        finish();
        return;
    }
    for (char c : typed) {
        if (c < '0' || c > '9') {
            app::Box("You can only enter numbers here.", app::vbOKOnly | app::vbInformation);
            FocusNumberBox();
            Skip([] { ArmTimer5(); });
            return;
        }
    }
    bool cleaned = true;
    step(6, [&] { cleaned = records::CleanTitle(); });
    if (!cleaned) {
        Skip([] { ArmTimer5(); });
        return;
    }
    if (gfTitleChanged || records::gfNewRecord) {
        step(7, [] {
            DeDuplicateTitle();
            SyncTVtitle();
        });
        records::gfNewRecord = false;
        gfTitleChanged = false;
    }
    gfDBNav = true;
    // A number beyond the record numbers' range names no record.
    std::string digits = typed;
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    const bool inRange = digits.size() < 10 || (digits.size() == 10 && digits <= "2147483647");
    std::int32_t former = 0;
    step(8, [&] { former = CurrentDocNum(); });
    bool found = false;
    if (inRange) step(8, [&] { found = FindDocNum(static_cast<std::int32_t>(std::stoll(digits))); });
    if (!found) {
        step(9, [&] {
            if (former) FindDocNum(former);
        });
        app::Box("Record Number " + typed + " was not found.\rIt may have been deleted.",
                 app::vbOKOnly | app::vbInformation);
        FocusNumberBox();
    } else {
        step(9, [] { records::ShowHeaderAndKeys(); });
        step(9, [] { records::CheckWebRecord(); });
        step(9, [] { ShowViews(true); });
        step(9, [] {
            if (Links().SyncTVGoto) Links().SyncTVGoto();
            else SyncTV();
        });
        // The record's window took the focus to show the record; the
        // dialog stays open for the next number, typed at once.
        FocusNumberBox();
    }
    finish();
}

}  // namespace

// The number as the click found it, gone to in its turn: a click that comes
// while another record is still being shown (its page given its time) is
// made once that one is over, never in the middle of it: its last steps
// would otherwise run on this record, and what the user writes into this
// one as soon as it shows would be kept as the other's.
void frmGotoForm::cmdGotoRec_Click() {
    const std::string typed = txtGotoRec.Text();
    SwitchInTurn([typed] { GoToTyped(typed); });
}

void mnuEditGoto_Click() {
    if (CaptureBusy()) return;
    Skip([] { records::EnableFields(); });
    Form1Form* f = F();
    Skip([f] { frmGoto->Show(ui::vbModeless, f); });
    FocusNumberBox();
}

}  // namespace mainwin
