/*
 * Tests sound playing through an external player process, and the recorder used in its place when
 * there is no display. The fixture puts scripts named aplay or paplay first on PATH; they write a
 * log and then sleep, so a test can read how the player was started and ask by process id whether
 * it still runs. A log has to be removed before the next sound if the test is to wait for a new
 * one.
 */
#include "platform/os/sound.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <chrono>
#include <thread>

#include "platform/os/files.h"
#include "temp_folder.h"

namespace {

// Signal 0 delivers nothing and only asks whether the process exists; an error other than ESRCH,
// such as EPERM, means that it does. An ended child that nobody has waited for still counts as
// alive, so a false result also shows that the player collected its child. Zero and negative ids
// are kept out because kill takes them for groups of processes.
bool Alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

// Polls for up to 300 times 10 ms, about three seconds, then reads whatever is there.
std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 300 && !os::FileExists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return os::ReadWholeFile(path).value_or("<none>");
}

// Stand-in players on PATH that note their arguments and keep "playing".
class FakePlayers : public ::testing::Test {
protected:
    TempFolder tmp;
    // exec keeps the process id, so the sleep is the very process that Child() names. It lasts 30
    // seconds, far longer than the waits here, so a player found dead was stopped and did not just
    // finish.
    void Install(const std::string& name) {
        std::string script = tmp.Write("bin/" + name, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$ENOTRA_SOUND_LOG.part\"\n"
                                                      "mv \"$ENOTRA_SOUND_LOG.part\" \"$ENOTRA_SOUND_LOG\"\nexec sleep 30\n");
        ::chmod(script.c_str(), 0755);
    }
    void SetUp() override {
        ::setenv("PATH", (tmp / "bin:/usr/bin:/bin").c_str(), 1);
        ::setenv("ENOTRA_SOUND_LOG", (tmp / "log").c_str(), 1);
    }
};

TEST_F(FakePlayers, ANewSoundCutsTheOldOneOff) {
    Install("aplay");
    std::string click = tmp.Write("eNotra/click7.wav", "RIFF");
    std::string ding = tmp.Write("eNotra/ding.wav", "RIFF");
    os::ProcessSoundPlayer player;

    ASSERT_TRUE(player.Play(click));
    pid_t first = player.Child();
    EXPECT_EQ(WaitForFile(tmp / "log"), "-q|" + click + "|");
    EXPECT_TRUE(Alive(first));

    ::unlink((tmp / "log").c_str());
    ASSERT_TRUE(player.Play(ding));
    // Checked without waiting: Play must have ended the old player before it returns.
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(WaitForFile(tmp / "log"), "-q|" + ding + "|");

    // A missing file plays nothing, and still silences the sound before it.
    pid_t second = player.Child();
    EXPECT_FALSE(player.Play(tmp / "eNotra/missing.wav"));
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(player.Child(), -1);
}

TEST_F(FakePlayers, SoundServerIsPreferredAndNoPlayerIsSilence) {
    Install("aplay");
    Install("paplay");
    std::string ding = tmp.Write("ding.wav", "RIFF");
    auto first = std::make_unique<os::ProcessSoundPlayer>();
    ASSERT_TRUE(first->Play(ding));
    // No "-q" in front of the file shows that paplay ran and not aplay.
    EXPECT_EQ(WaitForFile(tmp / "log"), ding + "|");
    pid_t child = first->Child();
    first.reset();  // ending the player ends its sound
    EXPECT_FALSE(Alive(child));

    ::setenv("PATH", (tmp / "nothing").c_str(), 1);
    os::ProcessSoundPlayer player;
    EXPECT_FALSE(player.Play(ding));
}

TEST_F(FakePlayers, APlayerThatIgnoresTheStopRequestIsEndedAnyway) {
    // An ignored signal stays ignored across exec, so the sleep disregards TERM as the shell did.
    std::string script = tmp.Write("bin/paplay", "#!/bin/sh\ntrap '' TERM\n: > \"$ENOTRA_SOUND_LOG\"\nexec sleep 30\n");
    ::chmod(script.c_str(), 0755);
    std::string ding = tmp.Write("ding.wav", "RIFF");
    os::ProcessSoundPlayer player;
    ASSERT_TRUE(player.Play(ding));
    pid_t child = player.Child();
    WaitForFile(tmp / "log");  // the TERM signal is ignored from here on
    auto start = std::chrono::steady_clock::now();
    player.Stop();
    // The sleep alone would last 30 seconds, so a quick return means that Stop went beyond the
    // request it ignored.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(Alive(child));
}

TEST(Sound, RecordingPlayerIsTheHeadlessDefault) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    TempFolder tmp;
    std::string boing = tmp.Write("boing.wav", "RIFF");
    auto rec = std::dynamic_pointer_cast<os::RecordingSoundPlayer>(os::GetSoundPlayer());
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(os::PlaySound(boing));
    EXPECT_FALSE(os::PlaySound(tmp / "ding.wav"));
    os::StopSound();
    // A sound that isn't found is recorded too, with found set to false. The size is asserted
    // because the lines below index the list.
    ASSERT_EQ(rec->played.size(), 2u);
    EXPECT_EQ(rec->played[0].file, boing);
    EXPECT_TRUE(rec->played[0].found);
    EXPECT_EQ(rec->played[1].file, tmp / "ding.wav");
    EXPECT_FALSE(rec->played[1].found);
    EXPECT_EQ(rec->stops, 1);
}

}  // namespace
