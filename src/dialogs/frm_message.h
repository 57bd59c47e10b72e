// The information window: a short notice that a routine shows while it goes
// on working and closes when its work is done. It asks nothing and has no
// buttons; Esc closes it.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

class frmMessageForm : public ui::Form {
public:
    frmMessageForm();
    ui::Image Image1;
    ui::Label Label1;

    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
};

extern ui::FormRef<frmMessageForm> frmMessage;
