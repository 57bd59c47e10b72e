/*
 * Lets the user type one date and stores it where the shared gsDateTarget points: the current
 * record, or one of the two search date settings. Loading restores the window's place, activation
 * fills the box with a starting date, and OK or Enter runs AddDate. AddDate checks the text,
 * writes the value, updates the open window that shows it and then unloads the dialog.
 * gsDateTarget has to be set before AddDate runs, since it is read there and not when the dialog
 * opens.
 */
#include "mainwin/date_dialog.h"

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/flowlog.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/text.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/search_dialog.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

namespace mainwin {

ui::FormRef<frmDateChangeForm> frmDateChange;


frmDateChangeForm::frmDateChangeForm()
    : ui::Form("frmDateChange"),
      Shape1(this, "Shape1"),
      Label1(this, "Label1"),
      txtDateChange(this, "txtDateChange"),
      cmdOK(this, "cmdOK", nullptr, "&OK"),
      cmdCancel(this, "cmdCancel", nullptr, "&Cancel") {
    Caption("eNotra Date Change");
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    Move(0, 0, 3465, 2370);
    SizeInside(*this, 3495, 2295);  // the framed words and the buttons below them
    Shape1.Move(120, 120, 3255, 855);
    Shape1.ShapeStyle(0);
    Shape1.FillStyle(0);
    Shape1.FillColor(ui::RGB(164, 200, 240));
    Label1.Move(360, 240, 2895, 615);
    Label1.BackStyle(0);
    Label1.Caption("Add a new date in mm/dd/yyyy format or dd/mm/yyyy  format  depending  on your setting in "
                   "Preferences > Defaults");
    txtDateChange.Move(600, 1200, 2295, 315);
    txtDateChange.Alignment(ui::vbCenter);
    cmdOK.Move(600, 1800, 975, 375);
    cmdCancel.Move(1920, 1800, 975, 375);
    cmdOK.Click = [this] { AddDate(); };
    cmdCancel.Click = [this] { Skip([this] { Unload(); }); };
    txtDateChange.KeyUp = [this](int& key, int) {
        if (key == 27) Skip([this] { Unload(); });
        else if (key == 13) AddDate();
    };
}

void frmDateChangeForm::Form_Load() {
    Skip([this] { RestoreFormGeometry(*this); });
    // Lets the form see keys before the focused control does, so Form_KeyPress can close on Esc
    // while a button has the focus.
    KeyPreview(true);
}

void frmDateChangeForm::Form_Activate() {
    // While the search dialog is loaded the box is not filled from the record.
    if (IsFormLoaded("frmSearch")) return;
    Skip([this] {
        // The current time is the fallback. The inner try keeps it when the record or its field
        // cannot be read; without it the outer Skip would leave the box unfilled.
        vb::DateTime d = vb::Now();
        try {
            const vb::Variant v = Rst().Fields("File Date").Value();
            if (vb::HasValue(v)) d = vb::CDate(v);
        } catch (...) {
            app::PassOver();
        }
        txtDateChange.Text(records::FormatLongDateValue(d));
        // Selects the whole text, so that typing replaces the suggested date.
        txtDateChange.SelStart(0);
        txtDateChange.SelLength(static_cast<int>(vb::Len(txtDateChange.Text())));
    });
}

void frmDateChangeForm::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 27) Skip([this] { Unload(); });
}

void frmDateChangeForm::Form_Unload(int&) { Skip([this] { SaveFormGeometry(*this); }); }

void frmDateChangeForm::AddDate() {
    const std::string t = txtDateChange.Text();
    auto focus = [this] { Skip([this] { txtDateChange.SetFocus(); }); };
    if (t.empty()) {
        app::Box("You didn't enter a date.", app::vbOKOnly | app::vbInformation, kTitle);
        focus();
        return;
    }
    // Read in the one order the program shows dates in, never turned round
    // by a guess.
    const auto value = records::ReadShownDate(t);
    // Text that is no date in either reading, such as "abc", is refused here and cleared. With
    // month first, "25/12/2020" is still a date to IsDate, so it goes on to the next check, which
    // leaves the text in the box for correction.
    if (!value && !vb::IsDate(vb::Variant(t))) {
        app::Box("You didn't enter a valid date.", app::vbOKOnly | app::vbInformation, kTitle);
        txtDateChange.Text("");
        focus();
        return;
    }
    if (!value) {
        // A date only with day and month the other way round: the user is
        // told the order rather than given another day.
        app::Box(std::string("You did not enter a  valid date.") + kCr + kCr + "Your  date  format  should  be" + kCr +
                     "dd/mm/yyyy  or  mm/dd/yyyy" + kCr + "according to your preferences.  ",
                 app::vbOKOnly | app::vbInformation, "                 Invalid Date");
        return;
    }
    // Points at the recordset while an edit may be open and is null otherwise. It is set before
    // Edit and cleared after Update, so the handler below knows whether there is an edit to
    // cancel.
    dao::Recordset* editing = nullptr;
    try {
        const std::string shown = records::FormatLongDateValue(*value);
        if (gsDateTarget == "Main") {
            Form1Form* f = Form1.IfLoaded();
            dao::Recordset& r = Rst();
            editing = &r;
            r.Edit();
            r.Fields("File Date").SetValue(vb::Variant(*value));
            r.Update();
            editing = nullptr;
            const std::string header = records::FormatShowDateValue(*value);
            if (f) f->txtDate.Text(header);
            editing = &r;
            // A second, separate edit: if it fails, the new File Date from the first one is
            // already stored. FileName holds up to 245 characters of the source text, a NUL
            // character and the shown date, so "abc" is stored as "abc", NUL, date.
            r.Edit();
            const std::string notes = f ? vb::Left(f->txtSource.Text(), 245) : std::string();
            r.Fields("FileName").SetValue(vb::Variant(notes + std::string(1, '\0') + header));
            r.Update();
            editing = nullptr;
        } else if (gsDateTarget == "From" || gsDateTarget == "GridFrom" || gsDateTarget == "To" ||
                   gsDateTarget == "GridTo") {
            // The grid targets share the settings of the plain ones: "From" and "GridFrom" both
            // write date1, "To" and "GridTo" both write date2. They differ in the text box updated
            // below. StorePref makes its own edit, so editing stays null on this path.
            const bool from = gsDateTarget == "From" || gsDateTarget == "GridFrom";
            StorePref(from ? "date1" : "date2", vb::Variant(*value));
            if (frmSearchForm* s = frmSearch.IfLoaded()) {
                ui::TextBox& box = gsDateTarget == "From"     ? s->txtDate1
                                   : gsDateTarget == "To"     ? s->txtDate2
                                   : gsDateTarget == "GridFrom" ? s->txtGDate1
                                                                : s->txtGDate2;
                box.Text(shown);
            }
        }
        // Reached for an unknown gsDateTarget too, in which case the dialog closes with nothing
        // stored.
        Skip([this] { Unload(); });
    } catch (const vb::Error& e) {
        // An edit the failure left open is dropped, so the next edit of the
        // row can start.
        if (editing) Skip([editing] { editing->CancelUpdate(); });
        app::Box(std::string("You may not have entered  ") + kCr + "a valid date.", app::vbOKOnly | app::vbInformation,
                 kTitle);
        if (giDebug > 0) {
            Log("AddDate", "", "date1: " + t + " " + std::to_string(e.Number()));
            app::Box(e.Description() + kCr + "Line 0" + kCr + "Date1: " + t, app::vbOKOnly, "AddDate");
        }
    }
}

}  // namespace mainwin
