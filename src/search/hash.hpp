#ifndef VALKORINE_SEARCH_HASH_HPP
#define VALKORINE_SEARCH_HASH_HPP

#include <cassert>
#include <cstdint>

#include "core/definitions.hpp"
#include "core/relaxed_counter.hpp"
#include "core/relaxed_word.hpp"
#include "core/table_memory.hpp"
#include "search/statistics.hpp"

// What a stored value says about the position's true value.
namespace score_type {
enum type : unsigned char { none = 0, exact = 1, lower_bound = 2, upper_bound = 3 };
}

// The transposition table: per position the result of a search (value and bound kind, remaining
// depth, best move), its static evaluation and the age stamp of the search that stored it.
//
// All search workers probe and store at once without a lock. Each 16-byte entry is two words, `v`
// (the data) and `key`, whose bits 16-63 hold those of (Zobrist hash ^ v) and whose bits 0-15 hold
// the static evaluation. A probe accepts an entry only when bits 16-63 of key ^ v ^ hash are zero,
// so an entry torn between two writers, or written for another position, reads as a miss. The
// check covers 48 bits of the hash and everything in `v` but the age stamp and the low 8 bits of
// the depth. Four entries make a 64-byte bucket; the table is page-aligned, so a bucket is one
// cache line.
//
// The words are accessed as relaxed atomics: the same plain loads and stores on the machine, but
// defined behaviour for the compiler and clean under ThreadSanitizer. The arm edition accesses each
// word as two 32-bit halves, which lets some torn entries pass the check (core/relaxed_word_arm.hpp).
//
// Values are signed 16-bit centipawns; beyond +-30000 they are mate values. A mate value is
// stored counting from the node (value + ply when winning, value - ply when losing) and returned
// counting from the prober's root, so it stays right wherever in the tree the position recurs.
class hash {
public:
    struct stats {
        uint64_t entries;           // stores into an empty slot
        uint64_t hits;              // probes that decided the node
        uint64_t best_move;         // probes that found only a move to try first
        uint64_t misses;            // probes that found nothing usable
        uint64_t index_collisions;  // stores that replaced another position's entry
    };

    static constexpr unsigned int entries_per_bucket = 4;
    static constexpr uint64_t bucket_bytes = 64;
    // The smallest table; also the fallback when a requested size cannot be had.
    static constexpr uint64_t min_size = 4ULL << 20;

    hash() = default;
    ~hash();
    hash(hash const&) = delete;
    hash& operator=(hash const&) = delete;

    // The table size for max_size megabytes: 4 MB below 9; otherwise the largest power of two
    // strictly below max_size megabytes, at least 8 MB. So 16 gives 8 MB and 100 gives 64 MB.
    static uint64_t table_size(unsigned int max_size);

    // Builds an empty table for max_size megabytes and returns true. When that size cannot be
    // allocated (the platform layer names the error on standard error) it returns false, and the
    // object still holds a working table whenever memory allows: the new table is first tried
    // beside the old one and then in its place, and when neither works an empty table of the old
    // size, or else of the smallest size (min_size), is made instead. Only when not even that can
    // be had is there no table (allocated() false), and no search may run. After a failure size()
    // tells what the caller got: front ends keep playing with it and say so on standard error. A
    // later init_if_needed with the same max_size keeps that table instead of failing again.
    // The counters are left as they are. Call only while no search runs.
    //
    // The new table is written through (in parallel when it is large, see core/table_memory.hpp),
    // so that no search pays for its first touch. A set `cancel` ends that early: searches then
    // use the part written so far (see use_written_part), the table is not ready(), and the next
    // init_if_needed or write goes on where this one stopped.
    bool init(unsigned int max_size, std::atomic<bool> const& cancel = never_cancelled);

    // Nothing when the table is ready() and max_size is the size of the last init; the rest of the
    // writing when that init was cancelled; else init.
    bool init_if_needed(unsigned int max_size, std::atomic<bool> const& cancel = never_cancelled);

    // The steps of init for a build beside the searches (search/table_builder.hpp):
    // resize() allocates a table for max_size megabytes (as init, but only when max_size is not
    // the size of the last resize or init, or no table exists) and writes its first block, which
    // the searches use until use_written_part() finds more; write() writes the rest on up to
    // `threads` threads until it is all written (true) or `cancel` is set, and may run while a
    // search uses the table: it writes only beyond the written part, and a search's part lies
    // within that. Call resize() only while no search runs and no write() goes on.
    // A table that resize() replaced beside it is kept until release_replaced_gradually(), which
    // may run while a search uses the new one: releasing a written table of gigabytes takes a
    // while, and so belongs on no search's clock: it goes a piece at a time, so that a search
    // beside it waits for no more than a piece (see aligned_free_gradually).
    // init() releases it at once.
    bool resize(unsigned int max_size);
    bool write(unsigned int threads, std::atomic<bool> const& cancel);
    void release_replaced_gradually(std::atomic<bool> const& hurry);

