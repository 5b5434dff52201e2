#ifndef VALKORINE_TESTS_CORE_CHESS_SETUP_HPP
#define VALKORINE_TESTS_CORE_CHESS_SETUP_HPP

#include <string>

#include <gtest/gtest.h>

#include "core/eval_values.hpp"
#include "core/fen.hpp"
#include "core/magic.hpp"
#include "core/position.hpp"
#include "core/zobrist.hpp"

// The start-up tables every position and move generator reads, built once per test program.
inline void init_chess_tables() {
    static bool const done = [] {
        init_magic();
        eval_values::init();
        init_pst();
        init_zobrist_tables();
        return true;
    }();
    (void)done;
}

// A position from a FEN that the test takes as given.
inline position fen_position(std::string const& fen) {
    init_chess_tables();
    position p;
    std::string error;
    EXPECT_TRUE(parse_fen_noclock(fen, p, &error)) << fen << ": " << error;
    return p;
}

#endif
