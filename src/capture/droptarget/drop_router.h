// What is dropped on the drop target's pad becomes a capture: an address is
// confirmed and saved as a web page, text and rich text become a
// word-processor record, a file is taken by its extension, a picture goes to
// the record images; what cannot be taken is refused with advice.
#pragma once

#include <string>

namespace ui {
class DataObject;
}

namespace capture {

class form4Form;

// The drop event of the drop target's pad.
void RouteDrop(form4Form& form, ui::DataObject& data, int& effect);

// Steps the drop routes share: the main window brought to the front, and
// the common ending of a drop (source program and task forgotten).
void RaiseMainWindow();
void EndDrop();

// Whether a dropped text is a web address (no blank, no tag, a web
// scheme at its start).
bool IsDroppedAddress(const std::string& text);

}  // namespace capture