    // Lets the searches from now on use the largest power of two of buckets that is written
    // (the whole table once it is ready()). Call only while no search runs.
    void use_written_part();

    // Empties every entry. Call only while no search runs and no write() goes on.
    void clear_data();

    // A table is allocated and every byte of it has been written since.
    bool ready() const { return data_ != nullptr && fill_.whole(); }

    // Stores a search result. eval is bounded by the window it was searched with: at least beta
    // is a lower bound, at most alpha an upper bound, in between exact. ply is the node's distance
    // from the root; clock is the age stamp (the low 8 bits of the game's move counter).
    void store(uint64_t key, unsigned short remaining_depth, unsigned char ply, short eval, short alpha,
               short beta, move const& best_move, unsigned char clock, short full_eval);

    // Probes for the position with Zobrist hash key. When it is found, full_eval and the five move
    // fields of best_move are filled in (other bytes of best_move stay as passed: pass an empty
    // move); when it is not, best_move's piece becomes none and eval and full_eval stay as they
    // were. The result is not none only when the entry was searched at least remaining_depth deep
    // and its value, returned in eval, decides the node for the window alpha..beta.
    score_type::type lookup(uint64_t key, unsigned short remaining_depth, unsigned char ply, short alpha,
                            short beta, short& eval, move& best_move, short& full_eval);

    // A copy of the counters; with reset, all but `entries` start again from zero. Exact only while
    // no search runs.
    stats get_stats(bool reset);

    uint64_t max_hash_entry_count() const { return bucket_count_ * entries_per_bucket; }

    bool allocated() const { return data_ != nullptr; }
    // The entry area in bytes; 0 without a table.
    uint64_t size() const { return size_; }
    // The bytes of it that searches use now.
    uint64_t used_size() const { return data_ ? (mask_ + 1) * bucket_bytes : 0; }

private:
    // Tests reach single entries and the written part through it, to leave what only torn writes
    // or a cut build leave.
    friend struct hash_entry_access;

    // Both words aligned for relaxed atomic access (core/relaxed_word.hpp).
    struct entry {
        alignas(8) uint64_t v;
        alignas(8) uint64_t key;
    };
    struct alignas(bucket_bytes) bucket {
        entry e[entries_per_bucket];
    };
    static_assert(sizeof(entry) == 16 && sizeof(bucket) == bucket_bytes);

    // Layout of `v`: the age stamp in bits 0-7, the depth in bits 8-16, the move's flags, piece,
    // source, target and captured piece in bits 17-40, the bound kind in bits 46-47 and the value
    // in bits 48-63.
    static constexpr uint64_t depth_mask = 0x1ff;
    static constexpr unsigned int depth_shift = 8;
    static constexpr unsigned int move_shift = 17;
    static constexpr unsigned int type_shift = 46;
    static constexpr unsigned int value_shift = 48;
    // The bits of key ^ v ^ hash that must be zero for an entry to belong to the hash.
    static constexpr unsigned int check_shift = 16;

    static uint64_t pack(move const& m) {
        return static_cast<uint64_t>(m.flags) | static_cast<uint64_t>(m.piece) << 6 |
               static_cast<uint64_t>(m.source) << 9 | static_cast<uint64_t>(m.target) << 15 |
               static_cast<uint64_t>(m.captured_piece) << 21;
    }
    static void unpack(uint64_t v, move& m) {
        uint64_t const packed = v >> move_shift;
        m.flags = static_cast<unsigned char>(packed & 0x3f);
        m.piece = static_cast<pieces::type>((packed >> 6) & 7);
        m.source = static_cast<unsigned char>((packed >> 9) & 0x3f);
        m.target = static_cast<unsigned char>((packed >> 15) & 0x3f);
        m.captured_piece = static_cast<pieces::type>((packed >> 21) & 7);
    }
    static unsigned int depth_of(uint64_t v) {
        return static_cast<unsigned int>((v >> depth_shift) & depth_mask);
    }
    static unsigned char clock_of(uint64_t v) { return static_cast<unsigned char>(v); }
    static bool belongs(uint64_t v, uint64_t key_word, uint64_t key) {
        return ((key_word ^ v ^ key) >> check_shift) == 0;
    }

