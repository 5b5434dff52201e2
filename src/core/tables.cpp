#include "core/tables.hpp"

namespace {

constexpr bool on_board(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }

constexpr square_sets ray_table(int d_rank, int d_file) {
    square_sets t{};
    for (int s = 0; s < 64; ++s) {
        for (int r = s / 8 + d_rank, f = s % 8 + d_file; on_board(r, f); r += d_rank, f += d_file) {
            t[s] |= 1ULL << (r * 8 + f);
        }
    }
    return t;
}

// The squares one step of each offset away.
constexpr square_sets step_table(int const (&offsets)[8][2]) {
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
