// Audible cues from wave files in the program folder, and the status picture
// of the main window's status bar. A missing file plays nothing; no error
// ever reaches the caller of a sound.
#pragma once

#include <cstdint>
#include <string>

void PlayClick();
void PlayDing();
void ClickTwice();
void ClickThrice();
// 10: "1.wav", 350 ms, "0.wav"; 150 "boing.wav"; 200 "the end.wav"; 210
// "RemoveDevice.wav"; 220 "BatteryLow.wav"; 230 "ringin.wav"; any other
// code its own "<code>.wav".
void PlaySnd(std::int16_t code);
// Shows the yellow status picture and the text in panel 1 of the main
// window's status bar (the first argument is not used: the picture is
// always the program folder's "yellowled2.gif").
void ShowStatusLed(const std::string& picture, const std::string& text);

namespace app {
// The file a cue code plays (the program folder's path, "/", the name).
std::string CueFile(std::int16_t code);
}  // namespace app
