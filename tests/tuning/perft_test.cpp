/*
 * Checks the perft driver and its counting step. The driver must count the legal move sequences
 * from the initial position to each depth and report each depth on standard error. The counting
 * step adds its count to a caller's total and must leave its move stack as it found it. The counts
 * 20, 400 and 8902 are those of the initial position. The fixture saves and restores the
 * configured depth, because a reporting run changes it.
 */
#include "tuning/perft.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/config.hpp"
#include "support/board_setup.hpp"

namespace {

class perft_driver : public testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        saved_depth_ = conf.depth;
    }
    // Restoring conf.depth keeps the run's change to 8 from reaching later tests in the same
    // process.
    void TearDown() override { conf.depth = saved_depth_; }

    static std::vector<std::string> lines_of(std::string const& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    int16_t saved_depth_ = 0;
};

// Depth 0 counts nothing, still reports success and prints nothing in either form.
TEST_F(perft_driver, depth_zero_counts_nothing_and_writes_nothing) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(perft<false>(0));
    EXPECT_TRUE(perft<true>(0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(perft_driver, reports_each_depth_on_standard_error) {
    for (bool split : {false, true}) {
        conf.depth = -1;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(split ? perft<true>(3) : perft<false>(3));
        std::vector<std::string> const lines = lines_of(testing::internal::GetCapturedStderr());
        // Three depths of six lines each make 18 lines.
        ASSERT_EQ(lines.size(), 18U);
        char const* const counts[] = {"20", "400", "8902"};
        for (int depth = 0; depth < 3; ++depth) {
            std::string const* block = &lines[static_cast<std::size_t>(depth) * 6];
            EXPECT_EQ(block[0],
                      "Calculating number of possible moves in " + std::to_string(depth + 1) + " plies:");
            EXPECT_EQ(block[1], std::string("Moves: ") + counts[depth]);
            // Times vary from run to run, so only each line's prefix and unit are checked.
            EXPECT_EQ(block[2].rfind("Took:  ", 0), 0U) << block[2];
            EXPECT_EQ(block[2].substr(block[2].size() - 3), " ms");
            EXPECT_EQ(block[3].rfind("Time/move: ", 0), 0U) << block[3];
            EXPECT_EQ(block[3].substr(block[3].size() - 3), " ns");
            EXPECT_EQ(block[4], "PASS");
            EXPECT_EQ(block[5], "");
        }
        // An unlimited configured depth becomes 8 as a side effect of counting.
        EXPECT_EQ(conf.depth, 8);
    }
}

TEST_F(perft_driver, counting_step_gives_its_stack_back) {
    perft_ctx ctx;
    EXPECT_EQ(ctx.killers.m1.u, 0U);
    EXPECT_EQ(ctx.killers.m2.u, 0U);
    for (move_info const& entry : ctx.moves) ASSERT_EQ(entry.m.u, 0U);
    position const p =
        test_support::from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    unsigned long long n = 0;
    perft<true>(ctx, 3, p, n);
    EXPECT_EQ(n, 97862U);
    // Each level gives back the moves it pushed, so after the call `move_ptr` is back at the start
    // of the array.
    EXPECT_EQ(ctx.move_ptr, ctx.moves);
    // Starting from 5 shows that the count is added to n, not assigned to it.
    n = 5;
    perft<false>(ctx, 2, p, n);
    EXPECT_EQ(n, 5U + 2039U);
    EXPECT_EQ(ctx.move_ptr, ctx.moves);
}

// The captured pawn shields the king on b3 from the bishop on f7: the
// en-passant capture c5d6 is illegal and must be missing from both forms.
TEST_F(perft_driver, counting_step_drops_en_passant_that_opens_a_diagonal) {
    position const p = test_support::from_fen("8/5bk1/8/2Pp4/8/1K6/8/8 w - d6");
    perft_ctx ctx;
    // The same context serves both forms and all depths; this works only because each call gives
    // its stack back.
    for (bool split : {false, true}) {
        unsigned long long one_ply = 0;
        unsigned long long six_plies = 0;
        if (split) {
            perft<true>(ctx, 1, p, one_ply);
            perft<true>(ctx, 6, p, six_plies);
        } else {
            perft<false>(ctx, 1, p, one_ply);
            perft<false>(ctx, 6, p, six_plies);
        }
        // Eight legal moves at one ply, so c5d6 is not among them.
        EXPECT_EQ(one_ply, 8U) << "split " << split;
        EXPECT_EQ(six_plies, 824064U) << "split " << split;
    }
}

}  // namespace
