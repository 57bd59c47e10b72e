// An image of a page found by its file name, for the fetchers that could not
// have a picture from its reference alone.
#pragma once

#include <string>

#include "platform/web/dom.h"

namespace capture {

// The address (src) of the first image of the document whose file name is
// `find`, blanks standing for %20 as the page may write them; the name must
// match whole, in any ASCII case, so logo.gif never picks biglogo.gif. ""
// when no image has that name.
std::string FirstImageNamed(const web::DocumentPtr& doc, const std::string& find);

}  // namespace capture
