// The current record's images kept in step with the rest of the program:
// every record move reopens the record's image rows, sets the toolbar's
// image button and refills an open viewer; and one picture loaded, fitted
// into the viewer's frame and shown.
#pragma once

#include <cstdint>
#include <string>

namespace images {

// After a record move, once the header shows the record.
void UpdateImages();
// The image button for a record (the main window's load, the database open).
void SetImageButtonState(std::int32_t docNum);
// Refills the open viewer's list from the image rows and shows the first.
void PopCbo_ShowImage();
// Loads the picture at `path` into the viewer, fitted to its frame, and
// shows it. "error" when it was not shown and the user was told, "" else.
// A picture found in the Images folder instead of where `path` said puts
// that path into `path`.
std::string ImageLoad(std::string& path);

// The main window's image button (toolbar button 13): pressed or not.
void PressImageButton(bool pressed);
// The record buttons (toolbar buttons 1 to 6) on or off.
void EnableRecordButtons(bool on);
void EnableToolbarButton(int index, bool on);

// How a picture of natural size h x w (twips) is shown in a frame of
// H x W: its display size. A picture reaching the frame in either side is
// shrunk in 1 % steps until it fits (at least one step); a smaller one is
// shown at its natural size, or enlarged by its height when zoomed in.
struct FitSize {
    float height = 0, width = 0;
};
FitSize FitPicture(float h, float w, float H, float W, bool zoomedIn);

}  // namespace images
