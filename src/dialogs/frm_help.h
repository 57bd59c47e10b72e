// The help window: the program folder's help pages in a browser of their
// own. It is what the help class shows its topics in, registered as the
// program's help viewer.
#pragma once

#include <string>

#include "platform/ui/form.h"
#include "platform/web/web_browser.h"

class frmHelpForm : public ui::Form {
public:
    frmHelpForm();
    web::WebBrowser WebBrowser1;

    // Shows `topic` of the help folder (the contents page for "").
    void ShowTopic(const std::string& folder, const std::string& topic);

    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
};

extern ui::FormRef<frmHelpForm> frmHelp;

namespace dialogs {

// The page the help opens on.
inline constexpr const char* kHelpContents = "Contents.htm";

// Makes the help window the program's help viewer.
void RegisterHelpViewer();

}  // namespace dialogs
