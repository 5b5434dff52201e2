/*
 * Manages the transposition table's memory: sizing, allocating, replacing and freeing tables,
 * writing them through, and summing the per-thread counters. replace installs a table with only
 * its first block written and limits probes to that block; write_through writes the rest, and
 * use_written_part widens the probes.
 */
#include "search/hash.hpp"

#include <algorithm>
#include <bit>

#include "core/table_replacement.hpp"
#include "core/unix.hpp"

hash transposition_table;

hash::~hash() {
    release();
    release_replaced();
}

uint64_t hash::table_size(unsigned int max_size) {
    if (max_size < 9) return min_size;
    uint64_t megabytes = 8;
    while (megabytes * 2 < max_size) megabytes *= 2;
    return megabytes << 20;
}

hash::bucket* hash::allocate(uint64_t size) { return static_cast<bucket*>(page_aligned_malloc(size)); }

void hash::adopt(bucket* data, uint64_t size) {
    data_ = data;
    size_ = size;
    bucket_count_ = size / bucket_bytes;
    // Checks that the bucket count is a power of two; an empty table has a count of 0, which
    // passes.
    assert((bucket_count_ & (bucket_count_ - 1)) == 0);
}

void hash::release() {
    aligned_free(data_);
    adopt(nullptr, 0);
}

void hash::retire() {
    assert(replaced_ == nullptr);
    // Only one table may be set aside, which is why replace frees any earlier one first.
    replaced_ = data_;
    adopt(nullptr, 0);
}

void hash::release_replaced() {
    aligned_free(replaced_);
    replaced_ = nullptr;
}

void hash::release_replaced_gradually(std::atomic<bool> const& hurry) {
    aligned_free_gradually(replaced_, hurry);
    replaced_ = nullptr;
}

bool hash::init(unsigned int max_size, std::atomic<bool> const& cancel) {
    bool const replaced = replace(max_size);
    // Unlike resize, init frees the replaced table at once, then writes the rest of whatever table
    // it now holds.
    release_replaced();
    write_through(cancel);
    return replaced;
}

bool hash::replace(unsigned int max_size) {
    // Never three tables at once.
    release_replaced();
    init_size_ = max_size;
    uint64_t const wanted = table_size(max_size);
    bool const replaced = replace_table<bucket>(
        data_ != nullptr, size_, wanted, min_size, [this](uint64_t size) { return allocate(size); },
        [this](bucket* data, uint64_t size) { adopt(data, size); }, [this] { release(); },
        [this] { retire(); });
    start_writing();
    use_written_part();
    return replaced;
}

bool hash::init_if_needed(unsigned int max_size, std::atomic<bool> const& cancel) {
    // With a different size, or no table, it rebuilds; otherwise it only finishes any cancelled
    // writing and reports success.
    if (!data_ || max_size != init_size_) return init(max_size, cancel);
    write_through(cancel);
    return true;
}

bool hash::resize(unsigned int max_size) {
    if (data_ && max_size == init_size_) return true;
    return replace(max_size);
}

bool hash::write(unsigned int threads, std::atomic<bool> const& cancel) { return fill_.run(threads, cancel); }

void hash::use_written_part() {
    uint64_t const written_buckets = fill_.written() / bucket_bytes;
    assert(data_ == nullptr || written_buckets > 0);
    // For example, 96 written buckets give a bit_floor of 64 and a mask of 63, so probes use
    // buckets 0 to 63; with no written bucket, the mask is 0.
    mask_ = written_buckets == 0 ? 0 : std::bit_floor(written_buckets) - 1;
}

void hash::clear_data() {
    if (!data_) return;
    start_writing();
    write_through(never_cancelled);
}

void hash::start_writing() {
    fill_.reset(data_, size_);
    fill_.run_until(table_fill::block_bytes);
}

void hash::write_through(std::atomic<bool> const& cancel) {
    write(table_fill::every_processor(), cancel);
    use_written_part();
}

hash::stats hash::get_stats(bool reset) {
    stats sum{};
    for (counters& c : stats_) {
        sum.entries += c.entries.value();
        sum.hits += c.hits.value();
        sum.best_move += c.best_move.value();
        sum.misses += c.misses.value();
        sum.index_collisions += c.index_collisions.value();
        if (reset) {
            c.hits.clear();
            c.best_move.clear();
            c.misses.clear();
            c.index_collisions.clear();
        }
    }
    return sum;
}
