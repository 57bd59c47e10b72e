/*
 * Plays sound cues through one process-wide player, made on first use and replaceable at run time.
 * The free functions fetch that shared player and forward to it, so the choice between starting a
 * child process and merely recording the request is made in one place.
 */
#include "platform/os/sound.h"

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace os {

namespace {

std::shared_ptr<SoundPlayer>& CurrentPlayer() {
    static std::shared_ptr<SoundPlayer> player;
    return player;
}

}  // namespace

ProcessSoundPlayer::~ProcessSoundPlayer() { Stop(); }

bool ProcessSoundPlayer::Play(const std::string& file) {
    // Stopping comes before the file check, so a request for a missing file still silences the
    // earlier cue.
    Stop();
    if (!FileExists(file)) return false;
    std::vector<std::string> argv;
    if (std::string paplay = FindProgram("paplay"); !paplay.empty()) argv = {paplay, file};
    else if (std::string aplay = FindProgram("aplay"); !aplay.empty()) argv = {aplay, "-q", file};
    else return false;
    child_ = StartChild(argv);
    return child_ > 0;
}

void ProcessSoundPlayer::Stop() {
    if (child_ > 0) StopChild(child_);
    // With -1 stored, a second Stop, such as the destructor's, does not hand the same pid to
    // StopChild again.
    child_ = -1;
}

bool RecordingSoundPlayer::Play(const std::string& file) {
    bool found = FileExists(file);
    played.push_back(Played{file, found});
    return found;
}

std::shared_ptr<SoundPlayer> GetSoundPlayer() {
    auto& p = CurrentPlayer();
    if (!p) {
        if (IsHeadless()) p = std::make_shared<RecordingSoundPlayer>();
        else p = std::make_shared<ProcessSoundPlayer>();
    }
    return p;
}

void SetSoundPlayer(std::shared_ptr<SoundPlayer> player) { CurrentPlayer() = std::move(player); }

bool PlaySound(const std::string& file) { return GetSoundPlayer()->Play(file); }

void StopSound() { GetSoundPlayer()->Stop(); }

}  // namespace os
