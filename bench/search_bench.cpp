// Fixed-depth searches of a fixed set of positions: time to depth and nodes per second with one
// worker and with a worker per core, and the node-count signature of the one-worker run. With one
// worker, one seed and the same table size the search is deterministic, so the signature changes
// only when search behaviour does.

#include <thread>
#include <vector>

#include "bench.hpp"
#include "core/config.hpp"
#include "core/logger.hpp"
#include "core/position.hpp"
#include "core/random.hpp"
#include "core/time.hpp"
#include "core/zobrist.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/calc.hpp"
#include "search/hash.hpp"
#include "support/board_setup.hpp"

namespace {

constexpr int16_t bench_depth = 8;
constexpr unsigned int bench_hash_mb = 16;
constexpr unsigned long long bench_seed = 1;

char const* const bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ -",
    "2r3k1/pp3ppp/2n1b3/3p4/3P4/2NB1N2/PP3PPP/2R3K1 b - -",
    "8/2k5/3p4/p2P1p2/P2P1P2/8/3K4/8 w - -",
    "8/8/4k3/8/2R5/5K2/8/r7 b - -",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
};

// Keeps the node count of the final report.
struct node_counter final : new_best_move_callback_base {
    unsigned long long nodes = 0;
    void on_new_best_move(position const&, int, int, int, unsigned long long n, duration const&,
                          pv_entry const*) override {
        nodes = n;
    }
};

struct run_totals {
    unsigned long long nodes = 0;
    duration elapsed;
};

// Every position from an empty table with a fresh manager, so no search inherits another's
// table entries or history counters.
run_totals search_all(uint32_t threads) {
    conf.thread_count = threads;
    conf.depth = bench_depth;
    run_totals totals;
    for (char const* fen : bench_positions) {
        position p = test_support::from_fen(fen);
        transposition_table.clear_data();
        init_random(bench_seed);
        do_abort = false;
        calc_manager manager;
        node_counter counter;
        seen_positions seen(get_zobrist_hash(p));
        timestamp const start;
        manager.calc(p, duration::infinity(), duration::infinity(), 1, seen, 0, counter);
        duration const elapsed = timestamp() - start;
        totals.nodes += counter.nodes;
        totals.elapsed += elapsed;
        logger::out() << "  " << threads << (threads == 1 ? " thread  " : " threads ")
                      << elapsed.milliseconds() << " ms to depth " << bench_depth << ", " << counter.nodes
                      << " nodes: " << fen;
    }
    return totals;
}

void report(uint32_t threads, run_totals const& t) {
    logger::out() << "search depth " << bench_depth << ", " << threads
                  << (threads == 1 ? " thread: " : " threads: ") << t.nodes << " nodes in "
                  << t.elapsed.milliseconds() << " ms, "
                  << t.elapsed.get_items_per_second(static_cast<long long>(t.nodes)) / 1000 << " k nodes/s";
}

void run() {
    transposition_table.init(bench_hash_mb);
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
    uint32_t const saved_threads = conf.thread_count;
    int16_t const saved_depth = conf.depth;

    run_totals const one = search_all(1);
    report(1, one);
    logger::out() << "search signature (1 thread, seed " << bench_seed << ", " << bench_hash_mb
                  << " MB): " << one.nodes << " nodes";

    uint32_t const cores = std::thread::hardware_concurrency();
    if (cores > 1) report(cores, search_all(cores));

    conf.thread_count = saved_threads;
    conf.depth = saved_depth;
}

bench::registrar const search_registrar("search", &run);

}  // namespace
