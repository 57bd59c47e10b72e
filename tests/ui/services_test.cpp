// Message boxes and the other services answered from a script.
#include <gtest/gtest.h>

#include "platform/ui/services.h"
#include "support/harness/harness.h"

namespace {

class ServicesTest : public harness::ProgramTest {};

TEST_F(ServicesTest, EveryBoxIsRecordedWithItsAnswer) {
    AnswerMsgBox(ui::vbNo, "close eNotra");
    AnswerMsgBox(ui::vbOK);
    int a = ui::MsgBox("Do you want to close eNotra now? ", ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2);
    int b = ui::MsgBox("Aborting" "\r" "second line", ui::vbInformation, "                    Aborting Import ...");
    EXPECT_EQ(a, ui::vbNo);
    EXPECT_EQ(b, ui::vbOK);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "eNotra");  // no title: the program's
    EXPECT_EQ(boxes[0].flags & 7, ui::vbYesNo);
    EXPECT_EQ(boxes[0].result, ui::vbNo);
    EXPECT_EQ(boxes[1].title, "                    Aborting Import ...");
    EXPECT_EQ(boxes[1].prompt, "Aborting\rsecond line");
    ui::MessageBoxRequest req{"", "", ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2 + ui::vbSystemModal};
    EXPECT_EQ(req.Icon(), ui::vbQuestion);
    EXPECT_EQ(req.DefaultButton(), 1);
    EXPECT_TRUE(req.SystemModal());
}

TEST_F(ServicesTest, AnswersWaitForTheBoxTheyMatch) {
    AnswerMsgBox(ui::vbCancel, "long time");
    AnswerMsgBox(ui::vbOK, "first");
    EXPECT_EQ(ui::MsgBox("first box"), ui::vbOK);
    EXPECT_EQ(ui::MsgBox("This page is taking a long time", ui::vbOKCancel), ui::vbCancel);
}

TEST_F(ServicesTest, ABoxWithoutAnAnswerFailsInsteadOfBlocking) {
    EXPECT_THROW(ui::MsgBox("Unexpected"), ui::Unscripted);
    ASSERT_EQ(Services().Failures().size(), 1u);
    EXPECT_NE(Services().Failures()[0].find("Unexpected"), std::string::npos);
    ForgetProblems();  // this test means it
}

TEST_F(ServicesTest, AnAnswerTheBoxDoesNotOfferFails) {
    AnswerMsgBox(ui::vbCancel);
    EXPECT_THROW(ui::MsgBox("OK only"), ui::Unscripted);
    ForgetProblems();
}

TEST_F(ServicesTest, AStandingAnswerPressesTheFirstButtonOnlyWhereNoScriptedAnswerMatches) {
    Services().AnswerWheneverAsked("taking a long");
    AnswerMsgBox(ui::vbCancel, "long time");
    // The scripted answer comes first; after it, every such box is answered
    // by its first button, as often as it comes, and other boxes still fail.
    EXPECT_EQ(ui::MsgBox("This page is taking a long time", ui::vbOKCancel), ui::vbCancel);
    EXPECT_EQ(ui::MsgBox("This page is taking a long time", ui::vbOKCancel), ui::vbOK);
    EXPECT_EQ(ui::MsgBox("This page is taking a long\rtime to keep trying?", ui::vbYesNo), ui::vbYes);
    EXPECT_EQ(Services().Records().back().result, ui::vbYes);
    EXPECT_THROW(ui::MsgBox("Unexpected"), ui::Unscripted);
    ForgetProblems();
    EXPECT_TRUE(Services().UnusedAnswers().empty());
}

// A standing answer may name its button: a box that offers it gets it, one
// that does not gets its first.
TEST_F(ServicesTest, AStandingAnswerPressesItsOwnButtonWhereTheBoxOffersIt) {
    Services().AnswerWheneverAsked("not have finished", ui::vbNo);
    EXPECT_EQ(ui::MsgBox("This page MAY not have finished", ui::vbYesNo), ui::vbNo);
    EXPECT_EQ(ui::MsgBox("This page MAY not have finished", ui::vbYesNo), ui::vbNo);
    EXPECT_EQ(ui::MsgBox("It may not have finished", ui::vbOKCancel), ui::vbOK);
    EXPECT_EQ(Services().Records().back().result, ui::vbOK);
}

TEST_F(ServicesTest, InputBoxCancelGivesEmptyText) {
    AnswerInputBox("12", "record");
    AnswerInputBox(std::nullopt);
    EXPECT_EQ(ui::InputBox("Go to record", "Go To"), "12");
    EXPECT_EQ(ui::InputBox("Again"), "");
    EXPECT_EQ(Services().Records().back().result, ui::vbCancel);
}

}  // namespace
