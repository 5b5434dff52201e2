#ifndef VALKORINE_CORE_FEN_HPP
#define VALKORINE_CORE_FEN_HPP

#include <string>

#include "core/position.hpp"

// Reads the first four FEN fields (placement, side to move, castling rights, en-passant square);
// any clock fields after them are ignored. On success `p` holds the position and the result is
// true. On failure `p` is left exactly as it was, the result is false and, when `error` is not
// null, it receives the reason.
//
// Every accepted position is one the engine can play from: one king per side, kings apart, the
// side not to move not in check, no pawn on the first or last rank, at most eight pawns and
// sixteen pieces a side (which keeps move lists within max_moves). An en-passant square that
// holds a piece names no capture and is dropped. Castling rights and the en-passant square are
// otherwise taken as given.
bool parse_fen_noclock(std::string const& fen, position& p, std::string* error);

// The four FEN fields of the position, separated by single blanks.
std::string position_to_fen_noclock(position const& p);

#endif
