/*
 * Checks that pv_move_picker, given a root position and its principal variation, offers the
 * variation's third move in the position reached by the first two. It does so only when the second
 * move captures and the third takes back on the same square. The fixture plays Bb5, exd4 and Nxd4
 * in turn, keeping the position before each move. line() turns a list of moves into a pool chain
 * for update_pv. A variation shorter than three moves, or none at all, leaves the earlier answer
 * in place.
 */
#include "search/pv_move_picker.hpp"

#include <gtest/gtest.h>

#include <iterator>

#include "core/util.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::make_move;

// White to move; Bb5 exd4 Nxd4 is the line the picker is fed.
class pv_move_picker_test : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        p = from_fen("r1bqkbnr/1ppp1ppp/p1n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R w KQkq -");
        after_bb5 = p;
        bb5 = make_move(p, "f1", "b5");
        // Each move is built in the position it is played from, so the copies are advanced one
        // move at a time before the next move is made.
        apply_move(after_bb5, bb5);
        exd4 = make_move(after_bb5, "e5", "d4");
        after_exd4 = after_bb5;
        apply_move(after_exd4, exd4);
        nxd4 = make_move(after_exd4, "f3", "d4");
    }
    void TearDown() override { pool.release(pv); }

    pv_entry* line(std::initializer_list<move> moves) {
        pool.release(pv);
        pv = nullptr;
        // Walking the moves backwards makes each new entry the parent of the line built so far, so
        // {bb5, exd4, nxd4} ends with pv at the bb5 entry.
        for (auto it = std::rbegin(moves); it != std::rend(moves); ++it) {
            pv_entry* const parent = pool.get();
            pool.append(parent, *it, pv);
            pv = parent;
        }
        return pv;
    }

    position p, after_bb5, after_exd4;
    move bb5{}, exd4{}, nxd4{};
    pv_entry_pool pool;
    pv_entry* pv = nullptr;
    pv_move_picker picker;
};

TEST_F(pv_move_picker_test, answers_the_expected_capture_with_the_recapture) {
    EXPECT_TRUE(picker.can_use_move_from_pv(after_exd4).empty());
    picker.update_pv(p, line({bb5, exd4, nxd4}));
    EXPECT_EQ(picker.can_use_move_from_pv(after_exd4), nxd4);

    // Another reply: another position.
    position other = after_bb5;
    apply_move(other, make_move(after_bb5, "a6", "b5"));
    EXPECT_TRUE(picker.can_use_move_from_pv(other).empty());

    // Too short a variation changes nothing.
    picker.update_pv(p, line({bb5, exd4}));
    picker.update_pv(p, nullptr);
    EXPECT_EQ(picker.can_use_move_from_pv(after_exd4), nxd4);
}

TEST_F(pv_move_picker_test, only_a_recapture_of_a_capture_is_answered) {
    // The reply captures nothing.
    move const nf6 = make_move(after_bb5, "g8", "f6");
    position after_nf6 = after_bb5;
    apply_move(after_nf6, nf6);
    picker.update_pv(p, line({bb5, nf6, make_move(after_nf6, "f3", "e5")}));
    EXPECT_TRUE(picker.can_use_move_from_pv(after_nf6).empty());

    // The answer captures elsewhere.
    picker.update_pv(p, line({bb5, exd4, make_move(after_exd4, "b5", "c6")}));
    EXPECT_TRUE(picker.can_use_move_from_pv(after_exd4).empty());

    // The answer captures nothing.
    picker.update_pv(p, line({bb5, exd4, make_move(after_exd4, "e1", "f1")}));
    EXPECT_TRUE(picker.can_use_move_from_pv(after_exd4).empty());
}

}  // namespace
