// The word processor's commands of the main window: its Edit and Format
// items, the plain-text commands, highlighting and the text finder.
#pragma once

#include <cstdint>
#include <string>

namespace mainwin {

class Form1Form;

// The main window's items join their commands.
void AttachWordProcessorMenus(Form1Form& f);
// The hooks of the finder, the highlight and the font sizes are filled.
void RegisterWordProcessor();
// The position (1 .. 17) of a size of the toolbar's font-size menu by its
// key ("pt8" .. "pt72"); 0 for another key.
int FontSizePosition(const std::string& key);

// The caret last remembered for a header box or the address box (-1: none).
extern std::int32_t giSelStart;
// Set when the page keys edited a field: the field taking the focus next
// puts its caret at giSelStart instead of selecting its text.
extern bool gfRestoreCaret;

}  // namespace mainwin
