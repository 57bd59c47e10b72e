// The main window's tool tips on or off: the favourites tree's item tips,
// the toolbar's button tips, and every control's tip (on: the tip kept in
// its Tag; off: empty, the Tag kept for switching back).
#pragma once

namespace mainwin {

class Form1Form;

void ApplyToolTips(Form1Form& f, bool on);

}  // namespace mainwin
