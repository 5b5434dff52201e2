/*
 * Exercises pv_entry_pool and the helpers that work on its chains of entries. Variations are built
 * bottom-up: each entry from get() receives its move and the chain built so far through append, so
 * the first move ends up at the head. The pool tests follow where entries go when lines are
 * released, cleared, replaced and cloned. The position tests store moves in a small transposition
 * table and check how pv_to_string prints a chain and how extend_pv_from_tt lengthens one by
 * following legal stored moves.
 */
#include "search/pvlist.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "search/hash.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;
using test_support::make_move;

// The moves of a variation, up to its end.
std::vector<move> moves_of(pv_entry const* pv) {
    std::vector<move> moves;
    // Stops at a null link or at the first empty entry, so an emptied entry ends the variation
    // even while it still links further entries.
    for (; pv && !pv->empty(); pv = pv->next()) moves.push_back(pv->best_move());
    return moves;
}

move knight_move(unsigned char source, unsigned char target) {
    move m{};
    // Only piece and squares are set; these moves serve as distinct values and are never played.
    m.piece = pieces::knight;
    m.source = source;
    m.target = target;
    return m;
}

class pv_pool_test : public ::testing::Test {
protected:
    // A variation of the given moves, built as the searches build them: bottom-up.
    pv_entry* chain(std::vector<move> const& moves) {
        pv_entry* child = nullptr;
        for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
            pv_entry* const parent = pool.get();
            pool.append(parent, *it, child);
            child = parent;
        }
        return child;
    }

    pv_entry_pool pool;
    move const a = knight_move(1, 18), b = knight_move(57, 42), c = knight_move(6, 21),
               d = knight_move(62, 45);
};

TEST_F(pv_pool_test, entries_come_back_first_released_first_taken) {
    pv_entry* const fresh = pool.get();
    EXPECT_TRUE(fresh->empty());
    EXPECT_EQ(fresh->next(), nullptr);

    pv_entry* const pv = chain({a, b, c});
    pv_entry* const second = pv->next();
    pv_entry* const third = second->next();
    pool.release(fresh);
    pool.release(pv);
    std::vector<pv_entry*> taken;
    for (int i = 0; i < 4; ++i) taken.push_back(pool.get());
    // Both releases land on the free list in order: fresh first, then the whole three-entry chain
    // in link order, so releasing a head hands back its line too.
    EXPECT_EQ(taken, (std::vector<pv_entry*>{fresh, pv, second, third}));
    // A reused entry comes back reset, though it last held a's move and a link.
    EXPECT_TRUE(pv->empty());
    EXPECT_EQ(pv->next(), nullptr);
    for (pv_entry* entry : taken) pool.release(entry);
}

TEST_F(pv_pool_test, clear_pv_move_releases_the_line_behind) {
    pv_entry* const pv = chain({a, b, c});
    pv_entry* const second = pv->next();
    pv_entry* const third = second->next();
    // The head stays allocated and is emptied; only its tail goes back to the pool.
    pool.clear_pv_move(pv);
    EXPECT_TRUE(pv->empty());
    EXPECT_EQ(pv->next(), nullptr);
    // The free list grew by the two entries behind it.
    EXPECT_EQ(pool.get(), second);
    EXPECT_EQ(pool.get(), third);
    pool.release(pv);
    pool.release(second);
    pool.release(third);
}

TEST_F(pv_pool_test, append_and_set_pv_move_replace_the_line) {
    pv_entry* const pv = chain({a, b, c});
    // Setting the move the entry already holds keeps the line behind it; a different move, d,
    // drops that line.
    pool.set_pv_move(pv, a);
    EXPECT_EQ(moves_of(pv), (std::vector<move>{a, b, c}));
    pool.set_pv_move(pv, d);
    EXPECT_EQ(moves_of(pv), (std::vector<move>{d}));

    pv_entry* const child = chain({c, b});
    pool.append(pv, a, child);
    EXPECT_EQ(moves_of(pv), (std::vector<move>{a, c, b}));

    // Cloning gives distinct entries with the same moves; a null variation clones to null.
    pv_entry* const copy = pool.clone(pv);
    EXPECT_EQ(moves_of(copy), moves_of(pv));
    EXPECT_NE(copy, pv);
    EXPECT_EQ(pool.clone(nullptr), nullptr);
    pool.release(copy);
    pool.release(pv);
}

