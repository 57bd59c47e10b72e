// Pages built of frames are saved whole by the browser that shows them: the
// main page under its name and, beside it, the folder "<name>_files" with the
// frame documents and their files. Afterwards the frame documents give the
// record its text.
#pragma once

#include <string>

namespace capture {

// Saves the page of the program's own browser (the live child that shows
// gUrl) into the record folder. Waits with the loop running; a page that
// takes long to load or save asks whether to go on. True when the browser
// saved it.
bool SaveFramesWB(const std::string& docNum, const std::string& fileName);
// The same for the external page window.
bool SaveFrames(const std::string& docNum, const std::string& fileName);
// The joined text of the saved frame documents (their joined HTML during
// Save Page Links, or when no text was found); marks the record when a
// frame holds an inline frame.
// Puts the saved-page guard into the frame set's main file and into every
// frame document of its "_files" folder.
void GuardSavedFrames(const std::string& docNum, const std::string& fileName);
std::string SaveFrameHtml(const std::string& docNum, const std::string& fileName);

}  // namespace capture
