#include "search/phased_move_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/moves.hpp"
#include "core/moves_captures.hpp"
#include "core/moves_noncaptures.hpp"
#include "core/util.hpp"
#include "search/see.hpp"
#include "support/board_setup.hpp"

namespace {

using test_support::from_fen;

// Positions with every kind of move: castling both ways, promotions with
// and without capture, en passant, pins, single and double check, and the
// position with the most legal moves known.
char const* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    "4k3/4r3/8/8/8/8/3PPP2/1b2K3 w - -",        // single check by the rook
    "4k3/8/8/8/1b6/8/3P4/r3K1N1 w - -",         // pinned pawn, rook checks along the rank
    "4k3/8/8/8/8/5n2/8/4K2r w - -",             // double check
    "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -",
    "3k4/8/8/q2pP2K/8/8/8/8 w - d6",
};

std::vector<uint64_t> legal_moves(position const& p) {
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves(p, end, check);
    std::vector<uint64_t> result;
    for (move_info* it = moves; it != end; ++it) result.push_back(it->m.u);
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<move> captures_of(position const& p) {
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves_captures(p, end, check);
    std::vector<move> result;
    for (move_info* it = moves; it != end; ++it) result.push_back(it->m);
    return result;
}

std::vector<move> quiet_moves_of(position const& p) {
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves_noncaptures<false>(p, end, check);
    std::vector<move> result;
    for (move_info* it = moves; it != end; ++it) result.push_back(it->m);
    return result;
}

bool is_legal(position const& p, move const& m) { return !m.empty() && validate_move(p, m); }

bool good_capture(position const& p, move const& m) {
    return m.captured_piece >= m.piece || see(p, m) >= 0;
}

struct yielded {
    move m;
    int phase;
    int sort;
};

template <typename Generator>
std::vector<yielded> drain(Generator& g) {
    std::vector<yielded> out;
    while (move_info* const mi = g.next()) {
        out.push_back({mi->m, g.phase(), mi->sort});
    }
    EXPECT_EQ(g.phase(), 8);
    EXPECT_EQ(g.next(), nullptr);  // stays used up
    return out;
}

std::string describe(uint64_t u) {
    move m;
    m.u = u;
    auto const square = [](unsigned int s) { return std::string{char('a' + s % 8), char('1' + s / 8)}; };
    return "piece " + std::to_string(m.piece) + " " + square(m.source) + square(m.target) + " flags " +
           std::to_string(m.flags) + " takes " + std::to_string(m.captured_piece);
}

// The moves of one list missing from the other, both sorted.
std::string difference(std::vector<uint64_t> const& got, std::vector<uint64_t> const& want) {
    std::vector<uint64_t> extra, missing;
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::string text;
    for (uint64_t u : extra) text += " extra: " + describe(u) + ";";
    for (uint64_t u : missing) text += " missing: " + describe(u) + ";";
    return text;
}

std::vector<uint64_t> sorted_moves(std::vector<yielded> const& ys) {
    std::vector<uint64_t> result;
    for (yielded const& y : ys) result.push_back(y.m.u);
    std::sort(result.begin(), result.end());
    return result;
}

class phased_generation : public testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        ctx_ = std::make_unique<context>();
    }

    // Runs a full-width generator and checks every rule of its order.
    void check_full_width(position const& p, move hash, killer_moves killers, std::string const& what) {
        check_map const check(p);
        std::vector<yielded> ys;
        {
            move_generator g(*ctx_, killers, p, check);
            g.hash_move = hash;
            ys = drain(g);
        }
        EXPECT_EQ(ctx_->move_ptr, ctx_->moves) << what << ": the region was not given back";
        std::vector<uint64_t> const got = sorted_moves(ys);
        std::vector<uint64_t> const want = legal_moves(p);
        EXPECT_EQ(got, want) << what << ": not exactly the legal moves:" << difference(got, want);

        bool const hash_legal = is_legal(p, hash);
        // Captures among the killers come with the captures.
        auto const quiet_killer = [&](move const& k) { return is_legal(p, k) && !k.captured_piece && k != hash; };
        bool const k1 = quiet_killer(killers.m1);
        bool const k2 = quiet_killer(killers.m2) && killers.m2 != killers.m1;
        std::size_t i = 0;
        auto const at = [&](int phase) { return i < ys.size() && ys[i].phase == phase; };
        if (hash_legal) {
            ASSERT_TRUE(at(1)) << what;
            EXPECT_EQ(ys[i++].m, hash) << what;
        }
        int previous_key = 0;
        for (bool first = true; at(2); first = false, ++i) {
            EXPECT_NE(ys[i].m.captured_piece, pieces::none) << what;
            EXPECT_TRUE(good_capture(p, ys[i].m)) << what;
            EXPECT_TRUE(first || ys[i].sort <= previous_key) << what << ": captures out of order";
            previous_key = ys[i].sort;
        }
        if (k1) {
            ASSERT_TRUE(at(4)) << what;
            EXPECT_EQ(ys[i++].m, killers.m1) << what;
        }
        if (k2) {
            ASSERT_TRUE(at(5)) << what;
            EXPECT_EQ(ys[i++].m, killers.m2) << what;
        }
        for (bool first = true; at(6); first = false, ++i) {
            EXPECT_EQ(ys[i].m.captured_piece, pieces::none) << what;
            EXPECT_TRUE(first || ys[i].sort <= previous_key) << what << ": quiet moves out of order";
            previous_key = ys[i].sort;
        }
        for (bool first = true; at(7); first = false, ++i) {
            EXPECT_NE(ys[i].m.captured_piece, pieces::none) << what;
            EXPECT_EQ(ys[i].sort, see(p, ys[i].m)) << what;
            EXPECT_LT(ys[i].sort, 0) << what;
            EXPECT_TRUE(first || ys[i].sort <= previous_key) << what << ": losing captures out of order";
            previous_key = ys[i].sort;
        }
        EXPECT_EQ(i, ys.size()) << what << ": phases out of order";
    }

    std::unique_ptr<context> ctx_;
};

