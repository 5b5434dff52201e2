#ifndef VALKORINE_EVAL_PAWN_STRUCTURE_HASH_TABLE_HPP
#define VALKORINE_EVAL_PAWN_STRUCTURE_HASH_TABLE_HPP

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/relaxed_counter.hpp"
#include "core/score.hpp"
#include "core/table_memory.hpp"

// Pawn scores of both sides and the passed pawns, per pawn configuration. All search workers read
// and write it at once without a lock: each slot stores its key XOR its two data words, so a slot
// torn by concurrent writers fails the key check and reads as a miss. The words are read and
// written as relaxed atomics, which compile to plain loads and stores (in the arm edition as two
// 32-bit halves, which lets some torn slots pass: core/relaxed_word_arm.hpp). The slots live in
// page-aligned memory (huge pages where the system has them) and are written through when the
// table is built, so that no search pays for their first touch.
class pawn_structure_hash_table {
public:
    struct stats {
        uint64_t hits;
        uint64_t misses;
    };

    static constexpr uint64_t slots_per_mib = 32768;

    // Sizes the table for size_mib MiB (at least 1); the same size keeps the contents, another size
    // gives a zeroed table. When that size cannot be had, it says so on standard error, returns
    // false and keeps a working table: the old one, or else one of 1 MiB; a later init with the same
    // size keeps that table instead of failing again.
    //
    // A new table is written through, in parallel when it is large (core/table_memory.hpp). A set
    // `cancel` ends that early: lookups then use the part written so far (see use_written_part),
    // the table is not ready(), and the next init or write goes on where this one stopped.
    bool init(uint64_t size_mib, std::atomic<bool> const& cancel = never_cancelled);

    // The steps of init for a build that runs beside the searches: resize()
    // sizes the table as init does and writes only its first block, which lookups use until
    // use_written_part() finds more; write() writes the rest on up to `threads` threads until it
    // is all written (true) or `cancel` is set, and may run while a search uses the table: it
    // writes only beyond the written part, and the part in use lies within that. Call resize()
    // only while no search runs and no write() goes on. A table that resize() replaced beside it is
    // kept until release_replaced(), which may run while a search uses the new one, off its clock;
    // init() releases it at once.
    bool resize(uint64_t size_mib);
    bool write(unsigned int threads, std::atomic<bool> const& cancel);
    void release_replaced();

    // Lets lookups from now on use every slot that is written. Call only while no search runs.
    void use_written_part();

    // A table is allocated and every byte of it has been written since.
    bool ready() const { return data_ != nullptr && fill_.whole(); }

    // Forgets the structure's entry (zeroes its key), so evaluation values changed since it was
    // stored are not reused. Call only while no search runs.
    void clear(uint64_t key);

    // On a hit, eval[0] and eval[1] receive White's and Black's pawn scores and passed the passed
    // pawns of both colours; on a miss nothing is written.
    bool lookup(uint64_t key, score* eval, uint64_t& passed) const;
    void store(uint64_t key, score const* eval, uint64_t passed);

    // The counters, cleared after the copy when reset is true. Exact only while no search runs.
    stats get_stats(bool reset);

    uint64_t size() const { return size_; }
    // The slots that lookups use now.
    uint64_t used_size() const { return used_; }

private:
    struct entry {
        alignas(8) uint64_t key;    // pawn hash ^ data1 ^ data2
        alignas(8) uint64_t data1;  // mg0 | mg1 << 16 | eg0 << 32 | eg1 << 48 (0 White, 1 Black)
        alignas(8) uint64_t data2;  // passed pawns of both colours
        alignas(8) uint64_t data3;  // unused: keeps a slot at four words
    };
    static entry* allocate(uint64_t slots);
    void adopt(entry* data, uint64_t slots);

    struct free_entries {
        void operator()(entry* p) const;
    };

    // Lookup counters, one pair per thread on its own cache line: all workers counting into one
    // shared line would make every evaluation wait for that line. Threads beyond the number of
    // pairs share them; a count lost to that while a search runs does not matter.
    struct alignas(64) counters {
        relaxed_counter hits;
        relaxed_counter misses;
    };
    static constexpr unsigned counter_pairs = 64;

    counters& thread_counters() const;

    entry& slot(uint64_t key) const;

    mutable counters counters_[counter_pairs];
    std::unique_ptr<entry[], free_entries> data_;
    // The table that the last resize replaced, until release_replaced().
    std::unique_ptr<entry[], free_entries> replaced_;
    uint64_t size_ = 0;
    uint64_t used_ = 0;       // the slots in use, from the first: those written
    uint64_t requested_ = 0;  // slots of the last size asked for, which size_ falls short of after a failure
    table_fill fill_;
};

extern pawn_structure_hash_table pawn_hash_table;

#endif
