/*
 * Builds the board's ray, step, line and distance tables at compile time, along with the square
 * sets that the evaluation reads. Square s stands at rank s / 8 and file s % 8, and each set is a
 * 64-bit word with bit r * 8 + f for each square it holds. Tables split by colour take colour 0 as
 * moving toward rank 7 and colour 1 toward rank 0.
 */
#include "core/tables.hpp"

namespace {

constexpr bool on_board(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

constexpr square_sets ray_table(int d_rank, int d_file) {
    square_sets t{};
    for (int s = 0; s < 64; ++s) {
        // Walks from s one step at a time until the edge, so s itself is left out: ray_table(1, 0)
        // of square 0 holds bits 8, 16 and so on up to 56.
        for (int r = s / 8 + d_rank, f = s % 8 + d_file; on_board(r, f); r += d_rank, f += d_file) {
            t[s] |= 1ULL << (r * 8 + f);
        }
    }
    return t;
}

// The squares one step of each offset away.
constexpr square_sets step_table(int const (&offsets)[8][2]) {
    // Offsets are {rank, file}, and steps that leave the board are dropped, so square 0 gets only
    // three king squares.
    square_sets t{};
    for (int s = 0; s < 64; ++s) {
        for (auto const& o : offsets) {
            int const r = s / 8 + o[0];
            int const f = s % 8 + o[1];
            if (on_board(r, f)) t[s] |= 1ULL << (r * 8 + f);
        }
    }
    return t;
}

constexpr int king_offsets[8][2] = {{1, -1}, {1, 0}, {1, 1}, {0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}};
constexpr int knight_offsets[8][2] = {{2, -1}, {2, 1}, {1, -2}, {1, 2}, {-1, -2}, {-1, 2}, {-2, -1}, {-2, 1}};

constexpr square_sets pawn_control_table(int ahead) {
    square_sets t{};
    for (int s = 0; s < 64; ++s) {
        int const r = s / 8 + ahead;
        // The two diagonal squares one rank ahead: s = 8 with ahead 1 gives only bit 17, because
        // file -1 is off the board, and squares on the far rank get none.
        for (int f : {s % 8 - 1, s % 8 + 1}) {
            if (on_board(r, f)) t[s] |= 1ULL << (r * 8 + f);
        }
    }
    return t;
}

constexpr int sign(int v) { return (v > 0) - (v < 0); }
constexpr int absolute(int v) { return v < 0 ? -v : v; }

constexpr std::array<square_sets, 64> between_table() {
    std::array<square_sets, 64> t{};
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            int const d_rank = b / 8 - a / 8;
            int const d_file = b % 8 - a % 8;
            bool const line = d_rank == 0 || d_file == 0 || absolute(d_rank) == absolute(d_file);
            // Only pairs on one rank, file or diagonal get squares; on such a line an index step
            // of sign(d_rank) * 8 + sign(d_file) never wraps to another file. For example, a = 0
            // and b = 27 give step 9 and the squares 9 and 18.
            if (a == b || !line) continue;
            int const step = sign(d_rank) * 8 + sign(d_file);
            for (int s = a + step; s != b; s += step) t[a][b] |= 1ULL << s;
        }
    }
    return t;
}

constexpr std::array<std::array<short, 64>, 64> distance_table() {
    std::array<std::array<short, 64>, 64> t{};
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            int const d_rank = absolute(a / 8 - b / 8);
            int const d_file = absolute(a % 8 - b % 8);
            // The larger of the rank gap and the file gap, which is the number of king moves: 3
            // for squares 0 and 27.
            t[a][b] = static_cast<short>(d_rank > d_file ? d_rank : d_file);
        }
    }
    return t;
}

}  // namespace

constinit square_sets const ray_n = ray_table(1, 0);
constinit square_sets const ray_ne = ray_table(1, 1);
constinit square_sets const ray_e = ray_table(0, 1);
constinit square_sets const ray_se = ray_table(-1, 1);
constinit square_sets const ray_s = ray_table(-1, 0);
constinit square_sets const ray_sw = ray_table(-1, -1);
constinit square_sets const ray_w = ray_table(0, -1);
constinit square_sets const ray_nw = ray_table(1, -1);

constinit square_sets const possible_king_moves = step_table(king_offsets);
constinit square_sets const possible_knight_moves = step_table(knight_offsets);

constinit std::array<square_sets, 2> const pawn_control = {pawn_control_table(1), pawn_control_table(-1)};

constinit std::array<square_sets, 64> const between_squares = between_table();

constinit std::array<std::array<short, 64>, 64> const king_distance = distance_table();

// ---- Square tables that only the evaluation reads ----

