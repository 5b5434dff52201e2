// The default evaluation values. Kept apart from the rules in eval_values.cpp so that an edition
// with other defaults replaces this file alone.
#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "core/definitions.hpp"
#include "core/eval_values.hpp"

namespace eval_values {

namespace {

// Sets a whole array from the list of its values.
template <typename T, std::size_t N>
void assign(T (&target)[N], std::type_identity_t<T const (&)[N]> values) {
    // The list is turned into an array of exactly N elements, so a list longer than the array does
    // not compile.
    std::copy(values, values + N, target);
}

}  // namespace

// Sets the default values and then calls update_derived, which must run after them. A value
// changed later needs another update_derived call for anything derived from it.
void init() {
    // Seven entries, indexed by pieces::type from none to king. In each score the first part is
    // the middle-game part, as the trapped-rook note below shows.
    assign(material_values, {score(0, 0), score(68, 73), score(316, 340), score(356, 369), score(474, 584),
                             score(1142, 1018), score(20000, 20000)});

    double_bishop = score(39, 36);
    passed_pawn_advance_power = score(210, 158);
    assign(passed_pawn_king_distance, {score(0, 4), score(0, 2)});

    // The [0] and [1] rows of the two-row pawn tables are set separately, four scores each.
    assign(doubled_pawn_base[0], {score(7, 9), score(1, 1), score(1, 3), score(1, 3)});
    assign(doubled_pawn_base[1], {score(9, 0), score(3, 0), score(0, 0), score(0, 0)});

    assign(passed_pawn_base, {score(3, 8), score(0, 2), score(0, 0), score(0, 0)});

    assign(isolated_pawn_base[0], {score(15, 2), score(4, 0), score(3, 0), score(4, 0)});
    assign(isolated_pawn_base[1], {score(7, 16), score(1, 2), score(2, 0), score(0, 0)});

    assign(connected_pawn_base[0], {score(0, 1), score(0, 0), score(0, 0), score(0, 0)});
    assign(connected_pawn_base[1], {score(5, 1), score(0, 0), score(0, 0), score(0, 0)});

    assign(candidate_passed_pawn_base, {score(9, 18), score(0, 0), score(3, 6), score(3, 6)});

    assign(backward_pawn_base[0], {score(9, 0), score(3, 0), score(2, 0), score(1, 0)});
    assign(backward_pawn_base[1], {score(9, 7), score(0, 2), score(2, 0), score(3, 1)});

    assign(pawn_shield, {score(31, 2), score(17, 1), score(11, 0)});
    assign(pawn_shield_attack, {score(5, 0), score(4, 0), score(4, 0)});

    // Seven entries, indexed by piece type like material_values.
    assign(absolute_pin,
           {score(0, 0), score(1, 1), score(1, 54), score(1, 0), score(0, 0), score(5, 5), score(0, 0)});

    rooks_on_open_file = score(18, 11);
    rooks_on_half_open_file = score(6, 8);
    connected_rooks = score(4, 0);

    assign(tropism,
           {score(0, 0), score(0, 0), score(1, 0), score(0, 0), score(4, 0), score(1, 1), score(0, 0)});

    // Plain integers, not scores. Six entries indexed from none to queen, so the king has no
    // entry.
    assign(king_attack_by_piece, {0, 3, 17, 10, 15, 22});
    assign(king_check_by_piece, {0, 0, 0, 9, 16, 12});
    king_melee_attack_by_rook = 3;
    king_melee_attack_by_queen = 33;
    // Two-element pairs, one value each for the two members of each king-attack setting.
    assign(king_attack_min, {0, 0});
    assign(king_attack_max, {158, 103});
    assign(king_attack_rise, {1, 1});
    assign(king_attack_exponent, {114, 100});
    assign(king_attack_offset, {20, 96});
    king_attack_pawn_shield = 83;

    center_control = score(4, 0);
    rule_of_the_square = score(0, 6);
    passed_pawn_unhindered = score(3, 6);

    // Six scores each, indexed from none to queen. Index 0 stays zero.
    assign(defended_by_pawn, {score(0, 0), score(3, 8), score(5, 0), score(3, 0), score(0, 1), score(0, 4)});
    assign(attacked_piece,
           {score(0, 0), score(1, 8), score(2, 17), score(7, 8), score(4, 15), score(17, 20)});
    assign(hanging_piece, {score(0, 0), score(7, 9), score(9, 9), score(4, 19), score(16, 14), score(9, 39)});

    // Each piece's mobility is set by four scores, named min, max, rise and offset.
    mobility_knight_min = score(0, -23);
    mobility_knight_max = score(35, 4);
    mobility_knight_rise = score(15, 10);
    mobility_knight_offset = score(0, 2);
    mobility_bishop_min = score(-26, -63);
    mobility_bishop_max = score(19, 0);
    mobility_bishop_rise = score(5, 10);
    mobility_bishop_offset = score(0, 0);
    mobility_rook_min = score(-11, -56);
    mobility_rook_max = score(0, 0);
    mobility_rook_rise = score(6, 6);
    mobility_rook_offset = score(6, 2);
    mobility_queen_min = score(-27, -57);
    mobility_queen_max = score(0, 0);
    mobility_queen_rise = score(1, 39);
    mobility_queen_offset = score(0, 0);

    side_to_move = score(6, 1);
    rooks_on_rank_7 = score(0, 45);
    assign(knight_outposts, {score(20, 0), score(11, 20)});
    assign(bishop_outposts, {score(3, 2), score(7, 12)});
    // Only the middle-game parts of the trapped rook are set and tuned.
    assign(trapped_rook, {score(-21, 0), score(-47, 0)});
    // Set directly, since it is a single score rather than an array.
    trapped_bishop = score(-14, -9);

    // Must stay the last step of init.
    update_derived();
}

}  // namespace eval_values
