#include "core/table_memory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t mib = 1ULL << 20;
constexpr uint64_t block = table_fill::block_bytes;

// The offset of the first byte that is not `value`; the size when there is none.
uint64_t run_of(std::vector<unsigned char> const& memory, unsigned char value, uint64_t from = 0) {
    auto const end = std::find_if(memory.begin() + static_cast<std::ptrdiff_t>(from), memory.end(),
                                  [value](unsigned char b) { return b != value; });
    return static_cast<uint64_t>(end - memory.begin());
}

// Sizes below one block, around the block size and not a whole number of blocks.
TEST(table_fill_test, writes_every_byte_and_nothing_beyond) {
    for (uint64_t const bytes : {uint64_t{0}, uint64_t{1}, 2 * mib - 1, 2 * mib, 5 * mib + 3}) {
        std::vector<unsigned char> memory(bytes + 1, 0xab);
        table_fill fill;
        fill.reset(memory.data(), bytes);
        EXPECT_EQ(fill.whole(), bytes == 0);
        EXPECT_TRUE(fill.run(1, never_cancelled)) << bytes;
        EXPECT_EQ(run_of(memory, 0), bytes) << bytes;
        EXPECT_EQ(memory.back(), 0xab) << "nothing beyond the size: " << bytes;
        EXPECT_EQ(fill.written(), bytes);
        EXPECT_TRUE(fill.whole());
    }
}

TEST(table_fill_test, a_set_cancel_writes_nothing) {
    std::vector<unsigned char> memory(3 * mib, 0xab);
    table_fill fill;
    fill.reset(memory.data(), memory.size());
    EXPECT_FALSE(fill.run(4, always_cancelled));
    EXPECT_EQ(run_of(memory, 0xab), memory.size());
    EXPECT_EQ(fill.written(), 0u);
}

// What a cut fill wrote stays written and is never written again: the next run goes on beyond
// it, so what a search stored there meanwhile survives. A reset starts over.
TEST(table_fill_test, a_cut_fill_goes_on_where_it_stopped) {
    std::vector<unsigned char> memory(5 * block + 7, 0xab);
    table_fill fill;
    fill.reset(memory.data(), memory.size());
    fill.run_until(block + 1);
    EXPECT_EQ(fill.written(), 2 * block);
    EXPECT_EQ(run_of(memory, 0), 2 * block);
    EXPECT_EQ(run_of(memory, 0xab, 2 * block), memory.size()) << "nothing beyond the blocks asked for";

    std::fill_n(memory.begin(), 2 * block, 0xcd);  // entries stored in the part in use
    fill.run_until(block);
    EXPECT_FALSE(fill.whole());
    EXPECT_TRUE(fill.run(1, never_cancelled));
    EXPECT_EQ(run_of(memory, 0xcd), 2 * block);
    EXPECT_EQ(run_of(memory, 0, 2 * block), memory.size());

    fill.reset(memory.data(), memory.size());
    EXPECT_EQ(fill.written(), 0u);
    fill.run_until(memory.size() + 1);
    EXPECT_EQ(run_of(memory, 0), memory.size());
}

// A fill that looks, at every block it zeroes, at what counts as written: never that block, nor
// anything beyond it.
class watched_fill final : public table_fill {
public:
    explicit watched_fill(std::vector<unsigned char>& memory) : memory_(memory) {
        reset(memory.data(), memory.size());
    }
    unsigned int blocks_seen = 0;

protected:
    void zero(char* begin, uint64_t bytes) override {
        uint64_t const offset = static_cast<uint64_t>(begin - reinterpret_cast<char*>(memory_.data()));
        EXPECT_LE(written(), offset) << "block at " << offset << " counted as written before it is zeroed";
        ++blocks_seen;
        table_fill::zero(begin, bytes);
    }

private:
    std::vector<unsigned char>& memory_;
};

TEST(table_fill_test, a_block_counts_as_written_only_once_it_is_zeroed) {
    std::vector<unsigned char> memory(4 * block + 5, 0xab);
    watched_fill fill(memory);
    fill.run_until(2 * block);
    EXPECT_TRUE(fill.run(1, never_cancelled));
    EXPECT_EQ(fill.blocks_seen, 5u);
    EXPECT_EQ(run_of(memory, 0), memory.size());
}

// Many threads write blocks out of order, beside a second run; the written part must stay one run
// from the start, only grow, and end at the size.
TEST(table_fill_test, concurrent_runs_reach_every_byte_and_keep_the_written_part_from_the_start) {
    uint64_t const bytes = 3 * 32 * mib + 3 * mib + 5;
    std::vector<unsigned char> memory(bytes + 1, 0xab);
    table_fill fill;
    fill.reset(memory.data(), bytes);
    std::thread background([&fill] { fill.run(4, never_cancelled); });
    fill.run_until(bytes / 2);
    EXPECT_GE(fill.written(), bytes / 2);
    uint64_t last = 0;
    while (!fill.whole()) {
        uint64_t const written = fill.written();
        EXPECT_GE(written, last);
        if (written > 0) {
            EXPECT_EQ(memory[written - 1], 0) << written;
        }
        last = written;
    }
    background.join();
    EXPECT_EQ(run_of(memory, 0), bytes);
    EXPECT_EQ(memory.back(), 0xab);
}

}  // namespace
