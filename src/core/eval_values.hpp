#ifndef VALKORINE_CORE_EVAL_VALUES_HPP
#define VALKORINE_CORE_EVAL_VALUES_HPP

#include "core/score.hpp"

// Every number of the static evaluation. Base values have defaults (init) and are changed by the
// tuner; the derived values below them are recomputed from the base values by update_derived,
// which must run after any base value changes and before the next evaluation. Arrays by piece
// type run from pieces::none to pieces::king (7 entries) or to pieces::queen (6 entries).
namespace eval_values {

// Base values.
extern score material_values[7];
extern score double_bishop;
extern score passed_pawn_advance_power;
extern score passed_pawn_king_distance[2];
extern score doubled_pawn_base[2][4];
extern score passed_pawn_base[4];
extern score isolated_pawn_base[2][4];
extern score connected_pawn_base[2][4];
extern score candidate_passed_pawn_base[4];
extern score backward_pawn_base[2][4];
extern score pawn_shield[3];
extern score pawn_shield_attack[3];
extern score absolute_pin[7];
extern score rooks_on_open_file;
extern score rooks_on_half_open_file;
extern score connected_rooks;
extern score tropism[7];
extern short king_attack_by_piece[6];
extern short king_check_by_piece[6];
extern short king_melee_attack_by_rook;
extern short king_melee_attack_by_queen;
// Entry 0 parametrises the middle-game part of king_attack, entry 1 the end-game part.
extern short king_attack_min[2];
extern short king_attack_max[2];
extern short king_attack_rise[2];
extern short king_attack_exponent[2];
extern short king_attack_offset[2];
extern short king_attack_pawn_shield;
extern score center_control;
extern score rule_of_the_square;
extern score passed_pawn_unhindered;
extern score defended_by_pawn[6];
extern score attacked_piece[6];
extern score hanging_piece[6];
extern score mobility_knight_min;
extern score mobility_knight_max;
extern score mobility_knight_rise;
extern score mobility_knight_offset;
extern score mobility_bishop_min;
extern score mobility_bishop_max;
extern score mobility_bishop_rise;
extern score mobility_bishop_offset;
extern score mobility_rook_min;
extern score mobility_rook_max;
extern score mobility_rook_rise;
extern score mobility_rook_offset;
extern score mobility_queen_min;
extern score mobility_queen_max;
extern score mobility_queen_rise;
extern score mobility_queen_offset;
extern score side_to_move;
extern score rooks_on_rank_7;
extern score knight_outposts[2];
extern score bishop_outposts[2];
extern score trapped_rook[2];
extern score trapped_bishop;

// Derived values. The pawn-structure tables of two rows are indexed [opposed][file].
extern score initial_material;
extern int phase_transition_material_begin;
extern int phase_transition_material_end;
extern short phase_transition_duration;
extern score doubled_pawn[2][8];
extern score passed_pawn[8];
extern score isolated_pawn[2][8];
extern score connected_pawn[2][8];
extern score candidate_passed_pawn[8];
extern score backward_pawn[2][8];
extern score mobility_knight[9];
extern score mobility_bishop[14];
extern score mobility_rook[15];
extern score mobility_queen[28];
extern score king_attack[200];
extern short insufficient_material_threshold;
// [file][advance], advance 0 for a pawn on its second rank up to 5 on its seventh.
extern score advanced_passed_pawn[8][6];

// Sets every base value to its default, then update_derived().
void init();
// Recomputes every derived value from the base values.
void update_derived();
// Whether the values are fit for tuning; reads derived values.
bool sane();
// Lowers base values that break the ordering rules; true when anything changed. Does not
// recompute the derived values.
bool normalize();

}  // namespace eval_values

// Piece-square source data: half boards from White's side, entry rank * 4 + file (files a to d;
// e to h mirror them).
namespace pst_data {
extern score const pawn_values[32];
extern score const knight_values[32];
extern score const bishop_values[32];
extern score const rook_values[32];
extern score const queen_values[32];
extern score const king_values[32];
}  // namespace pst_data

// [colour][piece type][square]; both colours hold values of the same sign (the position subtracts
// Black's). Filled by init_pst.
extern score pst[2][7][64];

void init_pst();

#endif
