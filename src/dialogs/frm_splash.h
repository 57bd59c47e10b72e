// The splash screen: stands in the middle of the screen while the program
// starts and names the step under way; a key or a click closes it.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

class frmSplashForm : public ui::Form {
public:
    frmSplashForm();
    ui::Frame Frame1;
    ui::Image imgLogo;
    ui::Label lblProductShadow;
    ui::Label lblProduct;
    ui::Label lblVersion;
    ui::Label Label4;
    ui::Image Image1;
    ui::Label lblLoading;

    void Form_Load() override;
    void Form_KeyPress(int& KeyAscii) override;

private:
    void Frame1_Click();
};

extern ui::FormRef<frmSplashForm> frmSplash;
