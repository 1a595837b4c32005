/*
 * Checks a message box that prints to a stream and answers by itself. The prompt, buttons and
 * title go in, the text and the chosen answer come out, and a record of the box is kept for the
 * host. The tests vary the configured answer, the echo of questions and the lead text, and compare
 * both the printed output and the record.
 */
#include "platform/console/ConsoleMessageBox.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace tarnwick {
namespace {

struct AnswerCase {
    const char* name;
    int32_t buttons;
    int32_t configured;
    int32_t answer;
    const char* shownAnswer;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleMessageBoxAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ConsoleMessageBoxAnswer, ShowsTheBoxAndGivesTheAnswer) {
    const AnswerCase& c = GetParam();
    std::ostringstream out;
    ConsoleMessageBox box(out, c.configured);
    // The CR LF in the prompt must come out as a single line feed, between the bracketed title and
    // the line that shows the buttons.
    EXPECT_EQ(box.MsgBox("Line one\r\nLine two", c.buttons, "Title"), c.answer);
    EXPECT_EQ(out.str(), std::string("[Title]\nLine one\nLine two\n") + c.shownAnswer + "\n");
}

// A box with only an OK button returns OK even though the configured answer is Yes or No, and its
// output names no answer. The icon and default button flags are combined into the same integer, so
// the button kind has to be recognised with them present.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ConsoleMessageBoxAnswer,
    ::testing::Values(AnswerCase{"OkOnly", msgbox::kOKOnly, msgbox::kNo, msgbox::kOK, "[OK]"},
                      AnswerCase{"OkOnlyExclamation", msgbox::kOKOnly | msgbox::kExclamation,
                                 msgbox::kYes, msgbox::kOK, "[OK]"},
                      AnswerCase{"YesNoAnsweredNo", msgbox::kYesNo, msgbox::kNo, msgbox::kNo,
                                 "[Yes/No] answered: No"},
                      AnswerCase{"YesNoAnsweredYes",
                                 msgbox::kYesNo | msgbox::kExclamation | msgbox::kDefaultButton1,
                                 msgbox::kYes, msgbox::kYes, "[Yes/No] answered: Yes"}),
    [](const auto& test) { return std::string(test.param.name); });

// A host that says the outcome in its own words prints no question, whatever the answer.
TEST(ConsoleMessageBox, QuestionsAnsweredSilentlyWhenEchoIsOff) {
    std::ostringstream out;
    ConsoleMessageBox box(out, msgbox::kNo);
    box.SetEchoQuestions(false);
    EXPECT_EQ(box.MsgBox("Overwrite?", msgbox::kYesNo, "Q"), msgbox::kNo);
    box.SetYesNoAnswer(msgbox::kYes);
    EXPECT_EQ(box.MsgBox("Overwrite?", msgbox::kYesNo, "Q"), msgbox::kYes);
    EXPECT_EQ(out.str(), "");
    // Both silent questions are still recorded; turning the echo off affects the printing alone.
    EXPECT_EQ(box.Shown().size(), 2u);
    box.MsgBox("Failed", msgbox::kOKOnly, "E");
    EXPECT_EQ(out.str(), "[E]\nFailed\n[OK]\n") << "other boxes are still shown";
}

// With a lead set, the title and the button line are left out, and the line break plus tab inside
// the prompt shrink to one space, so the output is a single line. The title survives in the
// record.
TEST(ConsoleMessageBox, ALeadMakesEachBoxOneLineOfItsText) {
    std::ostringstream out;
    ConsoleMessageBox box(out);
    box.SetLead("tool");
    EXPECT_EQ(box.MsgBox("Layer 'roads' cannot be read:\r\n\tfile truncated", msgbox::kOKOnly,
                         "Prj_Tarnwick2Xl"),
              msgbox::kOK);
    EXPECT_EQ(out.str(), "tool: Layer 'roads' cannot be read: file truncated\n");
    EXPECT_EQ(box.Shown().at(0).title, "Prj_Tarnwick2Xl") << "kept for the host";
}

TEST(ConsoleMessageBox, AnswersNoUnlessToldOtherwiseAndKeepsEveryBox) {
    std::ostringstream out;
    ConsoleMessageBox box(out);
    EXPECT_EQ(box.MsgBox("Replace it?", msgbox::kYesNo, "Question"), msgbox::kNo);
    box.SetYesNoAnswer(msgbox::kYes);
    EXPECT_EQ(box.MsgBox("Replace it?", msgbox::kYesNo, "Question"), msgbox::kYes);
    box.MsgBox("Done", msgbox::kOKOnly, "");
    // An ASSERT rather than an EXPECT, because the indexing below would run past the end if fewer
    // than three boxes had been kept.
    ASSERT_EQ(box.Shown().size(), 3u);
    EXPECT_EQ(box.Shown()[0].answer, msgbox::kNo);
    EXPECT_EQ(box.Shown()[1].answer, msgbox::kYes);
    EXPECT_EQ(box.Shown()[2].prompt, "Done");
    EXPECT_EQ(box.Shown()[2].title, "");
    EXPECT_EQ(box.Shown()[2].buttons, msgbox::kOKOnly);
}

} // namespace
} // namespace tarnwick
