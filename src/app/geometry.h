// A window's size and position kept in the per-user settings store (section
// = the window's name, keys "Height", "Width", "Top", "Left" in twips), and
// the skip list "forms.txt" that makes a listed window open once at its
// designed size and position.
#pragma once

namespace ui {
class Form;
}

void SaveFormGeometry(ui::Form& form);
void RestoreFormGeometry(ui::Form& form);
