#include "frontend/xboard_tables.hpp"

#include <algorithm>
#include <cstdint>

#include "core/config.hpp"
#include "core/logger.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"

namespace {

// Builds or resizes the tables; nothing when they are ready at these sizes. A
// size that cannot be had leaves a smaller working table, which the engine
// plays on.
bool build_tables(unsigned int memory, std::atomic<bool> const& cancel) {
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size), cancel);
    if (transposition_table.init_if_needed(memory, cancel)) return true;
    if (!transposition_table.allocated()) {
        logger::err() << "No memory for a transposition table: cannot search";
        return false;
    }
    logger::err() << "Could not allocate the transposition table for " << memory << " MB; going on with "
                  << (transposition_table.size() >> 20) << " MB";
    return true;
}

}  // namespace

xboard_tables::~xboard_tables() { cancel(); }

void xboard_tables::start() {
    cancel();
    cancel_.store(false, std::memory_order_relaxed);
    memory_ = conf.memory;
    {
        scoped_lock lock(done_mtx_);
        done_ = false;
    }
    spawn();
}

bool xboard_tables::ensure(std::atomic<bool> const& stop, duration const& patience) {
    timestamp const began;
    // What a build cut short left, or nothing when the tables are ready.
    if (!spawned()) start();
    if (spawned()) {
        wait_for_build(stop, began, patience);
        cancel();
    } else {
        // No thread to spare: the build runs here, and only a stop ends it early.
        build_tables(conf.memory, stop);
    }
    return !stop.load(std::memory_order_relaxed) && transposition_table.allocated();
}

void xboard_tables::wait_for_build(std::atomic<bool> const& stop, timestamp const& began,
                                   duration const& patience) {
    // A stop comes with interrupt(), which ends the build and so the wait; the
    // slices only bound how long a stop without it would go unseen.
    constexpr unsigned long long slice_ms = 50;
    scoped_lock lock(done_mtx_);
    while (!done_ && !stop.load(std::memory_order_relaxed)) {
        duration const waited = timestamp() - began;
        if (waited >= patience) return;
        duration const left = patience - waited;
        unsigned long long const left_ms = static_cast<unsigned long long>(left.milliseconds()) + 1;
        done_cond_.wait(lock, std::min(left_ms, slice_ms));
    }
}

void xboard_tables::ensure_pawn_cache() {
    if (pawn_hash_table.size() == 0) pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
}

bool xboard_tables::cancel() {
    bool const started = spawned();
    interrupt();
    join();
    return started;
}

void xboard_tables::onRun() {
    build_tables(memory_, cancel_);
    scoped_lock lock(done_mtx_);
    done_ = true;
    done_cond_.signal(lock);
}
