// The program's version, as the build gives it: every window, the error log,
// the file version and the update check read it from here.
#pragma once

namespace os {

int VersionMajor();
int VersionMinor();
int VersionPatch();
// "1.0.0": the three numbers as the package and the log write them.
const char* VersionText();

}  // namespace os