// Moves that belong to other positions: stored by another line or another
// position whose key collided, they must never be made here.
std::vector<move> foreign_moves() {
    std::vector<move> result;
    for (char const* fen : positions) {
        position const p = from_fen(fen);
        for (move const& m : captures_of(p)) result.push_back(m);
        for (move const& m : quiet_moves_of(p)) result.push_back(m);
    }
    return result;
}

TEST_F(phased_generation, yields_each_legal_move_once_in_phase_order) {
    std::vector<move> const elsewhere = foreign_moves();
    for (char const* fen : positions) {
        position const p = from_fen(fen);
        std::vector<move> const captures = captures_of(p);
        std::vector<move> const quiets = quiet_moves_of(p);
        move const none{};
        std::string const name = fen;

        check_full_width(p, none, {none, none}, name + " without hash move or killers");
        for (move const& c : captures) {
            check_full_width(p, c, {none, none}, name + " capture as hash move");
        }
        for (std::size_t q = 0; q < quiets.size(); ++q) {
            move const& a = quiets[q];
            move const& b = quiets[(q + 1) % quiets.size()];
            move const& c = quiets[(q + 2) % quiets.size()];
            check_full_width(p, a, {b, c}, name + " quiet hash move, two other killers");
            check_full_width(p, a, {a, b}, name + " first killer equal to the hash move");
            check_full_width(p, none, {c, c}, name + " both killers equal");
            if (!captures.empty()) {
                check_full_width(p, captures[q % captures.size()], {a, b}, name + " capture hash, killers");
            }
        }
        // Moves of other positions: illegal ones must be dropped, legal ones
        // (the same move fits here too) yielded once.
        for (std::size_t k = 0; k < elsewhere.size(); k += 7) {
            move const& a = elsewhere[k];
            move const& b = elsewhere[(k + 3) % elsewhere.size()];
            move const& c = elsewhere[(k + 5) % elsewhere.size()];
            check_full_width(p, a, {b, c}, name + " hash move and killers of other positions");
        }
    }
}

}  // namespace
