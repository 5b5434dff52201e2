// The default evaluation values. Kept apart from the rules in eval_values.cpp so that an edition
// with other defaults replaces this file alone.
#include "core/definitions.hpp"
#include "core/eval_values.hpp"

namespace eval_values {

void init() {
    material_values[pieces::none] = score(0, 0);
    material_values[pieces::pawn] = score(68, 73);
    material_values[pieces::knight] = score(316, 340);
    material_values[pieces::bishop] = score(356, 369);
    material_values[pieces::rook] = score(474, 584);
    material_values[pieces::queen] = score(1142, 1018);
    material_values[pieces::king] = score(20000, 20000);

    double_bishop = score(39, 36);
    passed_pawn_advance_power = score(210, 158);
    passed_pawn_king_distance[0] = score(0, 4);
    passed_pawn_king_distance[1] = score(0, 2);

    doubled_pawn_base[0][0] = score(7, 9);
    doubled_pawn_base[0][1] = score(1, 1);
    doubled_pawn_base[0][2] = score(1, 3);
    doubled_pawn_base[0][3] = score(1, 3);
    doubled_pawn_base[1][0] = score(9, 0);
    doubled_pawn_base[1][1] = score(3, 0);
    doubled_pawn_base[1][2] = score(0, 0);
    doubled_pawn_base[1][3] = score(0, 0);

    passed_pawn_base[0] = score(3, 8);
    passed_pawn_base[1] = score(0, 2);
    passed_pawn_base[2] = score(0, 0);
    passed_pawn_base[3] = score(0, 0);

    isolated_pawn_base[0][0] = score(15, 2);
    isolated_pawn_base[0][1] = score(4, 0);
    isolated_pawn_base[0][2] = score(3, 0);
    isolated_pawn_base[0][3] = score(4, 0);
    isolated_pawn_base[1][0] = score(7, 16);
    isolated_pawn_base[1][1] = score(1, 2);
    isolated_pawn_base[1][2] = score(2, 0);
    isolated_pawn_base[1][3] = score(0, 0);

    connected_pawn_base[0][0] = score(0, 1);
    connected_pawn_base[0][1] = score(0, 0);
    connected_pawn_base[0][2] = score(0, 0);
    connected_pawn_base[0][3] = score(0, 0);
    connected_pawn_base[1][0] = score(5, 1);
    connected_pawn_base[1][1] = score(0, 0);
    connected_pawn_base[1][2] = score(0, 0);
    connected_pawn_base[1][3] = score(0, 0);

    candidate_passed_pawn_base[0] = score(9, 18);
    candidate_passed_pawn_base[1] = score(0, 0);
    candidate_passed_pawn_base[2] = score(3, 6);
    candidate_passed_pawn_base[3] = score(3, 6);

    backward_pawn_base[0][0] = score(9, 0);
    backward_pawn_base[0][1] = score(3, 0);
    backward_pawn_base[0][2] = score(2, 0);
    backward_pawn_base[0][3] = score(1, 0);
    backward_pawn_base[1][0] = score(9, 7);
    backward_pawn_base[1][1] = score(0, 2);
    backward_pawn_base[1][2] = score(2, 0);
    backward_pawn_base[1][3] = score(3, 1);

    pawn_shield[0] = score(31, 2);
    pawn_shield[1] = score(17, 1);
    pawn_shield[2] = score(11, 0);
    pawn_shield_attack[0] = score(5, 0);
    pawn_shield_attack[1] = score(4, 0);
    pawn_shield_attack[2] = score(4, 0);

    absolute_pin[pieces::none] = score(0, 0);
    absolute_pin[pieces::pawn] = score(1, 1);
    absolute_pin[pieces::knight] = score(1, 54);
    absolute_pin[pieces::bishop] = score(1, 0);
    absolute_pin[pieces::rook] = score(0, 0);
    absolute_pin[pieces::queen] = score(5, 5);
    absolute_pin[pieces::king] = score(0, 0);

    rooks_on_open_file = score(18, 11);
    rooks_on_half_open_file = score(6, 8);
    connected_rooks = score(4, 0);

    tropism[pieces::none] = score(0, 0);
    tropism[pieces::pawn] = score(0, 0);
    tropism[pieces::knight] = score(1, 0);
    tropism[pieces::bishop] = score(0, 0);
    tropism[pieces::rook] = score(4, 0);
    tropism[pieces::queen] = score(1, 1);
    tropism[pieces::king] = score(0, 0);

    short const attack_by_piece[6] = {0, 3, 17, 10, 15, 22};
    short const check_by_piece[6] = {0, 0, 0, 9, 16, 12};
    for (int t = 0; t < 6; ++t) {
        king_attack_by_piece[t] = attack_by_piece[t];
        king_check_by_piece[t] = check_by_piece[t];
    }
    king_melee_attack_by_rook = 3;
    king_melee_attack_by_queen = 33;
    king_attack_min[0] = 0;
    king_attack_min[1] = 0;
    king_attack_max[0] = 158;
    king_attack_max[1] = 103;
    king_attack_rise[0] = 1;
    king_attack_rise[1] = 1;
    king_attack_exponent[0] = 114;
    king_attack_exponent[1] = 100;
    king_attack_offset[0] = 20;
    king_attack_offset[1] = 96;
    king_attack_pawn_shield = 83;

    center_control = score(4, 0);
    rule_of_the_square = score(0, 6);
    passed_pawn_unhindered = score(3, 6);

    defended_by_pawn[pieces::none] = score(0, 0);
    defended_by_pawn[pieces::pawn] = score(3, 8);
    defended_by_pawn[pieces::knight] = score(5, 0);
    defended_by_pawn[pieces::bishop] = score(3, 0);
    defended_by_pawn[pieces::rook] = score(0, 1);
    defended_by_pawn[pieces::queen] = score(0, 4);

    attacked_piece[pieces::none] = score(0, 0);
    attacked_piece[pieces::pawn] = score(1, 8);
    attacked_piece[pieces::knight] = score(2, 17);
    attacked_piece[pieces::bishop] = score(7, 8);
    attacked_piece[pieces::rook] = score(4, 15);
    attacked_piece[pieces::queen] = score(17, 20);

    hanging_piece[pieces::none] = score(0, 0);
    hanging_piece[pieces::pawn] = score(7, 9);
    hanging_piece[pieces::knight] = score(9, 9);
    hanging_piece[pieces::bishop] = score(4, 19);
    hanging_piece[pieces::rook] = score(16, 14);
    hanging_piece[pieces::queen] = score(9, 39);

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
    knight_outposts[0] = score(20, 0);
    knight_outposts[1] = score(11, 20);
    bishop_outposts[0] = score(3, 2);
    bishop_outposts[1] = score(7, 12);
    // Only the middle-game parts of the trapped rook are set and tuned.
    trapped_rook[0] = score(-21, 0);
    trapped_rook[1] = score(-47, 0);
    trapped_bishop = score(-14, -9);

    update_derived();
}

}  // namespace eval_values
