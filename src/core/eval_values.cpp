/*
 * Holds the evaluation's tunable base values and builds the tables derived from them.
 * update_derived rebuilds every derived table from the base values, treating the middle-game and
 * end-game halves of each score separately. It must fill passed_pawn before the
 * advanced-passed-pawn table, which scales it. normalize compares some base values against derived
 * tables, so update_derived has to run on the current values first and again after anything
 * changed. init_pst spreads the half-board piece-square data over full boards for both colours.
 */
#include "core/eval_values.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/definitions.hpp"

namespace eval_values {

score material_values[7];
score double_bishop;
score passed_pawn_advance_power;
score passed_pawn_king_distance[2];
score doubled_pawn_base[2][4];
score passed_pawn_base[4];
score isolated_pawn_base[2][4];
score connected_pawn_base[2][4];
score candidate_passed_pawn_base[4];
score backward_pawn_base[2][4];
score pawn_shield[3];
score pawn_shield_attack[3];
score absolute_pin[7];
score rooks_on_open_file;
score rooks_on_half_open_file;
score connected_rooks;
score tropism[7];
short king_attack_by_piece[6];
short king_check_by_piece[6];
short king_melee_attack_by_rook;
short king_melee_attack_by_queen;
short king_attack_min[2];
short king_attack_max[2];
short king_attack_rise[2];
short king_attack_exponent[2];
short king_attack_offset[2];
short king_attack_pawn_shield;
score center_control;
score rule_of_the_square;
score passed_pawn_unhindered;
score defended_by_pawn[6];
score attacked_piece[6];
score hanging_piece[6];
score mobility_knight_min;
score mobility_knight_max;
score mobility_knight_rise;
score mobility_knight_offset;
score mobility_bishop_min;
score mobility_bishop_max;
score mobility_bishop_rise;
score mobility_bishop_offset;
score mobility_rook_min;
score mobility_rook_max;
score mobility_rook_rise;
score mobility_rook_offset;
score mobility_queen_min;
score mobility_queen_max;
score mobility_queen_rise;
score mobility_queen_offset;
score side_to_move;
score rooks_on_rank_7;
score knight_outposts[2];
score bishop_outposts[2];
score trapped_rook[2];
score trapped_bishop;

score initial_material;
int phase_transition_material_begin;
int phase_transition_material_end;
short phase_transition_duration;
score doubled_pawn[2][8];
score passed_pawn[8];
score isolated_pawn[2][8];
score connected_pawn[2][8];
score candidate_passed_pawn[8];
score backward_pawn[2][8];
score mobility_knight[9];
score mobility_bishop[14];
score mobility_rook[15];
score mobility_queen[28];
score king_attack[200];
short insufficient_material_threshold;
score advanced_passed_pawn[8][6];

namespace {

// Truncates toward zero into T. Tuned values can push a result out of T's range, where a plain
// conversion is undefined: such results saturate instead, and NaN counts as 0.
template <typename T>
T truncate_to(double v) {
    if (std::isnan(v)) return 0;
    // The bounds as doubles: 2^64 for the top of uint64_t, where the integer maximum itself is not
    // representable.
    constexpr double upper = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
    constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
    if (v >= upper) return std::numeric_limits<T>::max();
    if (v <= lower) return std::numeric_limits<T>::min();
    return static_cast<T>(v);
}

// Unlike truncate_to this does not saturate: the integer conversion keeps the value modulo 2^16,
// so a result beyond short's range comes back as a different number.
short wrap(int64_t v) { return static_cast<short>(v); }

using part = short score::*;
// The two halves of a score, middle game first, end game second. Each loop over parts applies the
// same rule to each half independently, so the halves never mix.
constexpr part parts[2] = {&score::mg_, &score::eg_};

// Builds a capped linear curve per half. Counts up to offset get min; above it the entry is min +
// (i - offset) * rise, never more than max. For example min -20, rise 5, offset 2, max 30: i = 3
// gives -15, i = 12 gives 30, and i = 13 would give 35 but is capped at 30.
template <int N>
void fill_mobility(score (&table)[N], score min, score max, score rise, score offset) {
    for (part p : parts) {
        for (int i = 0; i < N; ++i) {
            if (i <= offset.*p) {
                table[i].*p = min.*p;
            } else {
                // The sum is taken in int and wrapped to short before the cap, so max is compared
                // against the wrapped value.
                short const rising = wrap(min.*p + (i - offset.*p) * rise.*p);
                table[i].*p = std::min(max.*p, rising);
            }
        }
    }
}

// Penalty tables hold negated base amounts (sign -1), bonus tables the amounts as given.
void fill_file_table(score (&table)[8], score const (&base)[4], short sign) {
    table[0] = base[0] * sign;
    for (int f = 1; f < 4; ++f) table[f] = table[f - 1] + base[f] * sign;
    for (int f = 0; f < 4; ++f) table[7 - f] = table[f];
}

// Per half, entries up to king_attack_offset are 0. Above it, an entry is min + rise * d^(exponent
// / 100), with d its distance past the offset, capped at max + min. For example min 0, rise 10,
// exponent 150, offset 5: entry 9 has d = 4, 4^1.5 = 8, giving 80.
void fill_king_attack() {
    for (int p = 0; p < 2; ++p) {
        part const field = parts[p];
        int64_t const cap = king_attack_max[p] + king_attack_min[p];
        double const exponent = king_attack_exponent[p] / 100.0;
        for (int i = 0; i < 200; ++i) {
            if (i <= king_attack_offset[p]) {
                king_attack[i].*field = 0;
                continue;
            }
            double const d = i - king_attack_offset[p];
            uint64_t const v =
                truncate_to<uint64_t>(king_attack_min[p] + king_attack_rise[p] * std::pow(d, exponent));
            king_attack[i].*field =
                cap < 0 || v > static_cast<uint64_t>(cap) ? wrap(cap) : wrap(static_cast<int64_t>(v));
        }
    }
}

// Each file's passed-pawn value is scaled by 1 + k^(power / 100) for advance k. With a power above
// 0, k = 0 keeps the plain file value; with power 200 and a file value of 10, k = 3 gives (1 + 9)
// * 10 = 100.
void fill_advanced_passed_pawn() {
    for (part p : parts) {
        double const exponent = passed_pawn_advance_power.*p / 100.0;
        for (int f = 0; f < 8; ++f) {
            for (int k = 0; k < 6; ++k) {
                advanced_passed_pawn[f][k].*p =
                    truncate_to<short>((1.0 + std::pow(k, exponent)) * passed_pawn[f].*p);
            }
        }
    }
}

}  // namespace

void update_derived() {
    // One side's starting material: a queen, eight pawns, and two each of knights, bishops and
    // rooks.
    initial_material =
        material_values[pieces::queen] + material_values[pieces::pawn] * 8 +
        (material_values[pieces::knight] + material_values[pieces::bishop] + material_values[pieces::rook]) *
            2;
    // Twice the middle-game part, so it covers both sides' starting material.
    phase_transition_material_begin = 2 * initial_material.mg_;
    phase_transition_material_end = 1000;
    // Converted through wrap, so a difference beyond short's range is not saturated.
    phase_transition_duration = wrap(phase_transition_material_begin - phase_transition_material_end);

    fill_mobility(mobility_knight, mobility_knight_min, mobility_knight_max, mobility_knight_rise,
                  mobility_knight_offset);
    fill_mobility(mobility_bishop, mobility_bishop_min, mobility_bishop_max, mobility_bishop_rise,
                  mobility_bishop_offset);
    fill_mobility(mobility_rook, mobility_rook_min, mobility_rook_max, mobility_rook_rise,
                  mobility_rook_offset);
    fill_mobility(mobility_queen, mobility_queen_min, mobility_queen_max, mobility_queen_rise,
                  mobility_queen_offset);

    fill_king_attack();

    // The larger end-game value of a single knight or a single bishop.
    insufficient_material_threshold =
        std::max(material_values[pieces::knight].eg_, material_values[pieces::bishop].eg_);

    fill_file_table(passed_pawn, passed_pawn_base, 1);
    fill_file_table(candidate_passed_pawn, candidate_passed_pawn_base, 1);
    // Row 0 and row 1 of each two-row table are filled from the matching base rows. Doubled,
    // isolated and backward pawns become penalties and connected pawns bonuses.
    for (int opposed = 0; opposed < 2; ++opposed) {
        fill_file_table(connected_pawn[opposed], connected_pawn_base[opposed], 1);
        fill_file_table(doubled_pawn[opposed], doubled_pawn_base[opposed], -1);
        fill_file_table(isolated_pawn[opposed], isolated_pawn_base[opposed], -1);
        fill_file_table(backward_pawn[opposed], backward_pawn_base[opposed], -1);
    }

    fill_advanced_passed_pawn();
}

// Fails when any material value exceeds the next type's, from pawn up to queen, or when any
// mobility table's last entry is negative. It reads mobility tables, so it needs update_derived to
// have run.
bool sane() {
    for (part p : parts) {
        for (int t = pieces::pawn; t < pieces::queen; ++t) {
            if (material_values[t].*p > material_values[t + 1].*p) return false;
        }
        // The entry for the largest count each piece's table holds: 8, 13, 14 and 27.
        score const last_mobility[] = {mobility_knight[8], mobility_bishop[13], mobility_rook[14],
                                       mobility_queen[27]};
        for (score const& s : last_mobility) {
            if (s.*p < 0) return false;
        }
    }
    return true;
}

namespace {

// Only ever lowers: a value at or below the bound is left alone and reports no change.
bool lower_to(short& value, short bound) {
    if (value <= bound) return false;
    value = bound;
    return true;
}

// Entries 1 to 3 of a four-entry base table may not exceed a third of entry 0.
bool normalize_base(score (&base)[4]) {
    bool changed = false;
    for (part p : parts) {
        // Integer division truncates toward zero. A base[0] of 10 gives a bound of 3, and -10
        // gives -3.
        short const bound = static_cast<short>(base[0].*p / 3);
        for (int i = 1; i < 4; ++i) changed |= lower_to(base[i].*p, bound);
    }
    return changed;
}

// Each entry may not exceed the one before it.
bool normalize_falling(score (&values)[3]) {
    bool changed = false;
    for (part p : parts) {
        // Going upward, each entry is compared with the one already lowered, so {5, 8, 9} becomes
        // {5, 5, 5}.
        for (int i = 1; i < 3; ++i) changed |= lower_to(values[i].*p, values[i - 1].*p);
    }
    return changed;
}

}  // namespace

bool normalize() {
    bool changed = false;
    changed |= normalize_base(passed_pawn_base);
    changed |= normalize_base(candidate_passed_pawn_base);
    for (int row = 0; row < 2; ++row) {
        changed |= normalize_base(isolated_pawn_base[row]);
        changed |= normalize_base(doubled_pawn_base[row]);
        changed |= normalize_base(connected_pawn_base[row]);
        changed |= normalize_base(backward_pawn_base[row]);
    }

    // The last table entry is min(max, curve), so a max above it is one the curve never reaches.
    // Lowering max to that entry leaves the table unchanged once update_derived runs again.
    for (part p : parts) {
        changed |= lower_to(mobility_knight_max.*p, mobility_knight[8].*p);
        changed |= lower_to(mobility_bishop_max.*p, mobility_bishop[13].*p);
        changed |= lower_to(mobility_rook_max.*p, mobility_rook[14].*p);
        changed |= lower_to(mobility_queen_max.*p, mobility_queen[27].*p);
    }

    // The same reasoning for the king-attack curve. If max + min exceeds the last entry, max is
    // cut so their sum equals that entry.
    for (int p = 0; p < 2; ++p) {
        short const top = king_attack[199].*parts[p];
        if (king_attack_max[p] + king_attack_min[p] > top) {
            king_attack_max[p] = static_cast<short>(top - king_attack_min[p]);
            changed = true;
        }
    }

    changed |= normalize_falling(pawn_shield);
    changed |= normalize_falling(pawn_shield_attack);
    return changed;
}

}  // namespace eval_values

