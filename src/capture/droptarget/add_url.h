// Add URL Manually: when a capture from another browser cannot read that
// browser's page address, the user pastes it here. The address goes back in
// gUrl and gUrlCheck; gbAddUrlClosed tells the opener the dialog is gone.
#pragma once

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"

namespace capture {

class frmAddUrlForm : public ui::Form {
public:
    frmAddUrlForm();

    ui::Label Label1, Label2;
    ui::TextBox txtUrl1;
    ui::CommandButton cmdPasteUrl, cmdOK;

    void Form_Load() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
    void cmdPasteUrl_Click();
    void cmdOK_Click();
    void txtUrl1_MouseMove();

private:
    // The box holds a web or ftp address: it becomes gUrl. Otherwise the
    // user is told why not.
    bool TakeAddress();
};

extern ui::FormRef<frmAddUrlForm> frmAddUrl;

// Shows the dialog modal; on return gUrl holds the address when the user
// gave one (it begins with "http" or "ftp:").
void ShowAddUrl();

}  // namespace capture
