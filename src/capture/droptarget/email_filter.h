// The e-mail text filter dialog: the two markers that cut a captured text
// down to the message (all before the start marker goes, and the end marker
// with all after it), and when the cut is made: once, on the record shown,
// or during every Save All Text capture.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace capture {

class frmEmailFilterForm : public ui::Form {
public:
    frmEmailFilterForm();

    ui::Shape Shape1;
    ui::Label Label1, Label2, Label3, Label4;
    ui::TextBox txtFilterBefore, txtFilterAfter;
    ui::PictureBox Picture1;
    ui::Shape Shape2;
    ui::Label Label5;
    ui::OptionButton optThisDoc, optFromNowOn;
    ui::CommandButton cmdOK, cmdCancel;

    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
    void optFromNowOn_Click();
    void optThisDoc_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
};

extern ui::FormRef<frmEmailFilterForm> frmEmailFilter;

// Tools > E-mail Text Filter: the dialog, modal, owned by the main window.
void ShowEmailFilter();

// How the dialog last closed by a button: Cancel (True) or OK. It lasts
// for the run, so Escape closes the way the last button did; a new run
// starts with OK.
extern bool gbEmailFilterCancelled;

}  // namespace capture
