#include "eval/endgame.hpp"

#include <algorithm>
#include <string_view>

#include "core/platform.hpp"
#include "core/tables.hpp"

namespace {

constexpr uint64_t light_squares = 0x55AA55AA55AA55AAULL;
constexpr uint64_t edge_files = 0x8181818181818181ULL;

// Every recognised ending has at most five men on the board, kings included.
constexpr int max_recognised_men = 5;

constexpr int piece_nibble(char letter) {
    switch (letter) {
        case 'P':
            return 0;
        case 'N':
            return 1;
        case 'B':
            return 2;
        case 'R':
            return 3;
        case 'Q':
            return 4;
        default:
            return -1;  // the king is not counted
    }
}

// The material of both sides as ten 4-bit counts (White's pawns to queens, then Black's), written
// as the pieces of each side, e.g. signature("KBP", "KB").
constexpr uint64_t signature(std::string_view white, std::string_view black) {
    uint64_t sig = 0;
    for (char letter : white) {
        if (piece_nibble(letter) >= 0) sig += 1ULL << (4 * piece_nibble(letter));
    }
    for (char letter : black) {
        if (piece_nibble(letter) >= 0) sig += 1ULL << (4 * (5 + piece_nibble(letter)));
    }
    return sig;
}

uint64_t signature(position const& p) {
    uint64_t sig = 0;
    for (int c = 0; c < 2; ++c) {
        for (int t = pieces::pawn; t <= pieces::queen; ++t) {
            sig |= popcount(p.bitboards[c].b[t]) << (4 * (5 * c + t - 1));
        }
    }
    return sig;
}

bool is_light(uint64_t set) { return (set & light_squares) != 0; }

// The end-game piece-square balance, White minus Black, without material.
short pst_balance(position const& p) {
    return static_cast<short>(p.base_eval.eg() + p.material[color::black].eg() -
                              p.material[color::white].eg());
}

short fifth(short v) { return static_cast<short>(v / 5); }

// A lone rook pawn is a draw when the defending king stands in its front span.
bool rook_pawn_held(position const& p, color::type strong) {
    uint64_t const pawn = p.bitboards[strong].b[pieces::pawn];
    int const defender = p.king_pos[opponent(strong)];
    return (pawn & edge_files) && ((passed_pawns[strong][bitscan(pawn)] >> defender) & 1);
}

// Bishop and rook pawn against king is a draw when the defending king holds the corner and the
// bishop cannot cover the promotion square.
bool wrong_bishop_held(position const& p, color::type strong) {
    uint64_t const pawn = p.bitboards[strong].b[pieces::pawn];
    if (!(pawn & edge_files)) return false;
    int const file = static_cast<int>(bitscan(pawn)) % 8;
    int const promotion = (strong == color::white ? 56 : 0) + file;
    // The two-by-two corner in front of the promotion square.
    uint64_t const corner_files = file == 0 ? 0x0303030303030303ULL : 0xC0C0C0C0C0C0C0C0ULL;
    uint64_t const corner_ranks = strong == color::white ? 0xFFFF000000000000ULL : 0x000000000000FFFFULL;
    bool const king_in_corner = ((corner_files & corner_ranks) >> p.king_pos[opponent(strong)]) & 1;
    bool const bishop_covers = is_light(p.bitboards[strong].b[pieces::bishop]) == is_light(1ULL << promotion);
    return king_in_corner && !bishop_covers;
}

bool opposite_bishops(position const& p) {
    return is_light(p.bitboards[color::white].b[pieces::bishop]) !=
           is_light(p.bitboards[color::black].b[pieces::bishop]);
}

}  // namespace

int evaluate_KNBvK(position const& p, color::type strong) {
    constexpr int a1 = 0, h1 = 7, a8 = 56, h8 = 63;
    int const weak_king = p.king_pos[opponent(strong)];
    int const strong_king = p.king_pos[strong];
    int const knight = static_cast<int>(bitscan(p.bitboards[strong].b[pieces::knight]));
    auto const& distance = king_distance[weak_king];

    int const corner = is_light(p.bitboards[strong].b[pieces::bishop]) ? std::min(distance[a8], distance[h1])
                                                                       : std::min(distance[a1], distance[h8]);
    int x = weak_king % 8;
    if (x > 3) x = 7 - x;
    int y = weak_king / 8;
    if (y > 3) y = 7 - y;
    int const edge = std::min(x, y);

    return 20522 - 45 * corner - king_distance[knight][weak_king] -
           5 * king_distance[strong_king][weak_king] - 55 * edge;
}

bool evaluate_endgame(position const& p, short& result) {
    // Most positions have far more men than any recognised ending: answer them without counting
    // pieces by kind. The bound also keeps every count within its four bits.
    if (popcount(p.occupancy()) > max_recognised_men) return false;

    short const pos = pst_balance(p);
    switch (signature(p)) {
        case signature("K", "K"):
        case signature("KN", "K"):
        case signature("KB", "K"):
        case signature("K", "KN"):
        case signature("K", "KB"):
        case signature("KN", "KN"):
        case signature("KB", "KN"):
        case signature("KN", "KB"):
        case signature("KB", "KB"):
            result = 0;
            return true;

        case signature("KP", "K"):
            if (!rook_pawn_held(p, color::white)) return false;
            result = 0;
            return true;
        case signature("K", "KP"):
            if (!rook_pawn_held(p, color::black)) return false;
            result = 0;
            return true;

        case signature("KNB", "K"):
            result = static_cast<short>(evaluate_KNBvK(p, color::white));
            return true;
        case signature("K", "KNB"):
            result = static_cast<short>(-evaluate_KNBvK(p, color::black));
            return true;

        case signature("KBP", "K"):
            if (!wrong_bishop_held(p, color::white)) return false;
            result = fifth(pos);
            return true;
        case signature("K", "KBP"):
            if (!wrong_bishop_held(p, color::black)) return false;
            result = fifth(pos);
            return true;

        case signature("KBP", "KB"):
        case signature("KB", "KBP"):
            if (!opposite_bishops(p)) return false;
            result = fifth(pos);
            return true;

        case signature("KN", "KP"):
        case signature("KB", "KP"):
        case signature("KP", "KN"):
        case signature("KP", "KB"):
        case signature("KR", "KN"):
        case signature("KN", "KR"):
        case signature("KR", "KB"):
        case signature("KB", "KR"):
        case signature("KR", "KR"):
        case signature("KRN", "KR"):
        case signature("KR", "KRN"):
        case signature("KRB", "KR"):
        case signature("KR", "KRB"):
        case signature("KQ", "KQ"):
        case signature("KQB", "KQ"):
        case signature("KQ", "KQB"):
        case signature("KQ", "KNN"):
        case signature("KNN", "KQ"):
            result = fifth(pos);
            return true;

        case signature("KQN", "KQ"):
        case signature("KQ", "KBB"):
            result = static_cast<short>(pos + 100);
            return true;
        case signature("KQ", "KQN"):
        case signature("KBB", "KQ"):
            result = static_cast<short>(pos - 100);
            return true;

        default:
            return false;
    }
}