class pv_position_test : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        ASSERT_TRUE(transposition_table.init_if_needed(8));
        transposition_table.clear_data();
    }
    void TearDown() override { pool.release(pv); }

    // Stores m as the move of position p, shallow, as a quiescence node would.
    static void store_move(position const& p, move const& m) {
        transposition_table.store(get_zobrist_hash(p), 1, 0, 0, -31000, 31000, m, 0, 0);
    }

    position start;
    pv_entry_pool pool;
    pv_entry* pv = nullptr;
};

TEST_F(pv_position_test, pv_to_string_writes_each_move_and_a_blank) {
    move const e4 = make_move(start, "e2", "e4", move_flags::pawn_double_move);
    position after = start;
    apply_move(after, e4);
    move const e5 = make_move(after, "e7", "e5", move_flags::pawn_double_move);
    pv = pool.get();
    pool.append(pv, e5, nullptr);
    pv_entry* const root = pool.get();
    pool.append(root, e4, pv);
    pv = root;

    // With true, each move is written in long algebraic form and followed by one blank; with
    // false, each move takes a padded column, as the second string shows.
    EXPECT_EQ(pv_to_string(pv, start, true), "e2e4 e7e5 ");
    EXPECT_EQ(pv_to_string(pv, start, false), " e2-e4    e7-e5   ");
    EXPECT_EQ(pv_to_string(nullptr, start, true), "");
    pool.clear_pv_move(pv);
    EXPECT_EQ(pv_to_string(pv, start, true), "");
}

TEST_F(pv_position_test, extend_pv_from_tt_follows_legal_stored_moves) {
    position p = start;
    move const e4 = make_move(p, "e2", "e4", move_flags::pawn_double_move);
    apply_move(p, e4);
    move const e5 = make_move(p, "e7", "e5", move_flags::pawn_double_move);
    store_move(p, e5);
    apply_move(p, e5);
    move const nf3 = make_move(p, "g1", "f3");
    store_move(p, nf3);
    apply_move(p, nf3);
    store_move(p, knight_move(20, 37));  // no black knight on e3: not legal here

    pv = pool.get();
    pool.append(pv, e4, nullptr);
    // The limit counts the whole variation: e4 alone grows by one stored move to two; with 10 it
    // takes Nf3 as well, then stops at the illegal stored move.
    extend_pv_from_tt(pv, start, 2);
    EXPECT_EQ(moves_of(pv), (std::vector<move>{e4, e5}));
    extend_pv_from_tt(pv, start, 10);
    EXPECT_EQ(moves_of(pv), (std::vector<move>{e4, e5, nf3}));
    extend_pv_from_tt(pv, start, 2);  // already long enough
    EXPECT_EQ(moves_of(pv), (std::vector<move>{e4, e5, nf3}));
}

TEST_F(pv_position_test, extend_pv_from_tt_reuses_an_empty_tail_and_drops_its_stale_line) {
    position p = start;
    move const d4 = make_move(p, "d2", "d4", move_flags::pawn_double_move);
    apply_move(p, d4);
    move const d5 = make_move(p, "d7", "d5", move_flags::pawn_double_move);
    store_move(p, d5);

    pv_entry* const stale = pool.get();
    pool.append(stale, knight_move(1, 18), nullptr);
    pv_entry* const tail = pool.get();
    pool.append(tail, move{}, stale);  // an empty entry that still links a line
    pv = pool.get();
    pool.append(pv, d4, tail);

    // The empty tail entry receives d5 rather than a fresh entry being taken, and the stale knight
    // move it linked is dropped.
    extend_pv_from_tt(pv, start, 10);
    EXPECT_EQ(moves_of(pv), (std::vector<move>{d4, d5}));
    EXPECT_EQ(pv->next(), tail);
    EXPECT_EQ(tail->next(), nullptr);

    pv_entry* const empty = pool.get();
    extend_pv_from_tt(empty, start, 10);  // nothing to extend from
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(empty->next(), nullptr);
    pool.release(empty);
}

}  // namespace
