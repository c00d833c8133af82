#include "settings/encodings.h"

#include <gtest/gtest.h>

namespace smetko::encoding {
namespace {

struct ReadCase {
    const char* text;
    bool flag;   // readFlag, and readCheckState == Ticked
    bool truth;  // readTruth
};

// What the program writes, and what it meets in a store it did not write alone.
constexpr ReadCase kReadCases[] = {
    {.text = "1", .flag = true, .truth = false},
    {.text = "0", .flag = false, .truth = false},
    {.text = "", .flag = false, .truth = false},
    {.text = " 1 ", .flag = true, .truth = false},
    {.text = "01", .flag = true, .truth = false},
    {.text = "+1", .flag = true, .truth = false},
    {.text = "2", .flag = false, .truth = false},
    {.text = "-1", .flag = false, .truth = false},
    {.text = "1x", .flag = false, .truth = false},
    {.text = "1.5", .flag = false, .truth = false},
    {.text = "99999999999999999999999", .flag = false, .truth = false},
    {.text = "ano", .flag = false, .truth = false},
    {.text = "True", .flag = false, .truth = true},
    {.text = "true", .flag = false, .truth = false},
    {.text = "TRUE", .flag = false, .truth = false},
    {.text = "False", .flag = false, .truth = false},
    {.text = "Pravda", .flag = false, .truth = false},
};

TEST(Encodings, ReadsEveryTextWithoutFailing) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(readFlag(c.text), c.flag);
        EXPECT_EQ(readCheckState(c.text), c.flag ? CheckState::Ticked : CheckState::Cleared);
        EXPECT_EQ(readTruth(c.text), c.truth);
    }
}

// An age rule reads as its number, at most the top of its range; absent or empty as none; and
// anything else as the top: a rule that does not read keeps all it can.
TEST(Encodings, AgeRulesFailClosed) {
    const std::pair<const char*, int> cases[] = {
        {"", 0},     {"  ", 0},   {"0", 0},     {"24", 24},   {" 024 ", 24}, {"99999", 100},
        {"-1", 100}, {"+5", 100}, {"5.5", 100}, {"1e9", 100}, {"sedm", 100}, {"5 h", 100}};
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(readWholeNumber(text, 100), number) << '"' << text << '"';
        EXPECT_EQ(unreadableWholeNumber(text), number == 100 && std::string(text) != "99999")
            << '"' << text << '"';
    }
}

TEST(Encodings, WritesTheProgramsOwnTextsAndReadsThemBack) {
    EXPECT_EQ(writeFlag(true), "1");
    EXPECT_EQ(writeFlag(false), "0");
    EXPECT_EQ(writeCheckState(CheckState::Ticked), "1");
    EXPECT_EQ(writeCheckState(CheckState::Cleared), "0");
    EXPECT_EQ(writeTruth(true), "True");
    EXPECT_EQ(writeTruth(false), "False");
    for (const bool value : {true, false}) {
        EXPECT_EQ(readFlag(writeFlag(value)), value);
        EXPECT_EQ(readTruth(writeTruth(value)), value);
    }
}

}  // namespace
}  // namespace smetko::encoding
