/*
 * Tests attacks on a square and builds the check map for the side to move. Every test looks
 * outward from the target square: slider magic lookups from the king meet enemy rooks, bishops or
 * queens, and the pawn and knight tables meet pawns and knights standing on attacking squares.
 * check_map writes, for each enemy piece that checks or pins, a code onto its square and the
 * squares between it and the king. legal_by_check_map then judges a move by comparing two of those
 * bytes.
 */
#include "core/detect_check.hpp"

#include <cstring>

#include "core/magic.hpp"
#include "core/platform.hpp"
#include "core/tables.hpp"

// Clearing ignore from the occupancy only lets rays pass through that square; the enemy bitboards
// are untouched, so an enemy piece there still attacks. For example, a king stepping from e1 to
// f1, tested with e1 ignored, is seen in check from a rook on a1.
bool detect_check(position const& p, color::type c, unsigned char king, unsigned char ignore) {
    bitboard const& enemy = p.bitboards[1 - c];
    uint64_t const occupancy = (p.bitboards[0].b[0] | p.bitboards[1].b[0]) & ~(1ULL << ignore);

    uint64_t const diagonal = enemy.b[pieces::bishop] | enemy.b[pieces::queen];
    if ((bishop_magic(king, occupancy) & diagonal) | (pawn_control[c][king] & enemy.b[pieces::pawn])) {
        return true;
    }
    uint64_t const straight = enemy.b[pieces::rook] | enemy.b[pieces::queen];
    if (rook_magic(king, occupancy) & straight) {
        return true;
    }
    return (possible_knight_moves[king] & enemy.b[pieces::knight]) != 0;
}

// Ignoring the king's own square changes nothing, since the lookups start from it.
bool detect_check(position const& p, color::type c) {
    auto const king = static_cast<unsigned char>(p.king_pos[c]);
    return detect_check(p, c, king, king);
}

// Tests knights only.
bool detect_check_knights(position const& p, color::type c, unsigned char king) {
    return (possible_knight_moves[king] & p.bitboards[1 - c].b[pieces::knight]) != 0;
}

namespace {

// A second line reaching the king turns its byte into double_check_code, whose bit 6 no single
// code has: square codes run from 0x80 to 0xBF.
void mark_king(check_map& map, unsigned int king, unsigned char code) {
    map.board[king] = map.board[king] ? double_check_code : code;
}

// Records the lines from the given enemy pieces to the king. Two or more own
// pieces in between neither check nor pin; one is pinned; none means check.
void record_lines(check_map& map, uint64_t attackers, unsigned int king, uint64_t own) {
    // Each pass takes the lowest attacker and clears its bit. blockers & (blockers - 1) is nonzero
    // only with two or more own pieces, for example 0b0100 & 0b0011 = 0 means one blocker, which
    // is a pin. With two or more the line is skipped.
    while (attackers) {
        auto const square = static_cast<unsigned int>(bitscan_unset(attackers));
        uint64_t between = between_squares[square][king];
        uint64_t const blockers = between & own;
        if (blockers & (blockers - 1)) {
            continue;
        }
        // Marking the attacker's square along with the squares between lets a capture as well as a
        // block match the check code. A pinned piece's own square is also marked, so it may move
        // along its line.
        unsigned char const code = check_map_code(square);
        map.board[square] = code;
        while (between) {
            map.board[bitscan_unset(between)] = code;
        }
        if (!blockers) {
            mark_king(map, king, code);
        }
    }
}

}  // namespace

// A knight check cannot be blocked, so only the knight's square and the king are marked.
void calc_check_map_knight(check_map& map, unsigned char king, unsigned char knight) {
    unsigned char const code = check_map_code(knight);
    map.board[knight] = code;
    mark_king(map, king, code);
}

// Enemy pieces stop the lookups, so a line passes any number of own pieces; record_lines then
// counts them.
check_map::check_map(position const& p) : check(0), multiple(false) {
    std::memset(board, 0, sizeof board);
    color::type const c = p.c;
    auto const king = static_cast<unsigned int>(p.king_pos[c]);
    bitboard const& own = p.bitboards[c];
    bitboard const& enemy = p.bitboards[1 - c];

    // Only enemy pieces block the lookups: own pieces on a line are what
    // tells a pin from a check.
    uint64_t const enemy_pieces = enemy.b[0];
    record_lines(*this, rook_magic(king, enemy_pieces) & (enemy.b[pieces::rook] | enemy.b[pieces::queen]),
                 king, own.b[0]);
    // Adjacent enemy pawns that attack the king are passed in with the diagonal sliders and
    // recorded through the same line logic.
    uint64_t const diagonal =
        (bishop_magic(king, enemy_pieces) & (enemy.b[pieces::bishop] | enemy.b[pieces::queen])) |
        (pawn_control[c][king] & enemy.b[pieces::pawn]);
    record_lines(*this, diagonal, king, own.b[0]);

    uint64_t knights = possible_knight_moves[king] & enemy.b[pieces::knight];
    while (knights) {
        calc_check_map_knight(*this, static_cast<unsigned char>(king),
                              static_cast<unsigned char>(bitscan_unset(knights)));
    }

    // The king's byte ends as 0, one checker's code, or 0xC0 after two checks; multiple reads bit
    // 6, which only the double-check code has.
    check = board[king];
    multiple = (check & 0x40) != 0;
}
