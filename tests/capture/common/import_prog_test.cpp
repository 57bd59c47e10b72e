// The import progress window: the percentage bar and the three answers of
// Cancel, Skip this link, and the verdict label that clears itself.
#include <gtest/gtest.h>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "capture/common/import_prog.h"
#include "support/harness/harness.h"

namespace {

using namespace capture;

class ImportProg : public harness::ProgramTest {
protected:
    void SetUp() override {
        harness::ProgramTest::SetUp();
        gbCancelImport = gbSalvageImport = gbSkipLink = false;
    }
    void TearDown() override {
        if (frmImportProg.IsLoaded()) frmImportProg->Unload();
        gsLinksPageUrl.clear();
        gsLinksPageHtml.clear();
        harness::ProgramTest::TearDown();
    }
    frmImportProgForm& Window() {
        frmImportProgForm& f = frmImportProg.Get();
        f.Show();
        return f;
    }
};

TEST_F(ImportProg, BarShowsThePercentAndFillsToIt) {
    frmImportProgForm& f = Window();
    struct Case {
        double percent;
        const char* label;
    } cases[] = {{0, "%"}, {7, "7%"}, {100, "100%"}};
    for (const Case& c : cases) {
        f.CustProgBar(c.percent);
        const auto& ops = f.Picture1.DrawOps();
        ASSERT_EQ(ops.size(), 2u) << c.label;
        EXPECT_EQ(ops[0].kind, ui::DrawOp::Text);
        EXPECT_EQ(ops[0].text, c.label);
        EXPECT_EQ(ops[1].kind, ui::DrawOp::FilledBox);
        EXPECT_FLOAT_EQ(ops[1].x2, static_cast<float>(c.percent));
        EXPECT_FLOAT_EQ(f.Picture1.ScaleWidth(), 100.f);
        EXPECT_EQ(f.Picture1.DrawMode(), 10);
    }
}

// Names of resources that come faster than a frame: the box shows the first
// at once and the last when the frame is up, never an older one after a
// newer, and never over a text the box was given meanwhile.
TEST_F(ImportProg, TheResourceBoxTakesANewNameOnceAFrameAndTheLastComes) {
    frmImportProgForm& f = Window();
    ShowResourceName(f, "img/0001.png");
    ShowResourceName(f, "img/0002.png");
    ShowResourceName(f, "img/0003.png");
    EXPECT_EQ(f.txtImage.Text(), "img/0001.png");
    RunFor(15);
    EXPECT_EQ(f.txtImage.Text(), "img/0003.png");
    RunFor(20);
    ShowResourceName(f, "img/0004.png");
    EXPECT_EQ(f.txtImage.Text(), "img/0004.png");
    ShowResourceName(f, "img/0005.png");
    f.txtImage.Text("");
    RunFor(30);
    EXPECT_EQ(f.txtImage.Text(), "");
    ShowResourceName(f, "img/0006.png");
    EXPECT_EQ(f.txtImage.Text(), "img/0006.png");
}

// The stage line of a run of small pages takes the same rule, and so do the
// pages' headlines among themselves: pages saved faster than a frame show
// the frame's first headline at once and the newest of the others when the
// frame is up, never one older, and the last text after it a frame later;
// an emptied resource box stays empty once its frame is up.
TEST_F(ImportProg, TheStageLineTakesOneTextAndOneHeadlineAFrame) {
    frmImportProgForm& f = Window();
    ShowStage(f, "Saving link 1 of 4: a.html", true);
    ShowResourceName(f, "img/0001.png");
    ShowStage(f, "Retrieving images and other files: ");
    ShowStage(f, "Searching for selected links ...");
    ShowResourceName(f, "");
    EXPECT_EQ(f.Label1.Text(), "Saving link 1 of 4: a.html");
    EXPECT_EQ(f.txtImage.Text(), "img/0001.png");
    RunFor(15);
    EXPECT_EQ(f.Label1.Text(), "Searching for selected links ...");
    EXPECT_EQ(f.txtImage.Text(), "");
    ShowStage(f, "Saving link 2 of 4: b.html", true);
    EXPECT_EQ(f.Label1.Text(), "Saving link 2 of 4: b.html");
    ShowStage(f, "Retrieving images and other files: ");
    ShowStage(f, "Saving link 3 of 4: c.html", true);
    ShowStage(f, "Saving link 4 of 4: d.html", true);
    ShowStage(f, "Retrieving images and other files: ");
    ShowStage(f, "Searching for selected links ...");
    EXPECT_EQ(f.Label1.Text(), "Saving link 2 of 4: b.html");
    RunFor(15);
    EXPECT_EQ(f.Label1.Text(), "Saving link 4 of 4: d.html");
    RunFor(15);
    EXPECT_EQ(f.Label1.Text(), "Searching for selected links ...");
    RunFor(30);
    EXPECT_EQ(f.Label1.Text(), "Searching for selected links ...");
}

// The count of files saved and the verdict label change several times a
// page in a run of small pages: each takes the same rule, and the count the
// window ends on is the last one.
TEST_F(ImportProg, TheCountOfFilesSavedAndTheVerdictTakeOneTextAFrame) {
    frmImportProgForm& f = Window();
    for (int n = 1; n <= 40; ++n) {
        ShowAnalyzing(f, true);
        ShowFilesSaved(f, n);
        ShowAnalyzing(f, false);
    }
    EXPECT_EQ(f.lblFilesSaved.Caption(), "1");
    EXPECT_EQ(f.lblAnalyzing.Caption(), "Analyzing...");
    RunFor(15);
    EXPECT_EQ(f.lblFilesSaved.Caption(), "40");
    EXPECT_EQ(f.lblAnalyzing.Caption(), "");
    RunFor(20);
    ShowFilesSaved(f, 41);
    EXPECT_EQ(f.lblFilesSaved.Caption(), "41");
    // A verdict flashed meanwhile is not overwritten by a text that waited.
    ShowAnalyzing(f, true);
    ShowAnalyzing(f, false);
    FlashVerdict("Saved", 1000);
    RunFor(30);
    EXPECT_EQ(f.lblAnalyzing.Caption(), "Saved");
}

TEST_F(ImportProg, CancelAnswers) {
    struct Case {
        int answer;
        bool cancel, salvage, visibleAgain;
    } cases[] = {
        {app::vbYes, true, false, false},
        {app::vbNo, true, true, false},
        {app::vbCancel, false, false, true},
    };
    for (const Case& c : cases) {
        gbCancelImport = gbSalvageImport = false;
        gsLinksPageUrl = "http://h/links.htm";
        frmImportProgForm& f = Window();
        AnswerMsgBox(c.answer, "Do you want to delete the record you just added ?");
        Click(f.cmdCancelImport);
        EXPECT_EQ(gbCancelImport, c.cancel) << c.answer;
        EXPECT_EQ(gbSalvageImport, c.salvage) << c.answer;
        EXPECT_EQ(f.Visible(), c.visibleAgain) << c.answer;
        // Yes gives up Save Page Links as well.
        EXPECT_EQ(gsLinksPageUrl.empty(), c.answer == app::vbYes) << c.answer;
    }
    auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().title, "                   Cancel Import Request ");
}

TEST_F(ImportProg, SkipThisLinkOnlySetsItsFlag) {
    frmImportProgForm& f = Window();
    EXPECT_FALSE(f.cmdSkipPage.Visible());
    f.cmdSkipPage.Visible(true);
    Click(f.cmdSkipPage);
    EXPECT_TRUE(gbSkipLink);
    EXPECT_FALSE(gbCancelImport);
}

TEST_F(ImportProg, VerdictClearsItselfWithoutHoldingTheProgram) {
    frmImportProgForm& f = Window();
    const std::uint32_t t0 = Loop().GetTickCount();
    FlashVerdict("Server error", 400);
    EXPECT_EQ(Loop().GetTickCount(), t0);  // no wait on the spot
    EXPECT_EQ(f.lblAnalyzing.Caption(), "Server error");
    RunFor(399);
    EXPECT_EQ(f.lblAnalyzing.Caption(), "Server error");
    RunFor(2);
    EXPECT_EQ(f.lblAnalyzing.Caption(), "");
}

}  // namespace
