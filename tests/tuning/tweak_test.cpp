#include "tuning/tweak.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/config.hpp"
#include "core/fen.hpp"
#include "tuning/scratch_directory.hpp"

namespace {

using test_position_generator = test_support::scratch_directory;

TEST_F(test_position_generator, missing_directory_is_reported_once_and_writing_resumes_once_it_exists) {
    test_position_file file(test_positions_path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(file.append("first"));
    EXPECT_FALSE(file.append("second"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot open test/testpositions.txt: the test positions are not saved\n");

    std::filesystem::create_directory("test");
    EXPECT_TRUE(file.append("third"));
    EXPECT_TRUE(file.append("fourth"));
    EXPECT_EQ(read_lines(test_positions_path), (std::vector<std::string>{"third", "fourth"}));
}

#ifdef SIGKILL
// Lines ended by their line feed: a line being written does not count yet.
std::size_t whole_lines(std::string const& name) {
    std::ifstream in(name, std::ios::binary);
    std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The mode never returns: it is stopped from outside, here once it has written
// a few games, and must leave only whole positions behind.
TEST_F(test_position_generator, games_append_positions_until_killed) {
    std::filesystem::create_directory("test");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            conf.thread_count = 1;
            conf.memory = 8;
            conf.pawn_hash_table_size = 1;
            std::thread([] {
                while (whole_lines(test_positions_path) < 3) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                std::raise(SIGKILL);
            }).detach();
            generate_test_positions();
        },
        testing::KilledBySignal(SIGKILL), "");

    std::vector<std::string> const lines = read_lines(test_positions_path);
    ASSERT_GE(lines.size(), 3U);
    for (std::string const& line : lines) {
        position p;
        std::string error;
        ASSERT_TRUE(parse_fen_noclock(line, p, &error)) << line << ": " << error;
        // Exactly the four fields, as the engine writes them.
        EXPECT_EQ(position_to_fen_noclock(p), line);
    }
}
#endif

}  // namespace
