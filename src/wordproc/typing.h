// The word processor's typing handlers: they decide when a child's text
// counts as an edit of its record (typed into the current record child,
// dropped into another child's text), keep the Save, Cut, Copy and Paste
// buttons in step, store the text when the box loses the focus or on
// Ctrl+Shift+S, keep each child's selection and fill the header's size box.
// Nothing is stored by typing alone.
#pragma once

#include <cstdint>

namespace child {
class frmChildForm;
}

namespace wordproc {

void Text1_Change(child::frmChildForm& c);
void Text1_KeyDown(child::frmChildForm& c, int& KeyCode, int Shift);
void Text1_KeyUp(child::frmChildForm& c, int& KeyCode, int Shift);
void Text1_GotFocus(child::frmChildForm& c);
void Text1_LostFocus(child::frmChildForm& c);

// The word-processor child whose text grew while another child was current
// (text dropped into it), and the child to give the focus back to; 0: none.
extern std::int16_t giDropTargetMDI;
extern std::int16_t giReturnMDI;

// Joins the handlers to a child's text box.
void Attach(child::frmChildForm& c);
// Has every child made from now on joined.
void Register();

}  // namespace wordproc
