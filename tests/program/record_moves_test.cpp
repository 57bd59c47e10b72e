// Moves from record to record as a user makes them in quick succession:
// Next pressed again a moment after the last move over saved pages. The
// program's own filling of the window it moves is never taken for the
// user's typing, however long the page takes to show. Headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/startup.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/os/sound.h"
#include "program_fixture.h"

namespace fs = std::filesystem;

namespace programtest {
namespace {

class RecordMoves : public ProgramStart {
protected:
    void TearDown() override {
        if (mainwin::Form1.IsLoaded()) CloseProgram();
        os::SetSoundPlayer(nullptr);
        ForgetProblems();
        ProgramStart::TearDown();
    }
};

// The cue a saved page's window gives the user who types into it (two
// sounds and two clicks, with pauses of 1.4 s in all) is for the user's
// keys: a move whose page takes longer than the guard of the move before
// it (two seconds from that move's end) plays none.
TEST_F(RecordMoves, NextPressedSoonAfterAMoveOverSavedPagesPlaysNoTypingCue) {
    StartFirstRun();
    CloseProgram();
    {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
        for (int n = 2; n <= 4; ++n) {
            const fs::path folder = DataFolder() / "Web" / std::to_string(n);
            fs::create_directories(folder);
            std::ofstream(folder / "page.htm") << "<html><body><p>Saved words of page " << n << "</p></body></html>";
            d->Execute("INSERT INTO Imports (DocNum, Title, WebRoot, Text1) VALUES (?, ?, 'page.htm', ?)",
                       dao::dbFailOnError,
                       {vb::Variant(n), vb::Variant("Page " + std::to_string(n)),
                        vb::Variant("Saved words of page " + std::to_string(n))});
        }
        d->Execute("UPDATE UserSelections SET LastCurrentRec = 1");
        d->Close();
    }
    NewRun();
    ASSERT_TRUE(::Main());
    RunFor(3000);
    auto sounds = std::make_shared<os::RecordingSoundPlayer>();
    os::SetSoundPlayer(sounds);
    for (const char* record : {"2", "3", "4"}) {
        mainwin::Form1->Toolbar1.UserClickButton(3);
        EXPECT_EQ(mainwin::Form1->txtRecNum.Text(), record);
        RunFor(1000);
    }
    for (const auto& p : sounds->played)
        for (const char* cue : {"/0.wav", "/5.wav"})
            EXPECT_EQ(p.file.find(cue), std::string::npos) << "the typing cue played: " << p.file;
}

}  // namespace
}  // namespace programtest
