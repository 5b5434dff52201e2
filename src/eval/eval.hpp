#ifndef VALKORINE_EVAL_EVAL_HPP
#define VALKORINE_EVAL_EVAL_HPP

#include <string>

#include "core/definitions.hpp"
#include "core/position.hpp"

// The categories under which the explanation records the evaluation's terms.
namespace eval_detail {
enum type {
    material,
    imbalance,
    pst,
    pawn_structure,
    pawn_shield,
    passed_pawns,
    king_attack,
    king_tropism,
    mobility,
    center_control,
    absolute_pins,
    defended_by_pawn,
    attacked_pieces,
    hanging_pieces,
    connected_rooks,
    rooks_on_open_file,
    rooks_on_7h_rank,
    drawishness,
    outposts,
    double_bishop,
    side_to_move,
    trapped_rook,
    trapped_bishop,
    max
};
}

// The static evaluation in centipawns from the side to move's view. Safe on all search threads at
// once: it writes only its locals and the pawn-structure cache.
short evaluate_full(position const& p);

// What a move of the side to move gains in material and piece-square values, tapered by the phase
// before the move. Assumes a generated (legal) move.
short evaluate_move(position const& p, move const& m);

// The evaluation broken down by term and colour, as a table of text lines; for a recognised
// endgame the single line "Endgame: " and its value.
std::string explain_eval(position const& p);

#endif
