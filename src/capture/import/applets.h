// Java applets of a captured page. The program never fetches applet code: a
// saved page's applet loads from the page's own server, its code base made
// absolute from the page address (gUrl).
#pragma once

#include <string>

namespace capture {

// The page with its first applet's code base made absolute (every applet
// tag gets it when the first has none); "codebase =" and "archive =" are
// written without the blank.
std::string GetAppletRemote(std::string html, const std::string& docNum = {});

}  // namespace capture
