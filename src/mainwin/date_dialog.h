// The date dialog: one date typed in the user's order (Preferences: month or
// day first), checked, and stored as the current record's date or as a
// search date, as gsDateTarget says.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace mainwin {

class frmDateChangeForm : public ui::Form {
public:
    frmDateChangeForm();
    ui::Shape Shape1;
    ui::Label Label1;
    ui::TextBox txtDateChange;
    ui::CommandButton cmdOK, cmdCancel;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload(int& Cancel) override;
    // Checks, converts and stores the date, then closes; after a refusal
    // the dialog stays open.
    void AddDate();
};

extern ui::FormRef<frmDateChangeForm> frmDateChange;

}  // namespace mainwin
