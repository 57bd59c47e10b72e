// The favourites tree's events: a click opens a record node's record, an
// Alt-press drags a node onto another, the popup opens on a right press,
// keys and the auto-scroll timer serve the drag, and the pane's buttons and
// the popup's hint items.
#pragma once

namespace ui {
class Control;
class Node;
}  // namespace ui

namespace favorites {

// ---- Opening records (click) ----
void TreeView1_NodeClick(ui::Node* node);
void TreeView1_DblClick();

// ---- Mouse and drag ----
void TreeView1_MouseDown(int Button, int Shift, float X, float Y);
void TreeView1_MouseMove(int Button, int Shift, float X, float Y);
void TreeView1_DragOver(ui::Control* Source, float X, float Y, int State);
void TreeView1_DragDrop(ui::Control* Source, float X, float Y);
void TreeView1_MouseUp(int Button, int Shift, float X, float Y);

// ---- Keys, timer and the other tree events ----
void TreeView1_KeyDown(int& KeyCode, int Shift);
void TreeView1_KeyPress(int& KeyAscii);
void TreeView1_KeyUp(int& KeyCode, int Shift);
void TreeView1_Collapse();
void TreeView1_GotFocus();
void Timer42_Timer();

// ---- The popup's hints and the pane's buttons ----
void mnuTVShift_Click();
void mnuTVAlt_Click();
void mnuTVCancel_Click();
void cmdAddTV_MouseMove();
void cmdDelTV_MouseMove();
void cmdNewTV_MouseMove();

}  // namespace favorites
