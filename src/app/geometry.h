// A window's size and position kept in the per-user settings store (section
// = the window's name, keys "Height", "Width", "Top", "Left" in twips), and
// the skip list "forms.txt" that makes a listed window open once at its
// designed size and position.
#pragma once

namespace ui {
class Form;
}

void SaveFormGeometry(ui::Form& form);
// A window the user cannot resize keeps at least its designed size: a size
// stored by an earlier layout of it would cut off what it holds now.
void RestoreFormGeometry(ui::Form& form);
// Sizes the form so that its inside, where its controls are laid out, is
// `width` by `height` twips, whatever its border and caption take.
void SizeInside(ui::Form& form, float width, float height);
