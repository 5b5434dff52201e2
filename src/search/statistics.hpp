#ifndef VALKORINE_SEARCH_STATISTICS_HPP
#define VALKORINE_SEARCH_STATISTICS_HPP

#include <atomic>
#include <cassert>
#include <cstdint>
#include <string>

#include "core/relaxed_counter.hpp"
#include "core/time.hpp"

// Counting from all search workers at once, without a lock. Each thread counts into a shard of
// its own, on cache lines of its own, so that counting never makes one worker wait for a cache line
// that another has just written; threads beyond count_shards share shards, where a count may be
// lost (core/relaxed_counter.hpp). Totals are sums over the shards.
inline constexpr unsigned int count_shards = 64;

// The calling thread's shard: threads take them in the order in which they first count.
inline unsigned int count_shard() {
    static std::atomic<unsigned int> next{0};
    thread_local unsigned int const shard = next.fetch_add(1, std::memory_order_relaxed) % count_shards;
    return shard;
}

// Node counts of the searches: full-width nodes per ply and quiescence nodes of the current
// search, and running totals over all searches of the run; reports after each search and at the
// end of self-play. All workers count into the one global instance; read, print and reset only
// while no search runs.
class statistics {
public:
    static constexpr int max_ply = 40;

    statistics() = default;
    statistics(statistics const&) = delete;
    statistics& operator=(statistics const&) = delete;

    // A full-width node at ply (1 to 39).
    void node(int ply) {
        assert(ply >= 0 && ply < max_ply);
        shards_[count_shard()].full_width_nodes[ply].increment();
    }
    void quiescence_node() { shards_[count_shard()].quiescence_nodes.increment(); }

    // Full-width nodes of the current search.
    uint64_t nodes() const;
    uint64_t quiescence_nodes() const;
    uint64_t full_width_nodes(int ply) const;

    // The selective depth: the last ply k such that every ply from 1 to k counted nodes.
    int highest_depth() const;

    // Adds the current search to the totals; its own counts stay.
    void accumulate(duration const& elapsed);
    // Clears the counts of the current search; with total also the totals.
    void reset(bool total);

    // The report of the current search, with the transposition table's and the pawn-structure
    // cache's counters (both read with reset), on standard error.
    void print(duration const& elapsed);
    // The summary of the accumulated searches, on standard error.
    void print_total() const;

    // The texts of print and print_total, numbers grouped by the user's locale.
    std::string report(duration const& elapsed);
    std::string total_report() const;

private:
    struct alignas(64) shard {
        relaxed_counter full_width_nodes[max_ply];
        relaxed_counter quiescence_nodes;
    };

    shard shards_[count_shards] = {};
    uint64_t total_full_width_nodes_ = 0;
    uint64_t total_quiescence_nodes_ = 0;
    duration total_elapsed_;
};

extern statistics stats;

#endif
