// Transposition-table probes and stores per second, the way the search uses them: probe, and store
// after a miss. Keys are drawn at random from a working set twice the table's capacity, so hits,
// replacement and cache misses all take part. One thread, then several sharing the table.

#include <algorithm>
#include <thread>
#include <vector>

#include "bench.hpp"
#include "core/logger.hpp"
#include "core/time.hpp"
#include "search/hash.hpp"

namespace {

uint64_t mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

// Returns the number of hits, so that nothing is optimised away.
uint64_t probe_and_store(uint64_t seed, uint64_t working_set, int operations) {
    uint64_t hits = 0;
    move m{};
    m.piece = pieces::knight;
    m.source = 6;
    m.target = 21;
    for (int i = 0; i < operations; ++i) {
        uint64_t const key = mix(mix(seed + static_cast<uint64_t>(i)) % working_set + 1);
        short eval = 0;
        short full_eval = 31000;
        move found{};
        if (transposition_table.lookup(key, 60, 3, -100, 100, eval, found, full_eval) != score_type::none) {
            ++hits;
        } else {
            transposition_table.store(key, static_cast<unsigned short>(47 + key % 64), 3,
                                      static_cast<short>(key % 200 - 100), -100, 100, m, 1, 12);
        }
    }
    return hits;
}

void measure(unsigned threads) {
    constexpr int operations = 4000000;
    uint64_t const working_set = transposition_table.max_hash_entry_count() * 2;
    std::vector<uint64_t> hits(threads);
    timestamp const start;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back(
            [&, t] { hits[t] = probe_and_store(uint64_t{t} << 40, working_set, operations); });
    }
    for (auto& worker : workers) worker.join();
    duration const elapsed = timestamp() - start;
    long long const total = static_cast<long long>(operations) * threads;
    uint64_t all_hits = 0;
    for (uint64_t h : hits) all_hits += h;
    logger::out() << "transposition table, " << threads << (threads == 1 ? " thread: " : " threads: ")
                  << total << " probes in " << elapsed.milliseconds() << " ms, "
                  << elapsed.get_items_per_second(total) / 1000 << " k probes/s (" << all_hits << " hits)";
}

void run() {
    transposition_table.init(64);
    measure(1);
    unsigned const cores = std::thread::hardware_concurrency();
    if (cores > 1) measure(std::min(cores, 4u));
}

bench::registrar const hash_registrar("hash", &run);

}  // namespace
