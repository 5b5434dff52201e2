#ifndef VALKORINE_TESTS_EVAL_EVAL_FIXTURE_HPP
#define VALKORINE_TESTS_EVAL_EVAL_FIXTURE_HPP

#include <gtest/gtest.h>

#include "core/position.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "support/board_setup.hpp"

// The start-up tables and a small pawn cache, as a mode has them before it evaluates.
class eval_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::init_engine_tables();
        pawn_hash_table.init(1);
    }
};

// The same position with the colours exchanged: ranks reversed, pieces recoloured, the other side
// to move.
inline position mirrored(position const& p) {
    position m = p;
    for (int c = 0; c < 2; ++c) {
        for (int t = pieces::pawn; t <= pieces::king; ++t)
            m.bitboards[1 - c].b[t] = __builtin_bswap64(p.bitboards[c].b[t]);
    }
    m.castle[color::white] = p.castle[color::black];
    m.castle[color::black] = p.castle[color::white];
    m.can_en_passant = p.can_en_passant ? static_cast<unsigned char>(p.can_en_passant ^ 56) : 0;
    m.c = p.other();
    m.update_derived();
    return m;
}

#endif
