/*
 * Runs a small modal window that takes a page address by hand and leaves it in the globals gUrl
 * and gUrlCheck. Both the paste button and OK pass the box's text through one check, which stores
 * an accepted address at once. A successful paste makes OK the default button, and only an
 * accepted address lets OK close the window. Closing by any route raises gbAddUrlClosed.
 */
#include "capture/droptarget/add_url.h"

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/url_forms.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"

namespace capture {

ui::FormRef<frmAddUrlForm> frmAddUrl;

namespace {

bool IsAddress(const std::string& s) {
    const std::string head = vb::LCase(vb::Left(s, 4));
    return head == "http" || head == "ftp:";
}

}  // namespace

frmAddUrlForm::frmAddUrlForm()
    : ui::Form("frmAddUrl"),
      Label1(this, "Label1"),
      Label2(this, "Label2"),
      txtUrl1(this, "txtUrl1"),
      cmdPasteUrl(this, "cmdPasteUrl"),
      cmdOK(this, "cmdOK") {
    Caption("      Add URL Manually");
    BorderStyle(ui::vbFixedToolWindow);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(3);
    Move(0, 0, 3975, 1740);
    Label1.Caption(
        "Copy the URL from your browser by  right-clicking the Address Bar and selecting \"Copy.\" Then click the "
        "Paste URL button and click OK.");
    Label1.Move(120, 60, 3735, 615);
    Label2.Caption("URL");
    Label2.Move(120, 780, 375, 255);
    txtUrl1.Move(480, 750, 3375, 285);
    txtUrl1.BackColor(0xFFFFFF);
    // Colours are in blue-green-red order, so this is blue, not red.
    txtUrl1.ForeColor(0xFF0000);
    cmdPasteUrl.Caption("&Paste URL");
    cmdPasteUrl.Move(960, 1140, 1095, 330);
    cmdOK.Caption("&OK");
    cmdOK.Move(2280, 1140, 1095, 330);
    cmdPasteUrl.Click = [this] { cmdPasteUrl_Click(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    txtUrl1.MouseMove = [this](int, int, float, float) { txtUrl1_MouseMove(); };
}

void frmAddUrlForm::Form_Load() {
    mainwin::Skip([this] { RestoreFormGeometry(*this); });
    // The form must see keys before the focused control does, or Escape typed in the box would not
    // reach Form_KeyDown.
    KeyPreview(true);
    cmdPasteUrl.Default(true);
}

void frmAddUrlForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == 27) mainwin::Skip([this] { Unload(); });
}

void frmAddUrlForm::Form_Unload(int&) {
    // An error in saving the position is passed over, so the closed flag below is still set.
    mainwin::Skip([this] { SaveFormGeometry(*this); });
    gbAddUrlClosed = true;
}

// Refused text leaves gUrl and gUrlCheck as they were.
bool frmAddUrlForm::TakeAddress() {
    const std::string text = txtUrl1.Text();
    if (IsAddress(text)) {
        gUrl = StripUrlFragment(text);
        gUrlCheck = gUrl;
        return true;
    }
    // Trimming only picks the message: blanks count as nothing pasted.
    if (vb::Trim(text).empty())
        app::Box(app::Lines({"The URL wasn't copied from ", "your browser's Address Bar. ", "", "Please try again. "}),
                 app::vbInformation);
    else
        app::Box(app::Lines({"The text you pasted doesn't ", "appear to be a URL.         ", "",
                             "Please be sure that you right-  ", "clicked the Address Bar. "}),
                 app::vbInformation);
    return false;
}

void frmAddUrlForm::cmdPasteUrl_Click() {
    try {
        txtUrl1.Text(ui::Clipboard().GetText(ui::vbCFText));
        ui::DoEvents();
        if (TakeAddress()) cmdOK.Default(true);
    } catch (const vb::Error& e) {
        if (giDebug != 0) app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbOKOnly, "cmdPasteUrl");
    }
}

void frmAddUrlForm::cmdOK_Click() {
    bool taken = false;
    // Checked again because the box can be edited after the paste; an error leaves `taken` false
    // and the window open.
    mainwin::Skip([&] { taken = TakeAddress(); });
    if (taken) mainwin::Skip([this] { Unload(); });
    else cmdPasteUrl.Default(true);
}

void frmAddUrlForm::txtUrl1_MouseMove() {
    mainwin::Skip([this] { txtUrl1.ToolTipText(txtUrl1.Text()); });
}

void ShowAddUrl() {
    // Cleared before the modal Show, which returns only after Form_Unload has set it.
    gbAddUrlClosed = false;
    frmAddUrl->Show(ui::vbModal);
}

}  // namespace capture
