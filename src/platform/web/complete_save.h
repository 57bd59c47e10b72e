// Writing a shown page whole, the way a browser's "Web page, complete" save
// lays it out: the page at its path, and in "<name>_files" beside it the
// documents of its frames and inline frames and the pictures, style sheets
// and scripts the documents use, every reference rewritten to the saved file.
#pragma once

#include <string>

#include "platform/web/dom.h"
#include "platform/web/fetcher.h"

namespace web {

// Writes the page `top` shows (with its frames, as loaded) to `path`,
// fetching the files it uses through `fetcher`. Names in the files folder are
// plain ASCII names made from the addresses, numbered where two clash. True
// when the page file was written.
bool WriteCompletePage(const FramePtr& top, Fetcher& fetcher, const std::string& path);

}  // namespace web
