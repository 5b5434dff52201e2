#ifndef VALKORINE_TESTS_SUPPORT_BOARD_SETUP_HPP
#define VALKORINE_TESTS_SUPPORT_BOARD_SETUP_HPP

// Test and benchmark helpers: the start-up tables, and positions written as
// FEN (placement, side to move, castling rights, en-passant square; clocks
// ignored). Input is trusted: a bad piece letter stops by assertion.

#include <cassert>
#include <cctype>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "core/definitions.hpp"
#include "core/eval_values.hpp"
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

inline pieces::type piece_of_letter(char letter) {
    switch (std::tolower(static_cast<unsigned char>(letter))) {
        case 'p':
            return pieces::pawn;
        case 'n':
            return pieces::knight;
        case 'b':
            return pieces::bishop;
        case 'r':
            return pieces::rook;
        case 'q':
            return pieces::queen;
        case 'k':
            return pieces::king;
        default:
            assert(!"bad piece letter");
            return pieces::none;
    }
}

inline position from_fen(std::string const& fen) {
    std::istringstream fields(fen);
    std::string placement, side, rights = "-", en_passant = "-";
    fields >> placement >> side >> rights >> en_passant;

    position p;
    p.clear_bitboards();
    int rank = 7;
    int file = 0;
    for (char ch : placement) {
        if (ch == '/') {
            --rank;
            file = 0;
        } else if (std::isdigit(static_cast<unsigned char>(ch))) {
            file += ch - '0';
        } else {
            color::type const c = std::isupper(static_cast<unsigned char>(ch)) ? color::white : color::black;
            p.bitboards[c].b[piece_of_letter(ch)] |= 1ULL << (rank * 8 + file);
            ++file;
        }
    }
    p.c = side == "b" ? color::black : color::white;
    p.castle[color::white] = 0;
    p.castle[color::black] = 0;
    for (char ch : rights) {
        switch (ch) {
            case 'K':
                p.castle[color::white] |= castles::kingside;
                break;
            case 'Q':
                p.castle[color::white] |= castles::queenside;
                break;
            case 'k':
                p.castle[color::black] |= castles::kingside;
                break;
            case 'q':
                p.castle[color::black] |= castles::queenside;
                break;
            default:
                break;
        }
    }
    p.can_en_passant = en_passant == "-" ? 0 : static_cast<unsigned char>(square_of(en_passant));
    p.update_derived();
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
