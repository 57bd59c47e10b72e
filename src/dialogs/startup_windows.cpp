/*
 * Fills the start routine's table with lambdas that show the windows modeless, so startup goes on
 * while they are open. FindForm looks the owner up at each call, not at registration.
 */
#include "dialogs/startup_windows.h"

#include "app/startup.h"
#include "dialogs/frm_message.h"
#include "dialogs/frm_splash.h"
#include "dialogs/frm_tip.h"
#include "platform/ui/form.h"

namespace dialogs {

void RegisterStartupWindows() {
    auto& r = app::Startup();
    r.ShowSplash = [] { frmSplash->Show(ui::vbModeless); };
    r.ShowMessage = [](const std::string& text, bool bold) {
        ui::Form* owner = ui::FindForm("Form1");
        frmMessage->Show(ui::vbModeless, owner);
        frmMessage->Label1.FontBold(bold);
        frmMessage->Label1.Caption(text);
        frmMessage->Refresh();
    };
    r.ShowTip = [] { frmTip->Show(ui::vbModeless, ui::FindForm("Form1")); };
}

}  // namespace dialogs
