// Pictures dropped on the drop targets: a file of the browser cache (a
// picture dragged from a web page) or a picture file from the disk,
// attached to a record by the record images.
#pragma once

#include <string>

namespace capture {

// Whether a dropped file lies in the browser cache (it was dragged out of a
// web page).
bool PathInCache(const std::string& path);

// Hands a dropped picture to the record images: a web picture (from the
// cache) or a picture from the disk.
void AttachDroppedImage(const std::string& path, bool web);

}  // namespace capture
