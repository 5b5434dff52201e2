#ifndef VALKORINE_TESTS_SUPPORT_BOARD_SETUP_HPP
#define VALKORINE_TESTS_SUPPORT_BOARD_SETUP_HPP

// Test and benchmark helpers: the start-up tables, and positions written as
// FEN (placement, side to move, castling rights, en-passant square; clocks
// ignored).

#include <cassert>
#include <mutex>
#include <string>
#include <string_view>

#include "core/definitions.hpp"
#include "core/eval_values.hpp"
#include "core/fen.hpp"
#include "core/magic.hpp"
#include "core/position.hpp"
#include "core/random.hpp"
#include "core/zobrist.hpp"

namespace test_support {

// What main builds before any mode runs, done once per test program.
inline void init_engine_tables() {
    static std::once_flag once;
    std::call_once(once, [] {
        init_magic();
        init_pst();
        eval_values::init();
        init_random(1);
        init_zobrist_tables();
    });
}

inline unsigned int square_of(std::string_view name) {
    return static_cast<unsigned int>((name[1] - '1') * 8 + (name[0] - 'a'));
}

// A position the test takes as given, read by the engine's FEN reader. Input is trusted: a FEN
// that the reader refuses stops by assertion.
inline position from_fen(std::string const& fen) {
    init_engine_tables();
    position p;
    [[maybe_unused]] bool const read = parse_fen_noclock(fen, p, nullptr);
    assert(read && "a FEN that the reader refuses");
    return p;
}

// A move from its squares, with the flags and captured piece of the position.
inline move make_move(position const& p, std::string_view from, std::string_view to,
                      unsigned char flags = 0) {
    move m;
    m.u = 0;
    m.source = static_cast<unsigned char>(square_of(from));
    m.target = static_cast<unsigned char>(square_of(to));
    m.piece = get_piece_on_square(p, p.c, m.source);
    m.captured_piece = get_piece_on_square(p, p.other(), m.target);
    m.flags = flags;
    if (flags & move_flags::enpassant) {
        m.captured_piece = pieces::pawn;
    }
    return m;
}

}  // namespace test_support

#endif
