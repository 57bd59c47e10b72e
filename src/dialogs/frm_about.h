// The About box: the product's name, version and build, a small animation
// of the program's icon with a sound, a link that writes an e-mail to the
// maker, and the System Information button.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

class frmAbout1Form : public ui::Form {
public:
    frmAbout1Form();
    ui::Image Image1;
    ui::Label lblProductShadow, lblProduct, lblRegistered;
    ui::Label Label11, Label6;
    ui::Image Image2;
    ui::Shape shpBoxGrey, shpBoxWhite;
    ui::Label lblQuestions, lblInfoEmail;
    ui::CommandButton cmdOK, cmdSysInfo, cmdSound;
    ui::Timer Timer1;

    void Form_Load() override;
    void Form_KeyPress(int& KeyAscii) override;

    // Starts the system's information tool (here: says it is not there).
    void StartSysInfo();
    // One text value of the registry; false with an empty text when missing.
    bool GetKeyValue(std::uint32_t KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                     std::string& KeyVal);

    bool NoSound() const { return mfNoSound; }
    int AnimTick() const { return miAnimTick; }

private:
    void Timer1_Timer();
    void cmdSound_Click();
    void lblInfoEmail_MouseUp();
    bool mfNoSound = false;
    std::int16_t miAnimTick = 0;
};

extern ui::FormRef<frmAbout1Form> frmAbout1;

namespace dialogs {

// The maker's information address the About box names ("Options",
// "Information Address" in the settings store).
std::string InformationAddress();
// The mail link for a plain address ("mailto:" and the address
// percent-encoded); empty for anything but a plain address.
std::string MailLink(const std::string& address);

}  // namespace dialogs
