// Perft leaves per second, both generator forms: the speed of move
// generation, check maps and apply_move together, with the last ply counted
// in bulk as the perft mode does.

#include <memory>
#include <string>

#include "bench.hpp"
#include "core/logger.hpp"
#include "core/position.hpp"
#include "core/time.hpp"
#include "support/board_setup.hpp"
#include "tuning/perft.hpp"

namespace {

template <bool split>
void measure(char const* name, position const& p, int depth) {
    auto const ctx = std::make_unique<perft_ctx>();
    unsigned long long leaves = 0;
    timestamp const start;
    perft<split>(*ctx, depth, p, leaves);
    timestamp const stop;
    duration const elapsed = stop - start;
    logger::out() << "perft " << name << (split ? " captures+quiets" : " all-moves") << " depth " << depth
                  << ": " << leaves << " leaves in " << elapsed.milliseconds() << " ms, "
                  << elapsed.get_items_per_second(static_cast<long long>(leaves)) / 1000000 << " M leaves/s";
}

void run() {
    position const start;
    position const middlegame =
        test_support::from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    measure<false>("initial", start, 6);
    measure<true>("initial", start, 6);
    measure<false>("middlegame", middlegame, 5);
    measure<true>("middlegame", middlegame, 5);
}

bench::registrar const perft_registrar("perft", &run);

}  // namespace
