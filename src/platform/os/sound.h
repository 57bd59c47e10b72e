// Short sound cues: a wave file played asynchronously, each new sound cutting
// off the one still playing. A file that is missing, or a machine without a
// player, plays nothing and reports nothing.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace os {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Stops what is playing and starts `file`; false when nothing plays.
    virtual bool Play(const std::string& file) = 0;
    virtual void Stop() = 0;
};

// Plays through the desktop's sound server (paplay) or ALSA (aplay -q),
// whichever is found on PATH first, in a child process of ours.
class ProcessSoundPlayer : public SoundPlayer {
public:
    ~ProcessSoundPlayer() override;
    bool Play(const std::string& file) override;
    void Stop() override;
    pid_t Child() const { return child_; }  // the player running, or -1

private:
    pid_t child_ = -1;
};

// Writes down every sound asked for; the headless default and what tests use.
class RecordingSoundPlayer : public SoundPlayer {
public:
    struct Played {
        std::string file;
        bool found;  // whether the file was there to be played
    };
    bool Play(const std::string& file) override;
    void Stop() override { ++stops; }
    std::vector<Played> played;
    int stops = 0;
};

// The player in use: a ProcessSoundPlayer when a desktop session is there,
// else a RecordingSoundPlayer. Setting null restores the default.
std::shared_ptr<SoundPlayer> GetSoundPlayer();
void SetSoundPlayer(std::shared_ptr<SoundPlayer> player);

// Plays `file` asynchronously; returns at once.
bool PlaySound(const std::string& file);
// Stops the sound that is playing, if any.
void StopSound();

}  // namespace os
