/*
 * Lets other windows act on the main window without knowing whether it is there: the helpers that
 * touch Form1 ask F1() for it and do nothing, or take a default, when that is null. Single control
 * calls run inside Step, so one that fails does not stop the next. The record date comes from the
 * shared recordset records::Rst().
 */
#include "dialogs/main_window.h"
#include "dialogs/steps.h"

#include "app/boxes.h"
#include "app/program_state.h"
#include "db/recstore.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/tooltips.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace dialogs {

namespace {

mainwin::Form1Form* F1() { return mainwin::Form1.IfLoaded(); }


}  // namespace

void CentreOnMainWindow(ui::Form& f) {
    // Half the difference in size is added to the main window's corner: Left 3000, Width 9000 and
    // a form 5000 wide give 3000 + 2000 = 5000. A form larger than the main window overhangs it
    // equally on both sides.
    const ui::Form* main = F1();
    if (main && main->Visible())
        f.Move(main->Left() + (main->Width() - f.Width()) / 2, main->Top() + (main->Height() - f.Height()) / 2);
    else
        f.Move((ui::Screen().Width() - f.Width()) / 2, (ui::Screen().Height() - f.Height()) / 2);
}

void ApplyToolTips(bool on) {
    if (mainwin::Form1Form* f = F1()) mainwin::ApplyToolTips(*f, on);
}

void ShowRecordDate() {
    mainwin::Form1Form* f = F1();
    if (!f) return;
    // Stays empty without a current record, without a date or after an error, so the box does not
    // keep an earlier record's date.
    std::string shown;
    try {
        dao::RecordsetPtr& rs = records::Rst();
        if (rs && !rs->BOF() && !rs->EOF_()) {
            const vb::Variant d = rs->Value("File Date");
            if (d.IsDate()) shown = records::FormatShowDateValue(vb::CDate(d));
            else if (vb::HasValue(d)) shown = records::FormatShowDate(vb::CStr(d));
        }
    } catch (...) {
        app::PassOver();
        shown.clear();
    }
    Step([&] { f->txtDate.Text(shown); });
}

void SetPaneColour(std::int32_t colour) {
    mainwin::Form1Form* f = F1();
    if (!f) return;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&f->picHeader, &f->Picture2, &f->Shape3, &f->Picture1,
                                                              &f->txtRecCount, &f->rtbDropPad, &f->picNav,
                                                              &f->picSearchBar})
        Step([&] { c->BackColor(colour); });
}

void SetWorkspaceColour(std::int32_t colour) {
    if (mainwin::Form1Form* f = F1()) Step([&] { f->BackColor(colour); });
}

void LoadHeaderPicture(const std::string& path) {
    mainwin::Form1Form* f = F1();
    if (!f) return;
    // Not wrapped in Step: the caller is to see a failed load.
    f->Image1.Picture(ui::LoadPicture(path));
}

void ShowHeaderPicture(bool visible) {
    mainwin::Form1Form* f = F1();
    if (!f) return;
    Step([&] { f->Image1.Visible(visible); });
    if (visible) Step([&] { f->Image1.Refresh(); });
}

bool HeaderShown() {
    mainwin::Form1Form* f = F1();
    return f && f->txtRecNum.Visible();
}

void FocusStatusPicture() {
    if (mainwin::Form1Form* f = F1()) Step([&] { f->Picture1.SetFocus(); });
}

void ArmFocusReturn(const std::string& lastFocus) {
    Step([&] {
        // Set before the timer form is looked for, so the request stands even while Form1a is not
        // loaded.
        gbFocusReturnPending = true;
        if (mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded()) {
            a->Timer39.Interval(1500);
            a->Timer39.Enabled(true);
        }
    });
    // An empty name keeps the focus name already stored.
    if (!lastFocus.empty()) gsLastFocus = lastFocus;
}

void EnableToolbarButton(int index, bool on) {
    if (mainwin::Form1Form* f = F1()) Step([&] { f->Toolbar1.Buttons(vb::Variant(index)).Enabled(on); });
}

bool ClipboardHasText() {
    try {
        return ui::Clipboard().GetFormat(ui::vbCFText) || ui::Clipboard().GetFormat(ui::vbCFRTF);
    } catch (...) {
        app::PassOver();
        return false;
    }
}

}  // namespace dialogs
