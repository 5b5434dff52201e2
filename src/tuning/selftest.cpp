/*
 * Runs the self-test steps in a fixed order and then perft to depth 6 with both generator forms.
 * Every failing step aborts the process, so the function only ever returns true.
 */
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

    // The incremental hash is taken before apply_move changes p, and the full hash taken
    // afterwards must equal it.
    uint64_t const incremental = update_zobrist_hash(p, hash, m);
    apply_move(p, m);
    uint64_t const full = get_zobrist_hash(p);
    if (full != incremental) {
        logger::err() << "Hash mismatch: " << full << " " << incremental;
        self_test_failed();
    }
}

}  // namespace

bool selftest() {
    check_popcount();
    check_bitscan();
    check_see();
    // The pawn hash table is sized from the configuration before the steps that follow run.
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
    check_disambiguation();
    test_pst();
    process_test_positions();
    check_move_generation();
    test_zobrist();
    if (!test_lazy_eval()) self_test_failed();
    // || short-circuits: when the split form fails, the other form is never counted.
    if (!perft<true>(6) || !perft<false>(6)) self_test_failed();
    logger::err() << "Self test passed";
    return true;
}
