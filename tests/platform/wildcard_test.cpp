/*
 * Runs a table of pattern and name pairs through matchesWildcards, with and without regard to
 * case, then checks which strings hasWildcards takes for patterns.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace smetko {
namespace {

TEST(Wildcards, MatchLikeTheFileSystemObject) {
    struct Case {
        const char* pattern;
        const char* name;
        bool caseless;
        bool matches;
    };
    // "*.*" must match "no-dot" too, so its dot is not literal there, while "?" stands for exactly
    // one character: "?.txt" fails on "ab.txt".
    const Case cases[] = {
        {"*", "anything.txt", false, true}, {"*", ".hidden", false, true},
        {"*.*", "no-dot", false, true},     {"*.*", "a.b.c", false, true},
        {"*.txt", "a.txt", false, true},    {"*.txt", "a.TXT", false, false},
        {"*.txt", "a.TXT", true, true},     {"?.txt", "ab.txt", false, false},
        {"a?c", "abc", false, true},        {"a*b*c", "aXXbYYc", false, true},
        {"a*b*c", "aXXbYY", false, false},  {"*", "", false, true},
        {"x", "y", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesWildcards(c.pattern, c.name, c.caseless), c.matches)
            << c.pattern << " vs " << c.name;
    }
    EXPECT_TRUE(hasWildcards("*.*"));
    EXPECT_TRUE(hasWildcards("a?"));
    // Square brackets are ordinary characters, not a set as in shell patterns.
    EXPECT_FALSE(hasWildcards("plain[1]"));
}

}  // namespace
}  // namespace smetko
