#ifndef VALKORINE_CORE_TABLE_MEMORY_HPP
#define VALKORINE_CORE_TABLE_MEMORY_HPP

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/unix.hpp"

// Fresh table memory costs a page fault, often with the system zeroing the page, at its first
// touch. A search that meets those faults pays for them on its clock, one page at a time. A table
// written through by a table_fill pays for them before the search touches them instead, on a
// thread per processor for a large table.
//
// The fill writes zeros from the first byte on, in blocks that are begun in order, so that what is
// written is always one run from the start, which only grows: a search can use that part while
// the fill goes on beyond it, and a fill that is stopped keeps what it wrote, and the next run
// goes on from there. A block once begun is finished, which takes a few milliseconds.
class table_fill {
public:
    // One huge page: a run stops within a few milliseconds of a cancel, and no two threads write
    // the same huge page.
    static constexpr uint64_t block_bytes = 2ULL << 20;

    // The threads of a fill that nothing else waits for: one per processor.
    static unsigned int every_processor();

    table_fill() = default;
    virtual ~table_fill() = default;
    table_fill(table_fill const&) = delete;
    table_fill& operator=(table_fill const&) = delete;

    // Starts over on the `bytes` bytes at `data`: nothing of them is written yet. Call while no run
    // goes on.
    void reset(void* data, uint64_t bytes);

    // Writes the rest, on up to `threads` threads (the caller's one of them), until every byte is
    // written or `cancel` is set. True when every byte is written. Runs may go on at once, each
    // writing blocks that no other has begun.
    bool run(unsigned threads, std::atomic<bool> const& cancel);

    // Returns once at least the first `bytes` bytes (or all, when there are fewer) are written,
    // writing the blocks of them that no run has begun yet itself: it waits at most for the few
    // milliseconds of blocks that another run is writing.
    void run_until(uint64_t bytes);

    // The bytes from the start that are written. The memory below it is never written again, and
    // what was written there is seen by whoever read this.
    uint64_t written() const { return written_.load(std::memory_order_acquire); }
    bool whole() const { return written() == bytes_; }

protected:
    // Writes the zeros of one block. A block counts as written only once this has returned; tests
    // look in here at what counts as written meanwhile.
    virtual void zero(char* begin, uint64_t bytes);

private:
    // Writes blocks that no run has begun until none is left or `cancel` is set.
    void write_blocks(std::atomic<bool> const& cancel);
    // Takes the next block to write when it lies below end_block; under mtx_.
    bool claim(uint64_t& block, uint64_t end_block);
    void write_block(uint64_t block);

    char* data_ = nullptr;
    uint64_t bytes_ = 0;
    uint64_t blocks_ = 0;
    std::atomic<uint64_t> written_{0};
    // Under mtx_: the next block to begin, the blocks written, and how many of them, from the
    // first, are written without a gap.
    mutex mtx_;
    condition advanced_;  // signalled when the written run grows; run_until waits on it
    uint64_t next_block_ = 0;
    uint64_t written_blocks_ = 0;
    std::vector<bool> block_written_;
};

// For callers that nothing interrupts, and for those that want no more than the first block.
extern std::atomic<bool> const never_cancelled;
extern std::atomic<bool> const always_cancelled;

#endif
