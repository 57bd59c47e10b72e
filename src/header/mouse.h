// The mouse on the record header's boxes: the caret position kept for the
// hand-over to a page, the toolbar's edit buttons after a release, the
// tooltips (when the preferences show tooltips), the Source box as a link,
// and the read-only Record box saving the child's pending text.
#pragma once

#include <functional>
#include <string>

namespace ui {
class Form;
}

namespace header {

// The address the Source box's text opens, or "" when it opens nothing: the
// web address the program opens, as app::WebAddressToOpen reads it.
std::string SourceLinkAddress(const std::string& text);

void AttachMouse(ui::Form& form);

}  // namespace header
