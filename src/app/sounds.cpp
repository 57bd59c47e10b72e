/*
 * Plays short wave files from the program folder as cues and sets the picture and text of the
 * status bar. The sound functions pass over any error, so a caller carries on without the sound,
 * while ShowStatusLed lets its errors out to the caller.
 */
#include "app/sounds.h"

#include "app/boxes.h"

#include "app/globals.h"
#include "app/waits.h"
#include "platform/os/sound.h"
#include "platform/vb/error.h"

namespace {

void Play(const std::string& name) {
    try {
        os::PlaySound(gsAppPath + "/" + name);
    } catch (...) {
        app::PassOver();
        // A sound never stops its caller.
    }
}

}  // namespace

namespace app {

std::string CueFile(std::int16_t code) {
    std::string name;
    switch (code) {
        case 150: name = "boing.wav"; break;
        case 200: name = "the end.wav"; break;
        case 210: name = "RemoveDevice.wav"; break;
        case 220: name = "BatteryLow.wav"; break;
        case 230: name = "ringin.wav"; break;
        default: name = std::to_string(code) + ".wav"; break;
    }
    return gsAppPath + "/" + name;
}

}  // namespace app

void PlayClick() { Play("click7.wav"); }

void PlayDing() { Play("ding.wav"); }

void ClickTwice() {
    PlayClick();
    app::PauseMs(125);
    PlayClick();
}

void ClickThrice() {
    PlayClick();
    app::PauseMs(135);
    PlayClick();
    app::PauseMs(135);
    PlayClick();
}

// Code 10 is handled before CueFile is asked, because it plays two files with a pause between
// them; CueFile(10) by itself would name "10.wav".
void PlaySnd(std::int16_t code) {
    if (code == 10) {
        Play("1.wav");
        app::PauseMs(350);
        Play("0.wav");
        return;
    }
    try {
        os::PlaySound(app::CueFile(code));
    } catch (...) {
    app::PassOver();
    }
}

#include "platform/ui/bars.h"
#include "platform/ui/form.h"
#include "platform/ui/picture.h"

void ShowStatusLed(const std::string&, const std::string& text) {
    // Errors go to the caller: a missing picture, a status bar not there.
    ui::Form* main = ui::FindForm("Form1");
    auto* bar = main ? dynamic_cast<ui::StatusBar*>(main->FindControl("StatusBar1")) : nullptr;
    if (!bar) vb::Raise(vb::err::ObjectVariableNotSet);
    // The picture is loaded before the panel is touched, so a failed load leaves the old picture
    // and text in place.
    ui::PicturePtr led = ui::LoadPicture(gsAppPath + "/yellowled2.gif", 16, 16);
    ui::Panel& panel = bar->Panels(vb::Variant(1));
    panel.Picture(led);
    panel.Text(text);
}
