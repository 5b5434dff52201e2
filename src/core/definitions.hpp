#ifndef VALKORINE_CORE_DEFINITIONS_HPP
#define VALKORINE_CORE_DEFINITIONS_HPP

#include <cstddef>
#include <cstdint>

// Squares are numbered rank * 8 + file: a1 = 0, h1 = 7, a2 = 8, h8 = 63.

namespace pieces {
enum type : unsigned char { none = 0, pawn = 1, knight = 2, bishop = 3, rook = 4, queen = 5, king = 6 };
}

namespace color {
enum type { white = 0, black = 1 };
}

// The other colour.
inline constexpr color::type opponent(color::type c) { return static_cast<color::type>(1 - c); }

// One colour's square sets: b[0] all its pieces, b[pieces::pawn] to b[pieces::king] by piece type,
// b[7] the squares its pawns attack.
struct bitboard {
    uint64_t b[8];
};

namespace move_flags {
inline constexpr unsigned char enpassant = 1;
inline constexpr unsigned char castle = 2;
inline constexpr unsigned char pawn_double_move = 4;
inline constexpr unsigned char promotion_mask = 0x38;
inline constexpr unsigned char promotion_shift = 3;
}  // namespace move_flags

// Eight bytes that compare and copy as one 64-bit value `u`. The three padding bytes take part in
// every comparison, so they must stay zero: clear move buffers before generating into them when
// their moves are compared later. The empty move has u == 0.
struct move {
    union {
        struct {
            unsigned char flags;  // move_flags: en passant, castling, double step, promotion type << 3
            pieces::type piece;   // the moving piece
            unsigned char source;
            unsigned char target;
            pieces::type captured_piece;  // none for a quiet move
            unsigned char padding[3];
        };
        uint64_t u;
    };

    pieces::type promotion() const {
        return static_cast<pieces::type>((flags & move_flags::promotion_mask) >> move_flags::promotion_shift);
    }
    bool empty() const { return u == 0; }
    bool operator==(move const& o) const { return u == o.u; }
    bool operator!=(move const& o) const { return u != o.u; }
};
static_assert(sizeof(move) == 8, "a move must be one 64-bit word");

// A generated move and its ordering key (higher sorts first).
struct move_info {
    move m;
    int sort;
};

// The one bound of every move list: more than any position's number of legal moves (218).
inline constexpr std::size_t max_moves = 256;

#endif
