#ifndef VALKORINE_TESTS_SUPPORT_RANDOM_POSITIONS_HPP
#define VALKORINE_TESTS_SUPPORT_RANDOM_POSITIONS_HPP

// Positions of seeded random games: every phase of the game and piece placements that no one
// chose by hand, the same ones at every run. The start-up tables must be built first.

#include <random>
#include <vector>

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/moves.hpp"
#include "core/position.hpp"
#include "core/util.hpp"

namespace test_support {

inline std::vector<position> random_positions(int games, int plies_per_game, unsigned seed = 20240611) {
    std::vector<position> out;
    std::mt19937 rng(seed);
    for (int game = 0; game < games; ++game) {
        position p;
        for (int ply = 0; ply < plies_per_game; ++ply) {
            check_map const check(p);
            move_info moves[max_moves];
            move_info* end = moves;
            calculate_moves(p, end, check);
            if (end == moves) break;
            apply_move(p, moves[rng() % static_cast<unsigned>(end - moves)].m);
            out.push_back(p);
        }
    }
    return out;
}

}  // namespace test_support

#endif
