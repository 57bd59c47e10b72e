// Drag and drop of the Title, Source and Notes boxes: each offers a copy of
// its selected text and takes dropped text at the drop point, as typed; the
// end of a drag from one of them stores a pending Source and Notes edit.
#pragma once

namespace ui {
class DataObject;
class Form;
}  // namespace ui

namespace header {

void txtTitle_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects);
void txtURL_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects);
void txtSource_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects);
void txtTitle_OLECompleteDrag();
void txtURL_OLECompleteDrag();
void txtSource_OLECompleteDrag();

void AttachDrag(ui::Form& form);

}  // namespace header
