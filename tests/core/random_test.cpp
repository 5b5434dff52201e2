/*
 * Checks the random source, which hands out values read from precomputed_random_data. It has
 * eight-byte draws assembled low byte first and single-byte draws, each with its own cursor that a
 * seed places and that wraps to the table's start. The cursors are shared: push_rng_state and
 * pop_rng_state save and restore both, and draws from several threads take turns on one sequence.
 */
#include "core/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/unix.hpp"

namespace {

uint64_t table_value_at(std::size_t pos) {
    // Rebuilds the value that a draw starting at pos should return, with byte pos as the lowest
    // byte.
    uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(precomputed_random_data[pos + i]) << (8 * i);
    return value;
}

TEST(random_test, first_value_after_seeding) {
    // The expected starts put seed s at s + 3848 bytes, taken modulo 31200, so seed 31200 lands on
    // 3848 again. The cursor goes back to 0 once too few bytes would remain.
    struct {
        unsigned long long seed;
        std::size_t first_pos;
    } const cases[] = {
        {0, 3848},     {27343, 31191},  // the last eight bytes that a draw may read
        {27344, 0},                     // fewer than eight left: wraps
        {31200, 3848}, {1700000000000000ULL, (1700000000000000ULL + 3840) % 31200 + 8},
    };
    for (auto const& c : cases) {
        init_random(c.seed);
        EXPECT_EQ(get_random_unsigned_long_long(), table_value_at(c.first_pos)) << c.seed;
    }
    init_random(0);
    get_random_unsigned_long_long();
    // Each draw advances the cursor by eight bytes, so the second draw from seed 0 starts at 3856.
    EXPECT_EQ(get_random_unsigned_long_long(), table_value_at(3856));
}

TEST(random_test, byte_cursor) {
    init_random(5);
    // The byte cursor starts one past the seed: seed 5 reads byte 6, and seed 31198 reads 31199
    // and then wraps to 0.
    EXPECT_EQ(get_random_unsigned_char(), precomputed_random_data[6]);
    init_random(31198);
    EXPECT_EQ(get_random_unsigned_char(), precomputed_random_data[31199]);
    EXPECT_EQ(get_random_unsigned_char(), precomputed_random_data[0]);
    init_random(1700000000000000ULL);  // a clock seed: wraps on first use
    EXPECT_EQ(get_random_unsigned_char(), precomputed_random_data[0]);
}

TEST(random_test, push_draw_pop_restores_both_cursors) {
    init_random(1234);
    uint64_t const value = get_random_unsigned_long_long();
    unsigned char const byte = get_random_unsigned_char();

    init_random(1234);
    push_rng_state();
    init_random(0);
    for (int i = 0; i < 10; ++i) get_random_unsigned_long_long();
    get_random_unsigned_char();
    pop_rng_state();
    // Both cursors are back where seed 1234 left them, so the draws after the pop repeat the first
    // ones.
    EXPECT_EQ(get_random_unsigned_long_long(), value);
    EXPECT_EQ(get_random_unsigned_char(), byte);
}

TEST(random_death_test, pop_without_push_ends_the_process) {
    // Popping an empty stack prints the message and exits with status 1. The death test runs this
    // in a child process.
    EXPECT_EXIT(pop_rng_state(), testing::ExitedWithCode(1), "^Cannot pop rng state if empty\n$");
}

class drawing_thread : public thread {
public:
    ~drawing_thread() override { join(); }
    std::vector<uint64_t> values;

protected:
    void onRun() override {
        for (int i = 0; i < 2000; ++i) values.push_back(get_random_unsigned_long_long());
    }
};

// Concurrent draws hand out the same values as one thread would, each once.
TEST(random_test, concurrent_draws_share_one_sequence) {
    init_random(99);
    std::vector<uint64_t> expected;
    // Four threads drawing 2000 values each make the 8000 values expected here.
    for (int i = 0; i < 8000; ++i) expected.push_back(get_random_unsigned_long_long());

    init_random(99);
    drawing_thread threads[4];
    for (drawing_thread& t : threads) t.spawn();
    std::vector<uint64_t> drawn;
    for (drawing_thread& t : threads) {
        t.join();
        drawn.insert(drawn.end(), t.values.begin(), t.values.end());
    }
    // Sorting removes the interleaving of the threads. Equal lists then mean that no value was
    // handed out twice or skipped.
    std::sort(expected.begin(), expected.end());
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, expected);
}

}  // namespace
