// Full evaluations per second over a fixed set of positions: with the pawn cache warm (the usual
// case in a search, where pawn structures repeat) and cold (every structure computed afresh),
// on one thread and on several at once sharing the cache.

#include <algorithm>
#include <thread>
#include <vector>

#include "bench.hpp"
#include "core/logger.hpp"
#include "core/position.hpp"
#include "core/time.hpp"
#include "eval/eval.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "support/random_positions.hpp"

namespace {

// Evaluates every position `rounds` times; a cold run first forgets each position's pawn entry.
long long evaluate_all(std::vector<position> const& positions, int rounds, bool cold) {
    long long sum = 0;
    for (int round = 0; round < rounds; ++round) {
        for (position const& p : positions) {
            if (cold) pawn_hash_table.clear(p.pawn_hash);
            sum += evaluate_full(p);
        }
    }
    return sum;
}

void measure(std::vector<position> const& positions, bool cold, unsigned threads) {
    // Cold runs on one thread only: clearing entries that other threads are reading would measure
    // a race, not the evaluation.
    int const rounds = cold ? 20 : 50;
    evaluate_all(positions, 1, false);  // warms the cache and the tables
    std::vector<long long> sums(threads);
    timestamp const start;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] { sums[t] = evaluate_all(positions, rounds, cold); });
    }
    for (auto& worker : workers) worker.join();
    duration const elapsed = timestamp() - start;
    long long const evaluations = static_cast<long long>(positions.size()) * rounds * threads;
    long long checksum = 0;
    for (long long s : sums) checksum += s;
    logger::out() << "evaluate_full " << (cold ? "cold" : "warm") << " pawn cache, " << threads
                  << (threads == 1 ? " thread: " : " threads: ") << evaluations << " evaluations of "
                  << positions.size() << " positions in " << elapsed.milliseconds() << " ms, "
                  << elapsed.get_items_per_second(evaluations) / 1000 << " k evaluations/s (checksum "
                  << checksum << ")";
}

void run() {
    pawn_hash_table.init(16);
    std::vector<position> const positions = test_support::random_positions(50, 120);
    measure(positions, true, 1);
    measure(positions, false, 1);
    unsigned const cores = std::thread::hardware_concurrency();
    if (cores > 1) measure(positions, false, std::min(cores, 4u));
}

bench::registrar const eval_registrar("eval", &run);

}  // namespace
