/*
 * Builds the start-up window in its constructor and fills in the build number and the pictures
 * when it loads. The frame and the logo cover the whole form, so its size is repeated in three
 * Move calls that must change together. A key press or a click on the frame unloads it.
 */
#include "dialogs/frm_splash.h"

#include "app/errlog.h"
#include "app/globals.h"
#include "platform/ui/picture.h"
#include "platform/ui/screen.h"

ui::FormRef<frmSplashForm> frmSplash;

frmSplashForm::frmSplashForm()
    : ui::Form("frmSplash"),
      Frame1(this, "Frame1"),
      imgLogo(this, "imgLogo", &Frame1),
      lblProductShadow(this, "lblProductShadow", &Frame1),
      lblProduct(this, "lblProduct", &Frame1),
      lblVersion(this, "lblVersion", &Frame1),
      Label4(this, "Label4", &Frame1),
      Image1(this, "Image1", &Frame1),
      lblLoading(this, "lblLoading", &Frame1) {
    Caption(" ");
    BorderStyle(ui::vbBSNone);
    ShowInTaskbar(false);
    BackColor(ui::RGB(255, 255, 255));
    KeyPreview(true);
    // Half of the space left over goes on each side: a screen 15000 wide puts the left edge at
    // (15000 - 7095) / 2 = 3952.5.
    Move((ui::Screen().Width() - 7095) / 2, (ui::Screen().Height() - 4530) / 2, 7095, 4530);
    Frame1.Move(0, 0, 7095, 4530);
    imgLogo.Move(0, 0, 7095, 4530);
    imgLogo.Stretch(true);
    ui::FontInfo name{"Verdana", 21.75f, true, true};
    lblProductShadow.Font(name);
    lblProductShadow.Caption("eNotra Scrivlet");
    lblProductShadow.Move(600, 900, 5400, 600);
    lblProduct.Font(name);
    lblProduct.ForeColor(ui::RGB(255, 255, 255));
    lblProduct.Caption("eNotra Scrivlet\xC2\xAE");
    // The white caption lies 15 left of and 25 above its twin, which shows as the shadow.
    lblProduct.Move(585, 875, 5400, 600);
    ui::FontInfo version{"Verdana", 12.0f};
    lblVersion.Font(version);
    lblVersion.Caption(app::ShownVersion());
    lblVersion.Move(600, 1700, 2200, 360);
    Label4.Font(version);
    Label4.Move(2900, 1700, 2200, 360);
    Image1.Move(6240, 240, 480, 480);
    lblLoading.Font({"Verdana", 9.75f});
    lblLoading.ForeColor(ui::RGB(0, 0, 128));
    lblLoading.Move(600, 3600, 5800, 360);
    Frame1.Click = [this] { Frame1_Click(); };
}

void frmSplashForm::Form_Load() {
    Label4.Caption("Build " + std::to_string(app::ProgramBuild()));
    // Each picture is optional and has its own try, so a failed load leaves the other picture and
    // the start-up untouched.
    try {
        // The About box's background is the splash's too.
        imgLogo.Picture(ui::LoadPicture(gsAppPath + "/about.jpg"));
    } catch (const vb::Error&) {
    }
    try {
        Image1.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico"));
    } catch (const vb::Error&) {
    }
}

void frmSplashForm::Form_KeyPress(int&) { Unload(); }

void frmSplashForm::Frame1_Click() { Unload(); }
