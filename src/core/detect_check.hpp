#ifndef VALKORINE_CORE_DETECT_CHECK_HPP
#define VALKORINE_CORE_DETECT_CHECK_HPP

#include "core/definitions.hpp"
#include "core/position.hpp"

// Whether the square `king` is attacked by the side other than `c`, with the
// square `ignore` treated as empty (a piece standing there still attacks).
// Testing a king step with its own square ignored sees the slider whose line
// runs through the king's old square.
bool detect_check(position const& p, color::type c, unsigned char king, unsigned char ignore);

// Whether colour c's own king is attacked.
bool detect_check(position const& p, color::type c);

// Whether an enemy knight of colour c's opponent attacks the square.
bool detect_check_knights(position const& p, color::type c, unsigned char king);

// Check and pin lines towards the king of the side to move, one byte per
// square: 0 on no line, else the square of the enemy piece that owns the
// line with bit 7 set. A non-king move is legal with respect to checks and
// pins by comparing two of these bytes (see legal_by_check_map).
struct check_map {
    unsigned char board[64];
    unsigned char check;  // 0, the checker's code, or 0xC0 for a double check
    bool multiple;

    explicit check_map(position const& p);
};

inline constexpr unsigned char double_check_code = 0xC0;

inline unsigned char check_map_code(unsigned int square) { return static_cast<unsigned char>(square | 0x80); }

void calc_check_map_knight(check_map& map, unsigned char king, unsigned char knight);

// The legality of a non-king move from source to target: a piece on no line
// moves freely, a pinned one stays on its line, and in check only a move
// onto the checking line (block or capture) by a piece on no line helps.
inline bool legal_by_check_map(check_map const& map, unsigned int source, unsigned int target) {
    unsigned char const from = map.board[source];
    if (!map.check) {
        return !from || from == map.board[target];
    }
    return !from && map.board[target] == map.check;
}

#endif
