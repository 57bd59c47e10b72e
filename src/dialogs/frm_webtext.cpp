/*
 * Sets up a fixed-size window without minimize or maximize buttons, almost filled by a single rich
 * text box.
 */
#include "dialogs/frm_webtext.h"

#include "platform/ui/control.h"

ui::FormRef<frmWebTextForm> frmWebText;

frmWebTextForm::frmWebTextForm() : ui::Form("frmWebText"), RichTextBox1(this, "RichTextBox1") {
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    BackColor(ui::RGB(202, 197, 185));
    Move(0, 0, 10515, 6405);
    RichTextBox1.Move(120, 120, 10215, 6135);
}
