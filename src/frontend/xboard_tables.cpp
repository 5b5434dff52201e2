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

bool xboard_tables::ensure() {
    finish();
    return build_tables(conf.memory, never_cancelled);
}

void xboard_tables::cancel() {
    cancel_.store(true, std::memory_order_relaxed);
    join();
}

void xboard_tables::onRun() { build_tables(memory_, cancel_); }