namespace {

constexpr uint64_t file_set(int file) { return 0x0101010101010101ULL << file; }
constexpr uint64_t rank_set(int rank) { return 0xffULL << (8 * rank); }
constexpr uint64_t inner_ranks = 0x00ffffffffffff00ULL;  // ranks 2 to 7, where pawns stand

constexpr uint64_t neighbour_files(int file) {
    return (file > 0 ? file_set(file - 1) : 0) | (file < 7 ? file_set(file + 1) : 0);
}

// The ranks strictly ahead of the rank, for colour c.
constexpr uint64_t ranks_ahead(int c, int rank) {
    uint64_t set = 0;
    for (int r = 0; r < 8; ++r) {
        if (c == 0 ? r > rank : r < rank) set |= rank_set(r);
    }
    return set;
}

template <typename Rule>
constexpr std::array<square_sets, 2> by_colour(Rule rule) {
    std::array<square_sets, 2> t{};
    for (int c = 0; c < 2; ++c) {
        for (int s = 0; s < 64; ++s) t[c][s] = rule(c, s / 8, s % 8);
    }
    return t;
}

constexpr square_sets isolated_table() {
    square_sets t{};
    for (int s = 0; s < 64; ++s) t[s] = neighbour_files(s % 8);
    return t;
}

constexpr uint64_t front_span(int c, int rank, int file) {
    return ranks_ahead(c, rank) & (file_set(file) | neighbour_files(file));
}

constexpr uint64_t front_file(int c, int rank, int file) { return ranks_ahead(c, rank) & file_set(file); }

// Neighbour files on the same rank or the rank behind, kept to inner_ranks; for colour 0 on rank 1
// file 0 only bit 9 is left, because rank 0 is cut off.
constexpr uint64_t connected_set(int c, int rank, int file) {
    if (rank == 0 || rank == 7) return 0;
    int const behind = c == 0 ? rank - 1 : rank + 1;
    return neighbour_files(file) & (rank_set(rank) | rank_set(behind)) & inner_ranks;
}

constexpr uint64_t forward_attack_set(int c, int rank, int file) {
    return neighbour_files(file) & ranks_ahead(c, rank) & inner_ranks;
}

constexpr std::array<square_sets, 2> king_zone_table() {
    square_sets const king = step_table(king_offsets);
    std::array<square_sets, 2> t{};
    for (int s = 0; s < 64; ++s) {
        // Shifting by 8 moves the king squares one rank further in the colour's direction, and
        // bits shifted past the edge fall off the word. A colour 0 king on 4 gets 3, 5, 11, 12, 13
        // and, from the shift, 19, 20, 21.
        t[0][s] = king[s] | king[s] << 8;
        t[1][s] = king[s] | king[s] >> 8;
    }
    return t;
}

constexpr std::array<square_sets, 2> trapped_bishop_table() {
    // {bishop square, trapping pawn square} for White; Black's are the mirror images by rank.
    constexpr int traps[6][2] = {{48, 41}, {55, 46}, {40, 33}, {47, 38}, {57, 50}, {62, 53}};
    std::array<square_sets, 2> t{};
    for (auto const& trap : traps) {
        t[0][trap[0]] = 1ULL << trap[1];
        // XOR with 56 mirrors the rank and keeps the file, so 48 and 41 become 8 and 17; every
        // other square holds no pawn.
        t[1][trap[0] ^ 56] = 1ULL << (trap[1] ^ 56);
    }
    return t;
}

constexpr std::array<std::array<short, 64>, 64> proximity_table() {
    auto const distance = distance_table();
    std::array<std::array<short, 64>, 64> t{};
    for (int a = 0; a < 64; ++a) {
        // 7 for the same square, down to 0 for opposite corners.
        for (int b = 0; b < 64; ++b) t[a][b] = static_cast<short>(7 - distance[a][b]);
    }
    return t;
}

// A pawn of the attacker's colour on s is caught when the defender's king on k reaches its
// promotion square in time; when the defender moves first it gains a tempo, and a king next to
// the pawn can also take it at once.
constexpr std::array<std::array<square_sets, 2>, 2> rule_of_the_square_table() {
    auto const distance = distance_table();
    std::array<std::array<square_sets, 2>, 2> t{};
    // Indexed by defender colour d, side to move m and defender king square k; bit s is set when a
    // pawn on s is caught, and only squares 8 to 55 are filled.
    for (int d = 0; d < 2; ++d) {
        for (int m = 0; m < 2; ++m) {
            int const tempo = m == d ? 1 : 0;
            for (int k = 0; k < 64; ++k) {
                for (int s = 8; s < 56; ++s) {
                    int const rank = s / 8;
                    int const pawn_colour = 1 - d;
                    int const promotion = pawn_colour == 0 ? 56 + s % 8 : s % 8;
                    int moves = pawn_colour == 0 ? 7 - rank : rank;
                    if (rank == (pawn_colour == 0 ? 1 : 6)) --moves;  // the double step
                    // For d = 1 the pawn is colour 0: on s = 12 it needs 7 - 1 = 6 moves to reach
                    // 60, or 5 with the double step, so with colour 0 to move a king within 5 of
                    // square 60 catches it, and with colour 1 to move a king within 6 of it or
                    // next to the pawn does.
                    bool const caught =
                        distance[k][promotion] <= moves + tempo || (tempo == 1 && distance[k][s] == 1);
                    if (caught) t[d][m][k] |= 1ULL << s;
                }
            }
        }
    }
    return t;
}

}  // namespace

// For colour 0, a pawn on 12 gets ranks 2 to 7 of files 3 to 5.
constinit std::array<square_sets, 2> const passed_pawns = by_colour(front_span);
constinit std::array<square_sets, 2> const doubled_pawns = by_colour(front_file);
constinit square_sets const isolated_pawns = isolated_table();
constinit std::array<square_sets, 2> const connected_pawns = by_colour(connected_set);
constinit std::array<square_sets, 2> const forward_pawn_attack = by_colour(forward_attack_set);
constinit std::array<square_sets, 2> const king_attack_zone = king_zone_table();
constinit std::array<square_sets, 2> const trapped_bishop = trapped_bishop_table();
constinit std::array<std::array<short, 64>, 64> const proximity = proximity_table();
constinit std::array<std::array<square_sets, 2>, 2> const rule_of_the_square = rule_of_the_square_table();
