// The word processor's mouse and drag handlers: a double click adds the
// word under the pointer to the record's keywords, the right button opens
// the word processor's popup, a mouse-up keeps the selection and stores a
// changed text, and a drag out of it offers the selection as a copy.
#pragma once

namespace child {
class frmChildForm;
}
namespace ui {
class DataObject;
}

namespace wordproc {

void Text1_DblClick(child::frmChildForm& c);
void Text1_MouseDown(child::frmChildForm& c, int Button);
void Text1_MouseMove();
void Text1_MouseUp(child::frmChildForm& c);
void Text1_OLEStartDrag(child::frmChildForm& c, ui::DataObject& data, int& AllowedEffects);
void Text1_OLECompleteDrag();
void Text1_OLEDragOver(child::frmChildForm& c, int State);

// Joins the handlers to a child's text box.
void AttachMouse(child::frmChildForm& c);

}  // namespace wordproc
