#ifndef VALKORINE_CORE_TABLES_HPP
#define VALKORINE_CORE_TABLES_HPP

#include <array>
#include <cstdint>

using square_sets = std::array<uint64_t, 64>;

// Precomputed square tables, constant data built at compile time. North is rank up, east file up;
// a ray excludes its own square and runs to the board's edge.

extern square_sets const ray_n;
extern square_sets const ray_ne;
extern square_sets const ray_e;
extern square_sets const ray_se;
extern square_sets const ray_s;
extern square_sets const ray_sw;
extern square_sets const ray_w;
extern square_sets const ray_nw;

extern square_sets const possible_king_moves;
extern square_sets const possible_knight_moves;

// [colour][square]: the two diagonal squares one rank ahead of a pawn of that colour (filled for
// the first and last ranks too).
extern std::array<square_sets, 2> const pawn_control;

// Squares strictly between two squares on a common rank, file or diagonal; empty otherwise.
extern std::array<square_sets, 64> const between_squares;

// The larger of the rank and the file difference.
extern std::array<std::array<short, 64>, 64> const king_distance;

// By colour: the rank a double step crosses, and the rank from which a pawn can capture en passant.
inline constexpr uint64_t pawn_double_move[2] = {0xffULL << 16, 0xffULL << 40};
inline constexpr uint64_t pawn_enpassant[2] = {0xffULL << 32, 0xffULL << 24};

// Rook corners whose rook carries the castling right, by colour.
inline constexpr unsigned char kingside_rook_origin[2] = {7, 63};
inline constexpr unsigned char queenside_rook_origin[2] = {0, 56};

// ---- Square tables that only the evaluation reads ----
// "Ahead" is towards rank 8 for White and towards rank 1 for Black; [colour][square] where a
// colour is given.

// The front span: every square ahead on the pawn's file and both neighbouring files.
extern std::array<square_sets, 2> const passed_pawns;
// The squares ahead on the pawn's own file.
extern std::array<square_sets, 2> const doubled_pawns;
// [square]: both neighbouring files, all ranks.
extern square_sets const isolated_pawns;
// Neighbouring files on the pawn's rank and the rank behind it, within ranks 2 to 7.
extern std::array<square_sets, 2> const connected_pawns;
// Neighbouring files strictly ahead, within ranks 2 to 7.
extern std::array<square_sets, 2> const forward_pawn_attack;
// [defender's colour][king square]: the king's moves and the same squares one rank further ahead.
extern std::array<square_sets, 2> const king_attack_zone;
// [bishop's colour][bishop square]: the square on which an enemy pawn shuts the bishop in, if any.
extern std::array<square_sets, 2> const trapped_bishop;
// 7 minus the king distance.
extern std::array<std::array<short, 64>, 64> const proximity;
// [defender][side to move][defender's king square]: the squares of ranks 2 to 7 on which an enemy
// pawn is caught by that king.
extern std::array<std::array<square_sets, 2>, 2> const rule_of_the_square;

#endif
