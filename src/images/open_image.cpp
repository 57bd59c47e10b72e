/*
 * Turns the mode in giExploreMode into a filter and an owner window for ShowOpenImage. The
 * settings go by reference, so initdir_ comes back as the folder the dialog was given, which
 * LastInitDir then reports.
 */
#include "images/open_image.h"

#include "images/image_state.h"
#include "images/open_dialog.h"

namespace images {

void OpenImageControl::Title(const std::string&) {
    title_ = giExploreMode == 1 ? " eNotra Explorer " : "             Add an Image to Your Indexed Images Collection";
}

std::string OpenImageControl::OpenImage() {
    std::string filter;
    long owner = 0;
    if (giExploreMode == 2) {
        filter = "Image files |*.bmp;*.gif;*.jpg;*.dib;*.png;*.ico";
    } else if (giExploreMode == 1) {
        filter = "All Files (*)|*";
        owner = parentForm_;
    } else {
        return "";
    }
    // Read-only box ticked and hidden.
    return ShowOpenImage(owner, filter, 5, initdir_, title_, true);
}

// filter_ is overwritten too, so a second call starts from what the dialog last used.
std::string OpenImageControl::OpenFile() { return ShowOpenImage(parentForm_, filter_, flags_, initdir_, title_, false); }

}  // namespace images
