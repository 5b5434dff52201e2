/*
 * Checks the text helpers used in command parsing: splitting at the first separator, splitting
 * into whitespace-separated words, reading bounded integers and reading booleans.
 */
#include "core/string.hpp"

#include <gtest/gtest.h>

namespace {

TEST(split_test, first_separator_only) {
    struct {
        char const* text;
        char c;
        char const* word;
        char const* rest;
    } const cases[] = {
        {"go depth 5", ' ', "go", "depth 5"},
        {"quit", ' ', "quit", ""},
        {"usermove  e2e4", ' ', "usermove", " e2e4"},
        {"", ' ', "", ""},
        {"rnbqkbnr/pppppppp/8", '/', "rnbqkbnr", "pppppppp/8"},
        {" lead", ' ', "", "lead"},
    };
    // Only the first separator is consumed. A second space stays at the front of the rest, and a
    // leading separator gives an empty word.
    for (auto const& c : cases) {
        // rest starts with stale text, so each case shows that split overwrites it, even when the
        // remainder is empty.
        std::string rest = "stale";
        EXPECT_EQ(split(c.text, rest, c.c), c.word) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

// The same string can serve as source and rest: the returned word is still right after s is
// overwritten. With no separator left, the whole text is returned and s is emptied.
TEST(split_test, into_its_own_argument) {
    std::string s = "a/b/c";
    EXPECT_EQ(split(s, s, '/'), "a");
    EXPECT_EQ(s, "b/c");
    EXPECT_EQ(split(s, s, ' '), "b/c");
    EXPECT_EQ(s, "");
}

TEST(tokenize_test, words_only) {
    using words = std::vector<std::string>;
    EXPECT_EQ(tokenize("  e2e4   e7e5\t g1f3 \r\n"), (words{"e2e4", "e7e5", "g1f3"}));
    EXPECT_EQ(tokenize("one"), (words{"one"}));
    EXPECT_EQ(tokenize(""), words{});
    EXPECT_EQ(tokenize(" \t\v\f "), words{});
}

// A leading 0 means octal, so 010 reads as 8, and 09 stops at the 9 and gives 0. Leading blanks
// and trailing text are accepted. Values that parse but fall outside -100..1000 are clamped, not
// refused. Text that does not parse leaves value at 77.
TEST(to_int_test, long_long_reads_and_clamps) {
    struct {
        char const* text;
        bool ok;
        long long value;
    } const cases[] = {
        {"010", true, 8},      {"0x10", true, 16},
        {"0X1f", true, 31},    {"09", true, 0},
        {"   42", true, 42},   {"12abc", true, 12},
        {"-5", true, -5},      {"+7", true, 7},
        {"5000", true, 1000},   // above max
        {"-5000", true, -100},  // below min
        {"abc", false, 77},    {"", false, 77},
        {"-", false, 77},      {"99999999999999999999", false, 77},  // overflow
    };
    for (auto const& c : cases) {
        long long value = 77;
        EXPECT_EQ(to_int<long long>(c.text, value, -100, 1000), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// For unsigned types a minus wraps: -1 becomes 4294967295, which then clamps to the maximum of
// 512. 4294967296 does not fit in 32 bits, so the call fails and value stays 9.
TEST(to_int_test, unsigned_wraps_a_minus_then_clamps) {
    unsigned int value = 0;
    EXPECT_TRUE(to_int<unsigned int>("-1", value, 1, 512));
    EXPECT_EQ(value, 512u);
    EXPECT_TRUE(to_int<unsigned int>("0", value, 1, 512));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(to_int<unsigned int>("4294967295", value, 1, 4294967295u));
    EXPECT_EQ(value, 4294967295u);
    value = 9;
    EXPECT_FALSE(to_int<unsigned int>("4294967296", value, 1, 512));
    EXPECT_EQ(value, 9u);
}

// Only these eight exact spellings are accepted. Any other text, including mixed case or a leading
// space, returns false and leaves b as it was.
TEST(to_bool_test, eight_spellings) {
    for (char const* text : {"true", "TRUE", "True", "1"}) {
        bool b = false;
        EXPECT_TRUE(to_bool(text, b)) << text;
        EXPECT_TRUE(b) << text;
    }
    for (char const* text : {"false", "FALSE", "False", "0"}) {
        bool b = true;
        EXPECT_TRUE(to_bool(text, b)) << text;
        EXPECT_FALSE(b) << text;
    }
    for (char const* text : {"yes", "tRUE", " true", "", "2"}) {
        for (bool initial : {false, true}) {
            bool b = initial;
            EXPECT_FALSE(to_bool(text, b)) << text;
            EXPECT_EQ(b, initial) << text;
        }
    }
}

}  // namespace
