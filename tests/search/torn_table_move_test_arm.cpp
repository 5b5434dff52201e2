/*
 * Checks that a transposition-table entry mixing two moves is never played and never shows up in a
 * reported variation. Each of Black's root moves leads to a White position whose entry is stored
 * interleaved from a castling and a king step, and the lookup then yields castling onto e2. Two
 * entry depths are tried: one deep enough for its move to enter the variation, one only good for
 * move ordering. A full search then runs from the root. Its best move, and each variation the
 * callback records, are replayed move by move from the root and checked for legality.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/moves.hpp"
#include "core/relaxed_word.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "hash_entry_access.hpp"
#include "search/hash.hpp"
#include "search_fixture.hpp"

namespace {

// Every variation that the search reports, move by move.
struct variation_recorder final : new_best_move_callback_base {
    // One entry per report, in the order the search reported them.
    std::vector<std::vector<move>> variations;

    void on_new_best_move(position const&, int, int, int, unsigned long long, duration const&,
                          pv_entry const* pv) override {
        std::vector<move>& line = variations.emplace_back();
        // Follows the pv chain until it ends in null or in an empty entry.
        for (; pv && !pv->empty(); pv = pv->next()) line.push_back(pv->best_move());
    }
};

class torn_table_move : public search_fixture {};

TEST_F(torn_table_move, is_never_played_nor_reported) {
    // White to move after each of Black's king moves: White's king may castle or step to e2. The
    // mixture of the two is castling onto e2, which the board cannot make sense of.
    position const root = test_support::from_fen("4k3/8/8/8/8/8/8/4K2R b K -");
    move_info root_moves[max_moves];
    move_info* root_end = root_moves;
    calculate_moves(root, root_end, check_map(root));
    ASSERT_GT(root_end - root_moves, 1);

    struct depth_case {
        char const* what;
        unsigned short depth;  // the torn entry's depth, from the first store
    } const cases[] = {
        {"a hit whose move would enter the variation", 400},
        {"an entry whose move would be tried first", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        transposition_table.clear_data();
        for (move_info const* it = root_moves; it != root_end; ++it) {
            position reply = root;
            apply_move(reply, it->m);
            move const castling = test_support::make_move(reply, "e1", "g1", move_flags::castle);
            move const step = test_support::make_move(reply, "e1", "e2");
            uint64_t const key = get_zobrist_hash(reply);
            // Every White reply position gets its own torn entry, so whichever root move the
            // search tries, it meets one.
            hash_entry_access::store_interleaved(transposition_table, key, c.depth, castling, step, 0);

            move torn = castling;
            torn.target = step.target;
            move found{};
            short eval = 0;
            short full_eval = 0;
            // The lookup's result type is ignored here; only the move it hands back is compared.
            transposition_table.lookup(key, 1, 0, -31000, 31000, eval, found, full_eval);
            ASSERT_EQ(found, torn) << "the torn entry passes the key check";
        }

        // Cleared so the stop flag cannot cut this search short.
        do_abort = false;
        variation_recorder recorder;
        calc_manager manager;
        position p = root;
        seen_positions seen(get_zobrist_hash(p));
        calc_result const result =
            manager.calc(p, duration::seconds(60), duration::seconds(60), 1, seen, 0, recorder);

        EXPECT_TRUE(validate_move(root, result.best_move));
        ASSERT_FALSE(recorder.variations.empty());
        for (std::vector<move> const& line : recorder.variations) {
            position q = root;
            for (move const& m : line) {
                bool const legal = validate_move(q, m);
                EXPECT_TRUE(legal) << move_to_long_algebraic(m) << " in a reported variation";
                // Replay stops at the first illegal move, since the moves after it cannot be
                // applied to the board.
                if (!legal) break;
                apply_move(q, m);
            }
        }
    }
}

}  // namespace
