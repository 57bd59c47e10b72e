// The main window's file explorer (its Explorer button): the user picks any
// local file, and it opens in a program in which its text can be selected
// and dragged onto the drop pad, so that the capture knows the file it came
// from. Ctrl+click opens it in the current record's saved-page folder.
#pragma once

#include <string>

namespace images {

class OpenImageControl;

// The Explorer button's Click (and the address bar's way into a folder,
// after it has set giExploreMode, SaveInitDir and gsOpenStartDir).
void cmdExplore_Click();
void cmdExplore_MouseDown(int Button, int Shift, float X, float Y);
void cmdExplore_MouseMove(int Button, int Shift, float X, float Y);
// The program that opens documents as text; "" when there is none.
std::string GetWordpadPath();
// The main window's open-file control.
OpenImageControl& MainOpenImage();

// Where the explorer's viewing copies go (a file without its non-printable
// characters, a page's source as text): a folder of the data folder's
// "temp" that holds only these; earlier copies go as a new one is made.
std::string CleanedCopyFolder();

}  // namespace images
