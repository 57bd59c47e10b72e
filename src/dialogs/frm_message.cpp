/*
 * Puts up a small notice window with an icon and a label, which remembers its geometry and hands
 * the focus back to the main window when it closes.
 */
#include "dialogs/frm_message.h"

#include "app/boxes.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "dialogs/main_window.h"
#include "platform/ui/picture.h"

ui::FormRef<frmMessageForm> frmMessage;

frmMessageForm::frmMessageForm() : ui::Form("frmMessage"), Image1(this, "Image1"), Label1(this, "Label1") {
    Caption("   eNotra Info");
    BorderStyle(ui::vbFixedToolWindow);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    BackColor(ui::RGB(245, 245, 237));
    Move(0, 0, 4785, 1500);
    Image1.Move(120, 120, 480, 480);
    Image1.Stretch(true);
    Label1.Move(840, 120, 3735, 1335);
}

void frmMessageForm::Form_Load() {
    dialogs::CentreOnMainWindow(*this);
    try {
        Image1.Picture(ui::LoadPicture(gsAppPath + "/dizevoz2a.ico"));
    } catch (...) {
        app::PassOver();
    }
    // Runs after the centring, so that a restored position replaces the centred one and not the
    // reverse.
    try {
        RestoreFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
    // Lets the form itself see Esc in Form_KeyDown, whichever control has the focus.
    KeyPreview(true);
}

void frmMessageForm::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == 27) Unload();
}

void frmMessageForm::Form_Unload(int&) {
    try {
        SaveFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
    // The focus rests on the main window's status picture.
    dialogs::FocusStatusPicture();
}
