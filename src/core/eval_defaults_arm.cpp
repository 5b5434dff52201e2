// The arm edition's default evaluation values: an older tuning of the same values, under the same
// rules (eval_values.cpp).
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
    // Turns the list into an array of exactly N elements, so a list with too many entries is a
    // compile error.
    std::copy(values, values + N, target);
}

}  // namespace

// Same shape as the default values but different numbers. update_derived is again called last, so
// any value derived from these is computed from this edition's numbers.
void init() {
    // Indexed by pieces::type, none to king. In each score the first number is the middle-game
    // part.
    assign(material_values, {score(0, 0), score(70, 79), score(366, 362), score(418, 377), score(477, 631),
                             score(1110, 1137), score(20000, 20000)});

    double_bishop = score(41, 35);
    passed_pawn_advance_power = score(210, 169);
    assign(passed_pawn_king_distance, {score(0, 5), score(0, 3)});

    // The two rows of each pawn table are assigned one at a time, four scores per row.
    assign(doubled_pawn_base[0], {score(17, 5), score(5, 1), score(2, 0), score(2, 0)});
    assign(doubled_pawn_base[1], {score(12, 1), score(0, 0), score(1, 0), score(0, 0)});

    assign(passed_pawn_base, {score(3, 9), score(0, 1), score(0, 0), score(1, 0)});

    assign(isolated_pawn_base[0], {score(12, 8), score(4, 2), score(1, 1), score(4, 0)});
    assign(isolated_pawn_base[1], {score(6, 19), score(2, 0), score(1, 0), score(2, 0)});

    assign(connected_pawn_base[0], {score(0, 4), score(0, 0), score(0, 1), score(0, 0)});
    assign(connected_pawn_base[1], {score(4, 3), score(0, 0), score(0, 0), score(0, 1)});

    assign(candidate_passed_pawn_base, {score(9, 21), score(0, 0), score(3, 6), score(3, 7)});

    assign(backward_pawn_base[0], {score(8, 4), score(2, 0), score(0, 0), score(2, 0)});
    assign(backward_pawn_base[1], {score(9, 7), score(1, 2), score(2, 1), score(0, 0)});

    assign(pawn_shield, {score(36, 0), score(22, 0), score(15, 0)});
    assign(pawn_shield_attack, {score(3, 0), score(2, 0), score(2, 0)});

    // Seven entries, indexed by piece type like material_values.
    assign(absolute_pin,
           {score(0, 0), score(0, 3), score(0, 28), score(0, 0), score(0, 0), score(0, 2), score(0, 0)});

    rooks_on_open_file = score(27, 8);
    rooks_on_half_open_file = score(11, 2);
    connected_rooks = score(4, 0);

    assign(tropism,
           {score(0, 0), score(1, 0), score(2, 1), score(0, 0), score(2, 0), score(1, 0), score(0, 0)});

    // Plain integer weights, six per table, for none through queen.
    assign(king_attack_by_piece, {0, 3, 14, 11, 16, 18});
    assign(king_check_by_piece, {0, 0, 1, 6, 4, 13});
    king_melee_attack_by_rook = 0;
    king_melee_attack_by_queen = 41;
    // Two values per setting, one for each member of the king-attack pair.
    assign(king_attack_min, {7, 0});
    assign(king_attack_max, {230, 99});
    assign(king_attack_rise, {1, 1});
    assign(king_attack_exponent, {108, 100});
    assign(king_attack_offset, {15, 100});
    king_attack_pawn_shield = 71;

    center_control = score(5, 0);
    rule_of_the_square = score(0, 6);
    passed_pawn_unhindered = score(3, 6);

    // Six scores each, indexed from none to queen, with index 0 at zero.
    assign(defended_by_pawn, {score(0, 0), score(3, 6), score(4, 0), score(4, 0), score(0, 2), score(0, 4)});
    assign(attacked_piece,
           {score(0, 0), score(2, 9), score(1, 15), score(10, 10), score(5, 10), score(13, 22)});
    assign(hanging_piece,
           {score(0, 0), score(3, 11), score(5, 0), score(5, 21), score(11, 14), score(14, 22)});

    // Four scores per piece: min, max, rise and offset.
    mobility_knight_min = score(-27, -46);
    mobility_knight_max = score(0, 1);
    mobility_knight_rise = score(4, 19);
    mobility_knight_offset = score(1, 0);
    mobility_bishop_min = score(-73, -16);
    mobility_bishop_max = score(0, 26);
    mobility_bishop_rise = score(6, 5);
    mobility_bishop_offset = score(0, 0);
    mobility_rook_min = score(-8, -57);
    mobility_rook_max = score(0, 9);
    mobility_rook_rise = score(22, 7);
    mobility_rook_offset = score(7, 2);
    mobility_queen_min = score(-27, -51);
    mobility_queen_max = score(0, 0);
    mobility_queen_rise = score(1, 50);
    mobility_queen_offset = score(0, 0);

    side_to_move = score(6, 0);
    rooks_on_rank_7 = score(1, 50);
    assign(knight_outposts, {score(15, 5), score(16, 21)});
    assign(bishop_outposts, {score(4, 2), score(9, 11)});
    // Only the middle-game parts of the trapped rook are set and tuned.
    assign(trapped_rook, {score(-24, 0), score(-63, 0)});
    // A single score, set directly.
    trapped_bishop = score(-17, -1);

    // Must follow every assignment above.
    update_derived();
}

}  // namespace eval_values
