/*
 * Exercises the pawn-structure cache through its public calls: sizing in MiB and when init
 * rebuilds, builds cut short by a cancel flag and finished later, falling back when memory cannot
 * be had, store, lookup and clear round trips, the zero answer for key 0, the hit and miss
 * counters, and racing threads. The fixture builds a 1 MiB table before each test. same_slot and
 * the race test both rely on a key's slot repeating every size() keys, so adding a multiple of
 * size() changes the key but keeps the slot.
 */
#include "eval/pawn_structure_hash_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace {

class pawn_cache : public ::testing::Test {
protected:
    void SetUp() override {
        table.init(1);
        // Reading the counters with reset makes each test's hit and miss counts start at zero.
        table.get_stats(true);
    }

    // A second hash that falls into the same slot as `key`.
    uint64_t same_slot(uint64_t key) const { return key + table.size(); }

    pawn_structure_hash_table table;
    // 32767 and -32768 are the ends of the short range, so a round trip shows neither part is
    // clipped or sign-flipped; the first pair mixes a negative part with a positive one.
    score const scores[2] = {score(-20, 7), score(32767, -32768)};
    uint64_t const passed = 0x0000100000200000ULL;
    // Nonzero on purpose: key 0 hits even an empty slot, as the pawnless test shows.
    uint64_t const key = 0x9E3779B97F4A7C15ULL;
};

TEST_F(pawn_cache, sized_in_mib_and_resized_only_when_the_size_changes) {
    pawn_structure_hash_table sized;
    sized.init(4);
    EXPECT_EQ(sized.size(), 4u * 32768u);
    sized.store(key, scores, passed);

    // Same size again: init keeps the table and its entries instead of rebuilding.
    sized.init(4);
    score out[2];
    uint64_t out_passed = 0;
    EXPECT_TRUE(sized.lookup(key, out, out_passed)) << "the same size keeps the entries";

    // 2 MiB gives 65536 entries in a zeroed table, so the key stored above misses.
    sized.init(2);
    EXPECT_EQ(sized.size(), 2u * 32768u);
    EXPECT_FALSE(sized.lookup(key, out, out_passed)) << "another size starts from a zeroed table";
}

TEST_F(pawn_cache, a_built_table_is_ready_and_a_cancelled_build_is_finished_by_the_next) {
    EXPECT_TRUE(table.ready());

    // Four blocks of the table's writing; a cut build leaves the first, which lookups use.
    std::atomic<bool> const cancel{true};
    pawn_structure_hash_table cut;
    EXPECT_FALSE(cut.ready());
    // With cancel already set, init still returns true with the first of four blocks written: 8
    // MiB / 4 = 2 MiB, which used_size reports.
    EXPECT_TRUE(cut.init(8, cancel));
    EXPECT_EQ(cut.size(), 8u * 32768u);
    EXPECT_EQ(cut.used_size(), 2u * 32768u);
    EXPECT_FALSE(cut.ready()) << "usable, but not every page written";
    cut.store(key, scores, passed);
    // Writes the remaining blocks while leaving the one in use, so the entry stored on the line
    // above survives.
    EXPECT_TRUE(cut.write(1, never_cancelled));
    score in_use[2];
    uint64_t in_use_passed = 0;
    EXPECT_TRUE(cut.lookup(key, in_use, in_use_passed)) << "the rest is written without the part in use";
    // A plain init of the same size finishes a partial build rather than keeping it: ready turns
    // true and used_size grows to all 8 MiB.
    EXPECT_TRUE(cut.init(8));
    EXPECT_TRUE(cut.ready());
    EXPECT_EQ(cut.used_size(), 8u * 32768u);

    cut.store(key, scores, passed);
    EXPECT_TRUE(cut.init(8));
    score out[2];
    uint64_t out_passed = 0;
    EXPECT_TRUE(cut.lookup(key, out, out_passed)) << "a ready table of the same size is kept as it is";
}

TEST_F(pawn_cache, a_size_that_cannot_be_had_keeps_a_working_table) {
    uint64_t const impossible_mib = uint64_t{1} << 45;  // more bytes than any address space
    struct case_ {
        uint64_t first_mib;  // 0: no table before
        uint64_t expected_mib;
    };
    // With no earlier table the fallback is the 1 MiB minimum; with a 2 MiB table that table is
    // kept.
    for (case_ const c : {case_{0, 1}, case_{2, 2}}) {
        pawn_structure_hash_table sized;
        if (c.first_mib) {
            ASSERT_TRUE(sized.init(c.first_mib));
        }
        EXPECT_FALSE(sized.init(impossible_mib));
        // UINT64_MAX MiB overflows when scaled to bytes; it must fail like the merely too-large
        // size rather than wrap to a small allocation.
        EXPECT_FALSE(sized.init(UINT64_MAX));
        EXPECT_EQ(sized.size(), c.expected_mib * 32768u) << "from " << c.first_mib << " MiB";
        EXPECT_TRUE(sized.ready());
        // Built again at every "isready" and every search: the failed size is not tried again.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(sized.init(UINT64_MAX));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(sized.size(), c.expected_mib * 32768u) << "from " << c.first_mib << " MiB";
        sized.store(key, scores, passed);
        score out[2];
        uint64_t out_passed = 0;
        EXPECT_TRUE(sized.lookup(key, out, out_passed));
    }

    pawn_structure_hash_table none;
    // 0 MiB is raised to the 1 MiB minimum, i.e. 32768 entries.
    EXPECT_TRUE(none.init(0));
    EXPECT_EQ(none.size(), 32768u) << "a size of 0 gives the smallest table";
}

