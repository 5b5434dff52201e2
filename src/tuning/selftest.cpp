#include "tuning/selftest.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/config.hpp"
#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "tuning/perft.hpp"
#include "tuning/selftest_steps.hpp"

namespace {

// The incremental hash of an en-passant capture must remove the captured
// pawn from its own square, not from the target.
void test_zobrist() {
    position p;
    if (!parse_fen_noclock("rnbqk2r/1p3pp1/3bpn2/p2pN2p/P1Pp4/4P3/1P1BBPPP/RN1Q1RK1 b kq c3", p, nullptr)) {
        self_test_failed();
    }
    uint64_t const hash = get_zobrist_hash(p);

    move m{};
    if (!parse_move_or_report(p, "dxc3", m,
                              [](std::string const& reason) { logger::err() << reason << ": dxc3"; })) {
        self_test_failed();
    }

    uint64_t const incremental = update_zobrist_hash(p, hash, m);
    apply_move(p, m);
    uint64_t const full = get_zobrist_hash(p);
    if (full != incremental) {
        logger::err() << "Hash mismatch: " << full << " " << incremental;
        self_test_failed();
    }
}

void test_move_generation_positions() {
    bool const passed =
        test_move_generation(
            "4R3/p1pp1p1p/b1n1rn2/1p2p1pP/1B1QPBr1/qPPb2PN/Pk1PNP2/R3K3 w Q g6",
            "c3-c4 f2-f3 h5-h6 h5xg6 Bb4-a5 Bb4-c5 Bb4-d6 Bb4-e7 Bb4-f8 Bb4xa3 Bf4-e3 Bf4xe5 Bf4xg5 "
            "Ke1-d1 Ke1-f1 Ne2-c1 Ne2-g1 Nh3-g1 Nh3xg5 Qd4-b6 Qd4-c4 Qd4-c5 Qd4-d5 Qd4-d6 Qd4-e3 "
            "Qd4xa7 Qd4xd3 Qd4xd7 Qd4xe5 Ra1-b1 Ra1-c1 Ra1-d1 Re8-a8 Re8-b8 Re8-c8 Re8-d8 Re8-e7 "
            "Re8-f8 Re8-g8 Re8-h8 Re8xe6") &&
        test_move_generation(
            "r3k2r/8/2p5/1Q6/1q6/2P5/8/R3K2R w KqQk -",
            "O-O O-O-O c3xb4 Ke1-d1 Ke1-d2 Ke1-e2 Ke1-f1 Ke1-f2 Qb5-a4 Qb5-a5 Qb5-a6 Qb5-b6 Qb5-b7 "
            "Qb5-b8 Qb5-c4 Qb5-c5 Qb5-d3 Qb5-d5 Qb5-e2 Qb5-e5 Qb5-f1 Qb5-f5 Qb5-g5 Qb5-h5 Qb5xb4 "
            "Qb5xc6 Ra1-a2 Ra1-a3 Ra1-a4 Ra1-a5 Ra1-a6 Ra1-a7 Ra1-b1 Ra1-c1 Ra1-d1 Ra1xa8 Rh1-f1 "
            "Rh1-g1 Rh1-h2 Rh1-h3 Rh1-h4 Rh1-h5 Rh1-h6 Rh1-h7 Rh1xh8") &&
        test_move_generation("3k4/8/8/q2pP2K/8/8/8/8 w - d6", "e5-e6 Kh5-g4 Kh5-g5 Kh5-g6 Kh5-h4 Kh5-h6");
    if (!passed) self_test_failed();
}

}  // namespace

bool selftest() {
    check_popcount();
    check_bitscan();
    check_see();
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
    check_disambiguation();
    test_pst();
    process_test_positions();
    test_move_generation_positions();
    test_zobrist();
    if (!test_lazy_eval()) self_test_failed();
    if (!perft<true>(6) || !perft<false>(6)) self_test_failed();
    logger::err() << "Self test passed";
    return true;
}
