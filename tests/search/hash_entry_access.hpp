#ifndef VALKORINE_TESTS_SEARCH_HASH_ENTRY_ACCESS_HPP
#define VALKORINE_TESTS_SEARCH_HASH_ENTRY_ACCESS_HPP

// What tests do inside the transposition table, to leave it as only a cut build or torn writes
// leave it.

#include <gtest/gtest.h>

#include "core/relaxed_word.hpp"
#include "search/hash.hpp"

struct hash_entry_access {
    static constexpr uint64_t low_half = 0xffffffffULL;

    // Writes the table from its first byte until at least `bytes` of it are written, as a build
    // cut there leaves it, and lets the searches use what is written.
    static void write_first(hash& table, uint64_t bytes) {
        table.fill_.run_until(bytes);
        table.use_written_part();
    }

    // The arm edition writes each table word as two 32-bit halves, low half first. Two workers that
    // store the same position at once can leave an entry with each word's low half from one store and
    // its high half from the other. That entry passes the key check, and its move has the flags, piece
    // and source of the one store's move with the target and captured piece of the other's.
    // Stores `first` and then `second` for the position, then leaves the entry as the two stores
    // leave it when their halves interleave: low halves from the first, high halves from the second.
    static void store_interleaved(hash& table, uint64_t key, unsigned short first_depth, move const& first,
                                  move const& second, short value) {
        table.store(key, first_depth, 0, value, -31000, 31000, first, 1, value);
        hash::entry& e = entry_of(table, key);
        uint64_t const first_v = load_relaxed(e.v);
        uint64_t const first_key = load_relaxed(e.key);
        table.store(key, 0, 0, value, -31000, 31000, second, 1, value);
        ASSERT_EQ(&entry_of(table, key), &e);
        store_relaxed(e.v, (first_v & low_half) | (load_relaxed(e.v) & ~low_half));
        store_relaxed(e.key, (first_key & low_half) | (load_relaxed(e.key) & ~low_half));
    }

private:
    static hash::entry& entry_of(hash& table, uint64_t key) {
        for (hash::entry& e : table.bucket_for(key).e) {
            if (hash::belongs(load_relaxed(e.v), load_relaxed(e.key), key)) return e;
        }
        ADD_FAILURE() << "no entry for the key";
        return table.bucket_for(key).e[0];
    }
};

#endif
