#include "tuning/selftest.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/config.hpp"
#include "core/logger.hpp"
#include "core/util.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "tuning/perft.hpp"
#include "tuning/selftest_steps.hpp"

namespace {

// The en-passant capture "dxc3", read as the edition reads moves.
void test_zobrist() {
    position p = en_passant_hash_position();
    move m{};
    // The move reader reports its own failure; the test only gives up.
    if (!parse_move(p, p.c, "dxc3", m, true)) self_test_failed();
    check_incremental_hash(p, m);
}

}  // namespace

// This revision checks neither the exchange evaluation nor the notation of
// ambiguous moves.
bool selftest() {
    check_popcount();
    check_bitscan();
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
    test_pst();
    process_test_positions();
    check_move_generation();
    test_zobrist();
    if (!test_lazy_eval()) self_test_failed();
    if (!perft<true>(6) || !perft<false>(6)) self_test_failed();
    logger::err() << "Self test passed";
    return true;
}
