// The main window's own drop pad beside the address box: what is dropped
// on it from the program's browser or from another program becomes a
// capture, as on the drop target.
#pragma once

namespace ui {
class DataObject;
}

namespace capture {

void DropPadDragOver(ui::DataObject& data, int& effect, int state);
void DropPadDrop(ui::DataObject& data, int& effect);

}  // namespace capture
