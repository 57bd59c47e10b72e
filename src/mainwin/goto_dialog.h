// The Go-to dialog: a record made current by the number the user types. It
// stays open after a move, for the next number.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace mainwin {

class frmGotoForm : public ui::Form {
public:
    frmGotoForm();
    ui::PictureBox picBanner;
    ui::Label Label1;
    ui::TextBox txtGotoRec;
    ui::CommandButton cmdGotoRec, cmdCancel;

    void Form_Load() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload(int& Cancel) override;
    void cmdGotoRec_Click();
    void cmdCancel_Click();
};

extern ui::FormRef<frmGotoForm> frmGoto;

}  // namespace mainwin
