/*
 * Checks which wave files the sound cues play and how long they pause. A recording player takes
 * the place of the real one, and the pauses are read from the headless loop's clock, so the
 * fixture tests make no noise. The last test uses no player: it opens the files made by the build
 * and checks that they are wave files.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/globals.h"
#include "app/sounds.h"
#include "fixture.h"
#include "platform/os/sound.h"
#include "platform/ui/loop.h"

namespace {

class SoundsTest : public apptest::AppEnv {
protected:
    void SetUp() override {
        AppEnv::SetUp();
        // The fixture keeps its own share of the player so that tests can read and clear the
        // record while the os layer uses it.
        player = std::make_shared<os::RecordingSoundPlayer>();
        os::SetSoundPlayer(player);
    }
    void TearDown() override {
        os::SetSoundPlayer(nullptr);
        AppEnv::TearDown();
    }
    std::vector<std::string> Played() {
        std::vector<std::string> names;
        // Cuts off the program folder and the slash after it, hence the + 1. The folder must be
        // unchanged since the sound was played.
        for (const auto& p : player->played) names.push_back(p.file.substr(gsAppPath.size() + 1));
        return names;
    }
    std::shared_ptr<os::RecordingSoundPlayer> player;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(SoundsTest, CueTable) {
    struct Case {
        std::int16_t code;
        Names files;
    } cases[] = {{150, {"boing.wav"}},       {200, {"the end.wav"}},   {210, {"RemoveDevice.wav"}},
                 {220, {"BatteryLow.wav"}},  {230, {"ringin.wav"}},    {1, {"1.wav"}},
                 {100, {"100.wav"}},         {-5, {"-5.wav"}},         {10, {"1.wav", "0.wav"}}};
    for (const auto& c : cases) {
        // The record grows with each cue, so it is emptied to compare this row alone.
        player->played.clear();
        // Codes without a name of their own play the file of that number; 10 plays "1.wav" and
        // then "0.wav".
        PlaySnd(c.code);
        EXPECT_EQ(Played(), c.files) << c.code;
    }
}

TEST_F(SoundsTest, ClicksAndPauses) {
    auto& loop = ui::DefaultHeadlessLoop();
    // The loop is shared, so its clock need not start at zero and only differences are compared.
    // The pauses add up: 350, then 125, then 270.
    std::uint64_t t0 = loop.Now();
    PlaySnd(10);
    EXPECT_EQ(loop.Now() - t0, 350u);
    ClickTwice();
    EXPECT_EQ(loop.Now() - t0, 350u + 125u);
    ClickThrice();
    EXPECT_EQ(loop.Now() - t0, 350u + 125u + 270u);
    player->played.clear();
    PlayDing();
    PlayClick();
    EXPECT_EQ(Played(), (Names{"ding.wav", "click7.wav"}));
    // A missing file plays nothing and raises nothing.
    EXPECT_FALSE(player->played[0].found);
}

#include <filesystem>
#include <fstream>

TEST(ProgramFolderSounds, EveryCueTheProgramPlaysIsAWaveFileOfTheBuild) {
    // Must come before the list is built, because the names below are joined to this folder.
    gsAppPath = (std::filesystem::path(ENOTRA_BINARY_DIR) / "resources" / "generated" / "program").string();
    const std::int16_t codes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11,  13,  15, 16,
                                  17, 18, 19, 20, 30, 40, 50, 60, 80, 90, 100, 150, 200, 210, 220, 230};
    // Code 10 plays "1.wav" and then "0.wav", both in the list.
    std::vector<std::string> files;
    for (std::int16_t c : codes) files.push_back(app::CueFile(c));
    for (const char* name : {"click7.wav", "ding.wav", "0.wav"}) files.push_back(gsAppPath + "/" + name);
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        // Zero-filled, so a missing or short file fails the comparisons instead of comparing stray
        // bytes.
        char head[12] = {};
        in.read(head, 12);
        EXPECT_EQ(std::string(head, 4), "RIFF") << f;
        // The four bytes between the two marks hold the RIFF size and are skipped.
        EXPECT_EQ(std::string(head + 8, 4), "WAVE") << f;
        // A plain PCM header takes 44 bytes, so a larger file also holds samples.
        EXPECT_GT(std::filesystem::file_size(f), 44u) << f;
    }
}
