/*
 * Tests config: its defaults, the error text of parse_command_line for rejected options, the
 * values it accepts, its atoi-like reading of numbers within int range, the book folder taken from
 * the program path, and init exiting with status 1. parse() runs parse_command_line on a fresh
 * config and keeps the returned error text, which is empty on success, together with the command
 * word it found.
 */
#include "core/config.hpp"
#include "core/unix.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Parses a command line (program path first) into a fresh configuration.
struct parsed {
    config c;
    std::string command;
    std::string error;
};

// argc comes from the vector size, and the vector's storage serves as argv.
parsed parse(std::vector<char const*> args) {
    parsed p;
    p.error = p.c.parse_command_line(static_cast<int>(args.size()), args.data(), p.command);
    return p;
}

TEST(config_test, defaults) {
    config const c;
    EXPECT_GE(c.thread_count, 1u);
    // The expected memory follows default_memory, whose cap depends on the edition under test.
    EXPECT_EQ(c.memory, default_memory(get_system_memory()));
    EXPECT_EQ(c.max_moves, 0u);
    EXPECT_EQ(c.depth, -1);
    EXPECT_EQ(c.quiescence_depth, 40);
    EXPECT_EQ(c.time_limit, duration::hours(1));
    EXPECT_EQ(c.random_seed, -1);
    EXPECT_EQ(c.logfile, "");
    EXPECT_FALSE(c.ponder);
    EXPECT_TRUE(c.use_book);
    EXPECT_EQ(c.book_dir, "");
    EXPECT_EQ(c.pawn_hash_table_size, 100);
}

// The default memory differs by edition: config_memory_test.cpp and its variants.
TEST(config_test, default_thread_count) {
    EXPECT_EQ(default_thread_count(0), 1u);  // processor count unknown
    EXPECT_EQ(default_thread_count(6), 6u);
}

TEST(config_test, errors) {
    struct {
        std::vector<char const*> args;
        char const* error;
    } const cases[] = {
        {{"v", "--depth", "0"}, "Invalid argument to --depth"},
        {{"v", "--depth", "41"}, "Invalid argument to --depth"},
        {{"v", "--quiescence", "0"}, "Invalid argument to --quiescence"},
        {{"v", "--quiescence", "41"}, "Invalid argument to --quiescence"},
        {{"v", "--seed", "-2"}, "Invalid argument to --seed"},
        {{"v", "--threads", "abc"}, "Invalid argument to --threads"},  // letters read as 0
        {{"v", "--memory", "0"}, "Invalid argument to --memory"},
        {{"v", "--moves", "-1"}, "Invalid argument to --moves"},
        // beyond the range of int: rejected instead of read as some other number
        {{"v", "--moves", "2147483648"}, "Invalid argument to --moves"},
        {{"v", "--depth", "4294967301"}, "Invalid argument to --depth"},
        {{"v", "--seed", "-99999999999999999999999"}, "Invalid argument to --seed"},
        {{"v", "--memory", "18446744073709551617"}, "Invalid argument to --memory"},
        {{"v", "--logfile"}, "Missing argument to --logfile"},
        {{"v", "--depth", "5", "--seed"}, "Missing argument to --seed"},
        {{"v", "-x"}, "Unknown argument -x"},
        {{"v", "-"}, "Unknown argument -"},
        {{"v", "--Depth", "5"}, "Unknown argument --Depth"},
        {{"v", "uci", "--depth", "5"}, "Command needs to be passed last on command-line."},
        {{"v", "uci", "xboard"}, "Command needs to be passed last on command-line."},
    };
    // Every case has at least two arguments, so args[1] names the option in a failure message.
    for (auto const& c : cases) {
        parsed const p = parse(c.args);
        EXPECT_EQ(p.error, c.error) << c.args[1];
    }
}

TEST(config_test, accepted_values) {
    // "--moves abc" is accepted because letters read as 0, which is a valid move count; the same 0
    // is rejected for --threads in the error cases.
    parsed p =
        parse({"v", "--depth", "40", "--quiescence", "1", "--seed", "-1", "--memory", "4096", "--threads",
               "3", "--moves", "abc", "--logfile", "-log", "--ponder", "--nobook", "uci"});
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.command, "uci");
    EXPECT_EQ(p.c.depth, 40);
    EXPECT_EQ(p.c.quiescence_depth, 1);
    EXPECT_EQ(p.c.random_seed, -1);
    EXPECT_EQ(p.c.memory, 4096u);  // no cap on an explicit value
    EXPECT_EQ(p.c.thread_count, 3u);
    EXPECT_EQ(p.c.max_moves, 0u);    // letters read as 0
    EXPECT_EQ(p.c.logfile, "-log");  // a value may start with a dash
    EXPECT_TRUE(p.c.ponder);
    EXPECT_FALSE(p.c.use_book);
}

// Leading whitespace and '+' are skipped and reading stops at the first non-digit: "12abc" gives
// 12, "0x10" gives 0, and an empty string gives 0.
TEST(config_test, numbers_read_like_atoi_within_range) {
    struct {
        char const* text;
        int32_t seed;
    } const cases[] = {
        {"5", 5},    {"  12", 12}, {"+7", 7},  {"12abc", 12},
        {"", 0},     {"x9", 0},    {"-1", -1}, {"2147483647", 2147483647},
        {"0005", 5}, {"0x10", 0},  {"\t3", 3},
    };
    for (auto const& c : cases) {
        parsed const p = parse({"v", "--seed", c.text});
        EXPECT_EQ(p.error, "") << c.text;
        EXPECT_EQ(p.c.random_seed, c.seed) << c.text;
    }
}

TEST(config_test, later_option_wins_and_no_command_word) {
    parsed const p = parse({"v", "--depth", "3", "--depth", "7"});
    EXPECT_EQ(p.error, "");
    // With no command word, the command comes back empty and no error is raised.
    EXPECT_EQ(p.command, "");
    EXPECT_EQ(p.c.depth, 7);
}

// book_dir is the program path up to and including its last '/', or empty if it has none.
TEST(config_test, book_dir_from_program_path) {
    struct {
        char const* path;
        char const* dir;
    } const cases[] = {
        {"/usr/local/bin/valkorine", "/usr/local/bin/"},
        {"./valkorine", "./"},
        {"valkorine", ""},
        {"C:\\engines\\valkorine.exe", ""},  // only the forward slash counts
        {"dir/", "dir/"},
    };
    // Only the program path is passed, so no option affects book_dir.
    for (auto const& c : cases) EXPECT_EQ(parse({c.path}).c.book_dir, c.dir) << c.path;
}

TEST(config_death_test, init_reports_and_ends_with_status_1) {
    char const* args[] = {"v", "--depth", "0"};
    // conf.init prints the parse error to stderr and exits with status 1. The anchored regex
    // requires that line to be the whole of stderr.
    EXPECT_EXIT(conf.init(3, args), testing::ExitedWithCode(1), "^Invalid argument to --depth\n$");
}

}  // namespace
