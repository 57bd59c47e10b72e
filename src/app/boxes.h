// Message boxes of the program: the runtime's button, icon and answer codes,
// and one call that shows a box through the user-interface service (headless,
// a scripted answer; on the desktop, a dialog). Text lines are joined by CR.
#pragma once

#include <string>
#include <vector>

#include "platform/vb/error.h"
#include "platform/vb/source_place.h"

namespace app {

inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbSystemModal = 4096;
inline constexpr int vbMsgBoxSetForeground = 0x10000;

inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbRetry = 4;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// The program's default box title.
inline constexpr const char* kAppTitle = "eNotra";

// Shows a box and returns the answer; an empty title gives the program's.
int Box(const std::string& text, int buttons = vbOKOnly, const std::string& title = {});

// Inside a catch (...): passes over the program's own errors, but lets a
// test harness's refusals (a box nobody answers, a wait that would never
// end) go on to the test. An exception that is no runtime error is a fault
// of the code: passed over too, but told to the fault listener
// (platform/vb/fault.h) with the place of the skip.
void PassOver(vb::SourcePlace where = vb::SourcePlace::current());

// Inside a catch (...) at a routine's handler: PassOver, then the error as
// the runtime's error (vb::CurrentError).
vb::Error Caught(vb::SourcePlace where = vb::SourcePlace::current());

// Joins lines with a single CR, as the program's boxes are built.
std::string Lines(std::initializer_list<std::string> lines);
std::string Lines(const std::vector<std::string>& lines);

// A title box with room for `most` characters took only the start of a
// longer text put in (pasted or dropped): the user is told how much of it
// was left out, so that no title is cut without a word.
void TellTitleCut(int most, int dropped);

}  // namespace app