namespace pst_data {

// clang-format off
score const pawn_values[32] = {
    score(0, 0),    score(0, 0),   score(0, 0),  score(0, 0),
    score(-15, 0),  score(-5, 0),  score(-5, 0), score(-5, 0),
    score(-13, 0),  score(-2, 0),  score(0, 0),  score(0, 0),
    score(-10, 0),  score(0, 0),   score(5, 0),  score(10, 0),
    score(-10, 0),  score(-3, 0),  score(3, 0),  score(5, 0),
    score(-10, 0),  score(-5, 0),  score(-2, 0), score(0, 0),
    score(-10, 0),  score(-5, 0),  score(-2, 0), score(0, 0),
    score(0, 0),    score(0, 0),   score(0, 0),  score(0, 0)};

score const knight_values[32] = {
    score(-50, -40), score(-43, -34), score(-36, -27), score(-30, -20),
    score(-40, -34), score(-25, -27), score(-15, -15), score(-10, -5),
    score(-20, -27), score(-10, -15), score(0, -2),    score(5, 2),
    score(-10, -20), score(0, -5),    score(10, 2),    score(15, 5),
    score(-5, -20),  score(5, -5),    score(15, 2),    score(20, 5),
    score(-5, -27),  score(5, -15),   score(15, -2),   score(20, 2),
    score(-40, -34), score(-10, -27), score(0, -15),   score(5, -5),
    score(-55, -40), score(-20, -35), score(-15, -27), score(-10, -20)};

score const bishop_values[32] = {
    score(-15, -25), score(-15, -15), score(-13, -12), score(-8, -10),
    score(-7, -15),  score(0, -10),   score(-2, -7),   score(0, -5),
    score(-5, -12),  score(-2, -7),   score(3, -5),    score(2, -2),
    score(-3, -10),  score(0, -5),    score(2, -4),    score(7, 2),
    score(-3, -10),  score(0, -5),    score(2, -4),    score(7, 2),
    score(-5, -12),  score(-2, -7),   score(3, -5),    score(2, -2),
    score(-7, -15),  score(0, -10),   score(-2, -7),   score(0, -5),
    score(-7, -25),  score(-7, -15),  score(-5, -12),  score(-3, -10)};

score const rook_values[32] = {
    score(-3, 0), score(-1, 0), score(1, 0), score(3, 0),
    score(-4, 0), score(-2, 0), score(0, 0), score(2, 0),
    score(-4, 0), score(-2, 0), score(0, 0), score(2, 0),
    score(-4, 0), score(-2, 0), score(0, 0), score(2, 0),
    score(-4, 0), score(-2, 0), score(0, 0), score(2, 0),
    score(-4, 0), score(-2, 0), score(0, 0), score(2, 0),
    score(-3, 0), score(-1, 0), score(1, 0), score(3, 0),
    score(-4, 0), score(-2, 0), score(0, 0), score(2, 0)};

score const queen_values[32] = {
    score(-1, -30), score(0, -20), score(0, -10), score(0, -5),
    score(0, -20),  score(0, -10), score(0, -5),  score(0, 0),
    score(0, -10),  score(0, -5),  score(0, 0),   score(1, 0),
    score(0, -5),   score(0, 0),   score(1, 0),   score(1, 5),
    score(0, -5),   score(0, 0),   score(1, 0),   score(1, 5),
    score(0, -10),  score(0, -5),  score(0, 0),   score(1, 0),
    score(0, -20),  score(0, -10), score(0, -5),  score(0, 0),
    score(-1, -30), score(0, -20), score(0, -10), score(0, -5)};

score const king_values[32] = {
    score(45, -55),  score(50, -35), score(40, -15),  score(20, -5),
    score(40, -35),  score(45, -15), score(25, 0),    score(15, 10),
    score(20, -15),  score(25, 0),   score(15, 10),   score(-5, 30),
    score(15, -5),   score(20, 10),  score(0, 30),    score(-15, 50),
    score(0, -5),    score(15, 10),  score(-5, 30),   score(-20, 50),
    score(-5, -15),  score(0, 0),    score(-15, 10),  score(-30, 30),
    score(-15, -35), score(-5, -15), score(-20, 0),   score(-35, 10),
    score(-20, -55), score(-15, -35), score(-30, -15), score(-40, -5)};
// clang-format on

}  // namespace pst_data

score pst[2][7][64];

// Source tables are indexed by piece type. The none slot is null and the loop starts at pawn, so
// it is never read, and pst[colour][none] stays zero.
void init_pst() {
    score const* const sources[7] = {nullptr,
                                     pst_data::pawn_values,
                                     pst_data::knight_values,
                                     pst_data::bishop_values,
                                     pst_data::rook_values,
                                     pst_data::queen_values,
                                     pst_data::king_values};
    for (int t = pieces::pawn; t <= pieces::king; ++t) {
        // Entry i is rank i / 4 and file i % 4, written to that file and its mirror 7 - file. For
        // example i = 5 is rank 1, file 1, filling squares 9 and 14.
        for (int i = 0; i < 32; ++i) {
            int const rank = i / 4;
            int const file = i % 4;
            pst[color::white][t][rank * 8 + file] = sources[t][i];
            pst[color::white][t][rank * 8 + 7 - file] = sources[t][i];
        }
        // Black's square s takes White's 63 - s, a half-turn of the board. Since every row is
        // mirrored, this equals flipping ranks only: Black's square 8 gets White's 55, which holds
        // the same value as White's 48.
        for (int s = 0; s < 64; ++s) pst[color::black][t][s] = pst[color::white][t][63 - s];
    }
}