TEST_F(pawn_cache, returns_what_was_stored_including_negative_and_extreme_parts) {
    table.store(key, scores, passed);
    score out[2];
    uint64_t out_passed = 0;
    ASSERT_TRUE(table.lookup(key, out, out_passed));
    EXPECT_EQ(out[0], scores[0]);
    EXPECT_EQ(out[1], scores[1]);
    EXPECT_EQ(out_passed, passed);
    EXPECT_EQ(table.get_stats(false).hits, 1u);
}

TEST_F(pawn_cache, another_structure_in_the_same_slot_misses_and_leaves_the_outputs_alone) {
    table.store(key, scores, passed);
    score out[2] = {score(1, 1), score(2, 2)};
    uint64_t out_passed = 5;
    // Same slot but another key: the stored key does not match, so this is a key-check miss rather
    // than an empty slot.
    EXPECT_FALSE(table.lookup(same_slot(key), out, out_passed));
    EXPECT_EQ(out[0], score(1, 1));
    EXPECT_EQ(out_passed, 5u);
    EXPECT_EQ(table.get_stats(false).misses, 1u);
}

TEST_F(pawn_cache, clear_forgets_the_structure) {
    table.store(key, scores, passed);
    table.clear(key);
    score out[2];
    uint64_t out_passed = 0;
    EXPECT_FALSE(table.lookup(key, out, out_passed));
}

TEST_F(pawn_cache, an_empty_slot_answers_the_pawnless_structure_with_zeros) {
    score out[2] = {score(1, 1), score(1, 1)};
    uint64_t out_passed = 1;
    // A zeroed slot reads as key 0 with zero scores and mask, so key 0 hits with nothing stored
    // and the outputs are overwritten with zeros.
    ASSERT_TRUE(table.lookup(0, out, out_passed));
    EXPECT_EQ(out[0], score());
    EXPECT_EQ(out[1], score());
    EXPECT_EQ(out_passed, 0u);
}

TEST_F(pawn_cache, get_stats_resets_only_on_request) {
    score out[2];
    uint64_t out_passed = 0;
    table.lookup(key, out, out_passed);
    table.lookup(0, out, out_passed);
    EXPECT_EQ(table.get_stats(false).misses, 1u);
    auto const stats = table.get_stats(true);
    EXPECT_EQ(stats.hits, 1u);
    EXPECT_EQ(stats.misses, 1u);
    EXPECT_EQ(table.get_stats(false).hits, 0u);
    EXPECT_EQ(table.get_stats(false).misses, 0u);
}

// Writers race on a few slots with entries whose contents follow from their key; a reader must
// never accept a mixture of two writes, and the lookups of all threads add up. The keys are
// random, as pawn hashes are: the key check is only as strong as the key's randomness.
TEST_F(pawn_cache, concurrent_writers_never_produce_a_hit_with_foreign_data) {
    auto const scores_of = [](uint64_t k) {
        uint64_t const bits = k * 0x9E3779B97F4A7C15ULL;
        return std::array<score, 2>{score(static_cast<short>(bits), static_cast<short>(bits >> 16)),
                                    score(static_cast<short>(bits >> 32), static_cast<short>(bits >> 48))};
    };
    auto const passed_of = [](uint64_t k) { return k * 0x2545F4914F6CDD1DULL; };

    // Seven structures for each of four slots.
    std::vector<uint64_t> keys;
    std::mt19937_64 rng(7);
    for (uint64_t slot = 1; slot <= 4; ++slot) {
        // rng() / size() * size() rounds down to a multiple of size(); adding slot puts seven
        // random keys into each of slots 1 to 4, so writers keep colliding.
        for (int i = 0; i < 7; ++i) keys.push_back(rng() / table.size() * table.size() + slot);
    }

    std::atomic<int> foreign{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (uint64_t i = 0; i < 200000; ++i) {
                uint64_t const k = keys[(i * 7 + t) % keys.size()];
                // Alternates stores and lookups, offset by thread, so at each i two threads store
                // and two look up; each thread does 100000 lookups.
                if ((i + t) % 2) {
                    auto const s = scores_of(k);
                    table.store(k, s.data(), passed_of(k));
                } else {
                    score out[2];
                    uint64_t out_passed = 0;
                    // A hit counts as foreign only when a field differs from what its own key
                    // derives; a miss is always acceptable.
                    if (table.lookup(k, out, out_passed) &&
                        (out[0] != scores_of(k)[0] || out[1] != scores_of(k)[1] ||
                         out_passed != passed_of(k))) {
                        ++foreign;
                    }
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(foreign.load(), 0);
    auto const stats = table.get_stats(false);
    EXPECT_EQ(stats.hits + stats.misses, 4u * 100000u) << "every thread's lookups are counted";
}

}  // namespace
