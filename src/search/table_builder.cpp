#include "search/table_builder.hpp"

#include <algorithm>

#include "core/config.hpp"
#include "core/logger.hpp"
#include "core/table_memory.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"

namespace {

// The caller of build() waits for the release, when there is no build thread to leave it to.
std::atomic<bool> const release_at_once{true};

}  // namespace

table_builder::table_builder(release_function release_replaced) : release_replaced_(release_replaced) {}

table_builder::~table_builder() {
    quit();
    join();
}

void table_builder::build() {
    scoped_lock lock(mtx_);
    unsigned int const memory = conf.memory;
    uint64_t const pawn_mib = static_cast<uint64_t>(conf.pawn_hash_table_size);
    // After quit() the build thread is gone: the tables stay as they are.
    if (quit_ || (requested_ && memory == memory_ && pawn_mib == pawn_mib_)) return;
    requested_ = true;
    memory_ = memory;
    pawn_mib_ = pawn_mib;
    resized_ = false;
    whole_ = false;
    hurry_release_.store(true, std::memory_order_relaxed);
    if (!spawned()) spawn();
    interrupt(lock);
    if (spawned()) return;
    // No thread to build on: the tables are made here, and written where they are waited for,
    // once a write into the old ones there has stopped.
    while (writing_here_) changed_.wait(lock);
    resize_tables(memory, pawn_mib);
    resized_ = true;
    release_replaced_(release_at_once);
}

bool table_builder::begin_search(unsigned int search_threads) {
    scoped_lock lock(mtx_);
    if (!requested_) return false;
    search_waiting_ = !resized_;
    while (!resized_) changed_.wait(lock);
    if (search_waiting_) {
        search_waiting_ = false;
        work_.signal(lock);
    }
    transposition_table.use_written_part();
    pawn_hash_table.use_written_part();
    if (!transposition_table.allocated()) return false;
    searching_ = true;
    search_threads_ = search_threads;
    // The write goes on with the processors the search leaves free.
    if (!whole_) interrupt(lock);
    return true;
}

void table_builder::end_search() {
    scoped_lock lock(mtx_);
    searching_ = false;
    if (!whole_) interrupt(lock);
}

bool table_builder::wait_until_whole(std::atomic<bool> const& stop) {
    scoped_lock lock(mtx_);
    if (!requested_) return false;
    if (!spawned()) return write_here(lock, stop);
    while (!whole_ && !quit_ && !stop.load(std::memory_order_relaxed)) changed_.wait(lock);
    return whole_;
}

// Without a build thread, the caller writes, until wake() or quit().
bool table_builder::write_here(scoped_lock& lock, std::atomic<bool> const& stop) {
    interrupt_.store(false, std::memory_order_relaxed);
    if (whole_ || quit_ || stop.load(std::memory_order_relaxed)) return whole_;
    writing_here_ = true;
    lock.unlock();
    bool const whole = write_tables(table_fill::every_processor(), interrupt_);
    lock.lock();
    writing_here_ = false;
    changed_.signal(lock);
    // A build thread started meanwhile waits for this write to stop before it resizes.
    work_.signal(lock);
    if (whole && resized_) whole_ = true;
    return whole_;
}

void table_builder::wake() {
    scoped_lock lock(mtx_);
    interrupt(lock);
    changed_.signal(lock);
}

void table_builder::quit() {
    scoped_lock lock(mtx_);
    quit_ = true;
    hurry_release_.store(true, std::memory_order_relaxed);
    interrupt(lock);
    changed_.signal(lock);
}

void table_builder::interrupt(scoped_lock& lock) {
    interrupt_.store(true, std::memory_order_relaxed);
    work_.signal(lock);
}

void table_builder::onRun() {
    scoped_lock lock(mtx_);
    for (;;) {
        // A resize asked for is done even after quit(): a search may still be waiting for it. A
        // thread started late, while a caller writes the tables (write_here), lets that write stop
        // first: build() has interrupted it.
        if (requested_ && !resized_) {
            if (writing_here_) {
                work_.wait(lock);
            } else {
                resize_and_publish(lock);
            }
            continue;
        }
        if (quit_) return;
        if (whole_) {
            work_.wait(lock);
            continue;
        }
        unsigned int const threads = writing_threads();
        interrupt_.store(false, std::memory_order_relaxed);
        lock.unlock();
        bool const whole = write_tables(threads, interrupt_);
        lock.lock();
        if (whole && resized_) {
            whole_ = true;
            changed_.signal(lock);
        }
    }
}

// The search that waits for the new tables begins as soon as they are allocated; the old ones
// are released once it has begun (its wake-up would wait beside the release), beside it and the
// searches that follow, and before the new ones are written beyond their first block, so that
// memory never holds two written tables.
void table_builder::resize_and_publish(scoped_lock& lock) {
    unsigned int const memory = memory_;
    uint64_t const pawn_mib = pawn_mib_;
    // Sizes asked for from here on, or the end, hurry the release to come.
    hurry_release_.store(quit_, std::memory_order_relaxed);
    lock.unlock();
    resize_tables(memory, pawn_mib);
    lock.lock();
    // Sizes asked for meanwhile are made next.
    if (memory == memory_ && pawn_mib == pawn_mib_) {
        resized_ = true;
        changed_.signal(lock);
        while (search_waiting_ && resized_ && !quit_) work_.wait(lock);
    }
    lock.unlock();
    release_replaced_(hurry_release_);
    lock.lock();
}

void table_builder::release_replaced_tables(std::atomic<bool> const& hurry) {
    pawn_hash_table.release_replaced();
    transposition_table.release_replaced_gradually(hurry);
}

void table_builder::resize_tables(unsigned int memory, uint64_t pawn_mib) {
    pawn_hash_table.resize(pawn_mib);
    uint64_t const before = transposition_table.size();
    if (transposition_table.resize(memory)) return;
    if (!transposition_table.allocated()) {
        logger::err() << "No hash table could be allocated; cannot search";
        return;
    }
    bool const kept = before != 0 && transposition_table.size() == before;
    logger::err() << "Hash table of " << memory << " MB could not be allocated; "
                  << (kept ? "keeping " : "using ") << (transposition_table.size() >> 20) << " MB";
}

// The pawn cache first: it is small, and every evaluation uses it.
bool table_builder::write_tables(unsigned int threads, std::atomic<bool> const& cancel) {
    return pawn_hash_table.write(threads, cancel) && transposition_table.write(threads, cancel);
}

unsigned int table_builder::writing_threads() const {
    unsigned int const all = table_fill::every_processor();
    if (!searching_) return all;
    return std::max(1U, all - std::min(search_threads_, all));
}
