#include "frontend/xboard_tables.hpp"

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
    spawn();
}

bool xboard_tables::ensure(std::atomic<bool> const& stop) {
    finish();
    if (stop.load(std::memory_order_relaxed)) return false;
    return build_tables(conf.memory, stop) && !stop.load(std::memory_order_relaxed);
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

void xboard_tables::onRun() { build_tables(memory_, cancel_); }
