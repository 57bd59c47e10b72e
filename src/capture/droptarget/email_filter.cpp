/*
 * Builds and runs the dialog that takes the two text markers and the choice of when to cut.
 * Loading fills the controls from the stored preferences, and unloading writes the markers back,
 * so the buttons merely set gbEmailFilterCancelled and unload the form. That flag is what tells
 * the unload step whether to keep the markers, and it must be set before Unload is called. The
 * choice of when to cut takes another path: each click on an option stores it at once in Pref30,
 * which the unload step reads to decide whether to filter now.
 */
#include "capture/droptarget/email_filter.h"

#include "app/geometry.h"
#include "app/globals.h"
#include "capture/text/text_filter.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/vb/strings.h"

namespace capture {

ui::FormRef<frmEmailFilterForm> frmEmailFilter;
bool gbEmailFilterCancelled = false;

namespace {

void Step(const std::function<void()>& statement) { mainwin::Skip(statement); }

// A marker worth keeping: not empty and not a lone blank.
bool Usable(const std::string& s) { return !s.empty() && s != " "; }

const std::string kQuote = "\"";

}  // namespace

// Shape2, Label5 and the two option buttons have Picture1 as parent, so their positions count from
// its corner and the options form one group.
frmEmailFilterForm::frmEmailFilterForm()
    : ui::Form("frmEmailFilter"),
      Shape1(this, "Shape1"),
      Label1(this, "Label1"),
      Label2(this, "Label2"),
      Label3(this, "Label3"),
      Label4(this, "Label4"),
      txtFilterBefore(this, "txtFilterBefore"),
      txtFilterAfter(this, "txtFilterAfter"),
      Picture1(this, "Picture1"),
      Shape2(this, "Shape2", &Picture1),
      Label5(this, "Label5", &Picture1),
      optThisDoc(this, "optThisDoc", &Picture1, "With this document only"),
      optFromNowOn(this, "optFromNowOn", &Picture1,
                   "During all imports with " + kQuote + "Save All Text on  Web Page" + kQuote),
      cmdOK(this, "cmdOK"),
      cmdCancel(this, "cmdCancel") {
    Caption("eNotra E-mail Text Filter");
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(3);
    Move(0, 0, 4680, 6030);
    SizeInside(*this, 4680, 6030);  // the design's size is the window's inside
    Shape1.Move(120, 120, 4335, 1095);
    Shape1.BackStyle(1);
    Shape1.BackColor(0xFFF0E0);
    Label1.Caption(
        "Enter word(s) used to filter text from your e-mails or other documents.  Many  Web-based  e-mail services "
        "will add text,  such as ads,  BEFORE and AFTER the actual e-mail message.");
    // The label has a transparent background, so the coloured Shape1 behind it shows through.
    Label1.BackStyle(0);
    Label1.Move(240, 180, 4095, 975);
    Label2.Caption("This tool can be used to automate the import of e-mail and other documents saved with the option " +
                   kQuote + "Save All Text on Web Page" + kQuote);
    Label2.Move(120, 1320, 4335, 615);
    Label3.Caption("Remove all text BEFORE the following text. For e-mail, " + kQuote + "From:" + kQuote + " or " +
                   kQuote + "From :" + kQuote + " is recommended.");
    Label3.FontBold(true);
    Label3.Move(120, 2040, 4335, 615);
    txtFilterBefore.FontName("Arial");
    txtFilterBefore.FontSize(8.25);
    txtFilterBefore.Move(120, 2700, 4335, 315);
    Label4.Caption("Remove all text AFTER and including the following text.");
    Label4.FontBold(true);
    Label4.Move(120, 3180, 4335, 435);
    txtFilterAfter.FontName("Arial");
    txtFilterAfter.FontSize(8.25);
    txtFilterAfter.Move(120, 3660, 4335, 315);
    Picture1.BorderStyle(0);
    Picture1.Move(120, 4140, 4335, 1095);
    Shape2.BorderColor(0x808080);
    // The border starts at 120 and is 975 high, so it ends at 1095, the height of Picture1.
    // Label5, from 0 to 255, lies across its top edge like the title of a frame.
    Shape2.Move(0, 120, 4335, 975);
    Label5.Caption("When to perform this action");
    Label5.Move(120, 0, 2295, 255);
    optThisDoc.Move(240, 360, 3975, 255);
    optFromNowOn.Move(240, 720, 3975, 255);
    cmdOK.Caption("&OK");
    cmdOK.Move(1080, 5400, 1095, 375);
    cmdCancel.Caption("&Cancel");
    cmdCancel.Move(2400, 5400, 1095, 375);
    optFromNowOn.Click = [this] { optFromNowOn_Click(); };
    optThisDoc.Click = [this] { optThisDoc_Click(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmEmailFilterForm::Form_Load() {
    // Only OK takes the markers: Escape or closing the window leaves them
    // and the record as they were, on the first opening too.
    gbEmailFilterCancelled = true;
    Step([this] { RestoreFormGeometry(*this); });
    // With KeyPreview the form gets key presses before the focused control, so Escape reaches
    // Form_KeyDown while the user is typing in a text box.
    KeyPreview(true);
    Step([this] {
        const bool fromNowOn = mainwin::ReadsTrue(mainwin::PrefValue("Pref30"));
        // Shown without writing the setting back: the clicks write it.
        optFromNowOn.Click = nullptr;
        optThisDoc.Click = nullptr;
        optFromNowOn.Value(fromNowOn);
        optThisDoc.Value(!fromNowOn);
        optFromNowOn.Click = [this] { optFromNowOn_Click(); };
        optThisDoc.Click = [this] { optThisDoc_Click(); };
    });
    Step([this] {
        const vb::Variant v = mainwin::PrefValue("PrefText12");
        // A stored Null, empty text or lone blank leaves the box as it was built.
        if (vb::HasValue(v) && Usable(vb::CStr(v))) txtFilterBefore.Text(vb::CStr(v));
    });
    Step([this] {
        const vb::Variant v = mainwin::PrefValue("PrefText13");
        if (vb::HasValue(v) && Usable(vb::CStr(v))) txtFilterAfter.Text(vb::CStr(v));
    });
    Step([this] {
        if (gOS.find("XP") == std::string::npos) return;
        Label5.ForeColor(ui::vbHighlight);
        Shape2.ShapeStyle(ui::vbShapeRoundedRectangle);
        Shape2.BorderColor(ui::vbInactiveBorder);
    });
}

void frmEmailFilterForm::optFromNowOn_Click() {
    Step([this] { mainwin::StorePref("Pref30", vb::Variant(optFromNowOn.Value())); });
}

void frmEmailFilterForm::optThisDoc_Click() {
    // Pref30 is True for all imports, so this button stores the opposite of its own value: chosen,
    // it writes False, as the other button does when not chosen.
    Step([this] { mainwin::StorePref("Pref30", vb::Variant(!optThisDoc.Value())); });
}

void frmEmailFilterForm::cmdOK_Click() {
    // Form_Unload reads this flag, so it has to change before the unload; Form_Load set it to
    // True.
    gbEmailFilterCancelled = false;
    Step([this] { Unload(); });
}

void frmEmailFilterForm::cmdCancel_Click() {
    gbEmailFilterCancelled = true;
    Step([this] { Unload(); });
}

void frmEmailFilterForm::Form_KeyDown(int& KeyCode, int) {
    // Key code 27 is Escape. The flag still holds the True set by Form_Load, so the markers are
    // not stored.
    if (KeyCode == 27) Step([this] { Unload(); });
}

void frmEmailFilterForm::Form_Unload(int&) {
    // The window's place is saved however the dialog closes, hence before the test for a cancel.
    Step([this] { SaveFormGeometry(*this); });
    if (gbEmailFilterCancelled) return;
    // Emptying a box clears its stored marker, since an unusable text becomes Null. Two blanks
    // still count as a marker; one does not.
    auto marker = [](const std::string& s) { return Usable(s) ? vb::Variant(s) : vb::Variant::Null(); };
    Step([&] { mainwin::StorePref("PrefText12", marker(txtFilterBefore.Text())); });
    Step([&] { mainwin::StorePref("PrefText13", marker(txtFilterAfter.Text())); });
    Step([] {
        // The cut on the current document comes after both markers are stored, and only when
        // Pref30 reads False, the choice for this document.
        if (mainwin::ReadsFalse(mainwin::PrefValue("Pref30"))) ApplyEmailFilter();
    });
}

void ShowEmailFilter() {
    frmEmailFilter->Show(ui::vbModal, mainwin::Form1.IfLoaded());
}

}  // namespace capture
