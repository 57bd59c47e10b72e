// The record images and the file explorer join the program: the image
// viewer, the image button and the Explorer button of the main window, the
// image refresh after every record move, and the attaching of dropped
// pictures.
#pragma once

namespace images {

void Register();

}  // namespace images