    bucket* allocate(uint64_t size);
    void adopt(bucket* data, uint64_t size);
    void release();
    void release_replaced();
    // Sets the table aside for release_replaced().
    void retire();
    // A table for max_size megabytes with its first block written, in use; the one it replaces
    // is kept for release_replaced().
    bool replace(unsigned int max_size);
    // Writing the table anew starts with its first block, so that the part in use is never
    // empty; writing it through goes on, on every processor, and lets the searches use it.
    void start_writing();
    void write_through(std::atomic<bool> const& cancel);

    bucket& bucket_for(uint64_t key) const {
        assert(data_ != nullptr);
        // The bucket count is a power of two, and so is the part in use: the mask is the
        // remainder of the division by it.
        return data_[key & mask_];
    }

    // Counted at every probe by every worker, so each thread has its own (see count_shard).
    struct alignas(64) counters {
        relaxed_counter entries;
        relaxed_counter hits;
        relaxed_counter best_move;
        relaxed_counter misses;
        relaxed_counter index_collisions;
    };
    counters& my_counters() { return stats_[count_shard()]; }

    counters stats_[count_shards];
    uint64_t size_ = 0;
    uint64_t bucket_count_ = 0;
    bucket* data_ = nullptr;
    // The table that the last resize replaced, until release_replaced().
    bucket* replaced_ = nullptr;
    // The buckets in use, less one.
    uint64_t mask_ = 0;
    unsigned int init_size_ = 0;
    table_fill fill_;
};

inline void hash::store(uint64_t key, unsigned short remaining_depth, unsigned char ply, short eval,
                        short alpha, short beta, move const& best_move, unsigned char clock,
                        short full_eval) {
    score_type::type const kind = eval >= beta    ? score_type::lower_bound
                                  : eval <= alpha ? score_type::upper_bound
                                                  : score_type::exact;
    int value = eval;
    if (value > 30000) {
        value += ply;
    } else if (value < -30000) {
        value -= ply;
    }
    uint64_t const v = static_cast<uint64_t>(clock) |
                       static_cast<uint64_t>(remaining_depth & depth_mask) << depth_shift |
                       pack(best_move) << move_shift | static_cast<uint64_t>(kind) << type_shift |
                       static_cast<uint64_t>(static_cast<uint16_t>(value)) << value_shift;
    uint64_t const key_word = ((key ^ v) & ~((1ULL << check_shift) - 1)) | static_cast<uint16_t>(full_eval);

    bucket& b = bucket_for(key);
    for (entry& e : b.e) {
        if (belongs(load_relaxed(e.v), load_relaxed(e.key), key)) {
            store_relaxed(e.v, v);
            store_relaxed(e.key, key_word);
            return;
        }
    }

    // Replace the shallowest entry of an older search; when all four are of this search, the
    // shallowest of all. The first wins a tie.
    entry* victim = nullptr;
    unsigned int victim_depth = 0;
    entry* shallowest = &b.e[0];
    unsigned int shallowest_depth = depth_of(load_relaxed(b.e[0].v));
    for (entry& e : b.e) {
        uint64_t const ev = load_relaxed(e.v);
        unsigned int const d = depth_of(ev);
        if (d < shallowest_depth) {
            shallowest = &e;
            shallowest_depth = d;
        }
        if (clock_of(ev) != clock && (!victim || d < victim_depth)) {
            victim = &e;
            victim_depth = d;
        }
    }
    if (!victim) victim = shallowest;

    (load_relaxed(victim->key) == 0 ? my_counters().entries : my_counters().index_collisions).increment();
    store_relaxed(victim->v, v);
    store_relaxed(victim->key, key_word);
}

inline score_type::type hash::lookup(uint64_t key, unsigned short remaining_depth, unsigned char ply,
                                     short alpha, short beta, short& eval, move& best_move,
                                     short& full_eval) {
    bucket& b = bucket_for(key);
    for (entry& e : b.e) {
        uint64_t const v = load_relaxed(e.v);
        uint64_t const key_word = load_relaxed(e.key);
        if (!belongs(v, key_word, key)) continue;

        full_eval = static_cast<short>(key_word);
        unpack(v, best_move);
        if (depth_of(v) >= remaining_depth) {
            int value = static_cast<short>(v >> value_shift);
            if (value > 30000) {
                value -= ply;
            } else if (value < -30000) {
                value += ply;
            }
            eval = static_cast<short>(value);
            auto const kind = static_cast<score_type::type>((v >> type_shift) & 3);
            if (kind == score_type::exact || (kind == score_type::lower_bound && eval >= beta) ||
                (kind == score_type::upper_bound && eval <= alpha)) {
                my_counters().hits.increment();
                return kind;
            }
        }
        (best_move.piece != pieces::none ? my_counters().best_move : my_counters().misses).increment();
        return score_type::none;
    }
    my_counters().misses.increment();
    best_move.piece = pieces::none;
    return score_type::none;
}

extern hash transposition_table;

#endif
