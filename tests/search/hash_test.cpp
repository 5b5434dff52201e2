/*
 * Tests the transposition table in several areas: sizing and building, including builds cut short
 * by a cancel flag and failed allocations; how a stored bound answers a probe window;
 * mate-distance adjustment by ply; replacement inside a full bucket; and concurrent stores and
 * probes that must never yield a mixed entry. Before each test, the fixture builds an 8 MB table
 * and resets the counters the tests read. Its store and lookup helpers supply defaults, so a test
 * names only what it varies. The lookup helper presets its outputs to sentinel values, so a test
 * can tell which outputs a probe left untouched.
 */
#include "search/hash.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>
#include <utility>
#include <vector>

#include "hash_entry_access.hpp"

namespace {

// Value-initialising m first zeroes every field not named here, so two moves built from the same
// arguments compare equal after a round trip through the table.
move make_move(pieces::type piece, unsigned char source, unsigned char target,
               pieces::type captured = pieces::none, unsigned char flags = 0) {
    move m{};
    m.flags = flags;
    m.piece = piece;
    m.source = source;
    m.target = target;
    m.captured_piece = captured;
    return m;
}

// Gathers everything one lookup reports: the kind of answer plus the three values it writes
// through its reference arguments.
struct probe {
    score_type::type kind;
    short eval;
    move best_move;
    short full_eval;
};

class hash_test : public ::testing::Test {
protected:
    void SetUp() override {
        // By the size rule, 8 MB gives a 4 MB table. Passing true to get_stats resets the hit,
        // miss and collision counters, so each test counts from zero.
        ASSERT_TRUE(table.init(8));
        table.get_stats(true);
    }

    // Keys with the high bits of real hashes: an all-zero (empty) entry belongs to every key below 2^16.
    static uint64_t k(uint64_t n) { return n * 0x9e3779b97f4a7c15ULL; }

    // A key whose bucket is the same for every n.
    uint64_t key_in_bucket(uint64_t n) const {
        // Each offset is a multiple of the bucket count, so the low bits stay 0x1234. Using n + 1
        // keeps every key at least 977 bucket counts above that, far above 2^16.
        return 0x1234 + (n + 1) * (table.max_hash_entry_count() / 4) * 977;
    }

    // Depth 1, ply 0 and the widest window let any deep exact entry decide the node. Presetting
    // eval to 4711 and full_eval to 4712 shows whether a lookup wrote them.
    probe lookup(uint64_t key, unsigned short depth = 1, unsigned char ply = 0, short alpha = -31000,
                 short beta = 31000) {
        probe r{score_type::none, 4711, move{}, 4712};
        r.kind = table.lookup(key, depth, ply, alpha, beta, r.eval, r.best_move, r.full_eval);
        return r;
    }

    // The full window makes the stored bound exact. Clock 1, a knight move from 6 to 21 and a
    // static evaluation of 17 are defaults that tests override only when they matter.
    void store(uint64_t key, unsigned short depth, short eval, unsigned char clock = 1,
               move const& m = make_move(pieces::knight, 6, 21), short alpha = -31000, short beta = 31000,
               unsigned char ply = 0, short full_eval = 17) {
        table.store(key, depth, ply, eval, alpha, beta, m, clock, full_eval);
    }

    hash table;
};

TEST(hash_size, follows_the_power_of_two_rule) {
    struct {
        unsigned int megabytes;
        uint64_t bytes;
    } const cases[] = {{0, 4ULL << 20},    {8, 4ULL << 20},      {9, 8ULL << 20},
                       {16, 8ULL << 20},   {17, 16ULL << 20},    {64, 32ULL << 20},
                       {100, 64ULL << 20}, {1024, 512ULL << 20}, {1025, 1ULL << 30}};
    // The table gets the largest power of two strictly below the requested megabytes, and never
    // less than 4 MB. For example, 100 gives 64 MB, 16 gives 8 MB, 17 gives 16 MB, and 0 falls
    // back to 4 MB.
    for (auto const& c : cases) EXPECT_EQ(hash::table_size(c.megabytes), c.bytes) << c.megabytes << " MB";
}

TEST(hash_size, init_allocates_the_rule_size) {
    hash table;
    // An unbuilt table has nothing allocated and reports zero entries.
    EXPECT_FALSE(table.allocated());
    EXPECT_EQ(table.max_hash_entry_count(), 0u);
    ASSERT_TRUE(table.init(8));
    EXPECT_EQ(table.size(), 4ULL << 20);
    // A 4 MB table holds 65536 buckets of four entries, which is 16 bytes per entry.
    EXPECT_EQ(table.max_hash_entry_count(), 65536u * 4);
    ASSERT_TRUE(table.init(16));
    EXPECT_EQ(table.size(), 8ULL << 20);
}

TEST_F(hash_test, init_if_needed_keeps_the_same_size_and_rebuilds_another) {
    store(k(42), 60, 100);
    // A request of the same size keeps the stored entry, while a request of another size rebuilds
    // the table empty.
    ASSERT_TRUE(table.init_if_needed(8));
    EXPECT_EQ(lookup(k(42)).kind, score_type::exact);
    ASSERT_TRUE(table.init_if_needed(16));
    EXPECT_EQ(lookup(k(42)).kind, score_type::none);
    store(k(42), 60, 100);
    // clear_data empties the table in place without reallocating it.
    table.clear_data();
    EXPECT_EQ(lookup(k(42)).kind, score_type::none);
}

TEST_F(hash_test, init_leaves_a_table_ready_and_init_if_needed_then_does_nothing) {
    EXPECT_TRUE(table.ready());
    store(k(42), 60, 100);
    ASSERT_TRUE(table.init_if_needed(8));
    EXPECT_TRUE(table.ready());
    EXPECT_EQ(lookup(k(42)).kind, score_type::exact) << "a ready table of the same size is kept as it is";

    // A table that has never been built is not ready, and init_if_needed builds it.
    hash unbuilt;
    EXPECT_FALSE(unbuilt.ready());
    ASSERT_TRUE(unbuilt.init_if_needed(16));
    EXPECT_TRUE(unbuilt.ready());
}

// A build that "quit" cuts short leaves an empty, usable table that is not ready; the next build
// of the same size finishes it in place, and another size starts over.
TEST_F(hash_test, a_cancelled_build_is_finished_by_the_next_one) {
    // The flag is set before the build starts, so init stops at once. It still reports success and
    // leaves the table allocated at full size.
    std::atomic<bool> const cancel{true};
    hash cut;
    EXPECT_TRUE(cut.init(16, cancel));
    ASSERT_TRUE(cut.allocated());
    EXPECT_EQ(cut.size(), 8ULL << 20);
    EXPECT_FALSE(cut.ready());
    // Asking again for the same size with the flag still set makes no further progress.
    ASSERT_TRUE(cut.init_if_needed(16, cancel));
    EXPECT_FALSE(cut.ready());
    // Without the flag, the same-size request finishes the existing build in place, keeping its
    // size.
    ASSERT_TRUE(cut.init_if_needed(16));
    EXPECT_TRUE(cut.ready());
    EXPECT_EQ(cut.size(), 8ULL << 20);

    // A different size reallocates, at 16 MB for a 32 MB request, and the cancelled build again
    // leaves the table not ready.
    ASSERT_TRUE(cut.init_if_needed(32, cancel));
    EXPECT_FALSE(cut.ready());
    EXPECT_EQ(cut.size(), 16ULL << 20);
    // clear_data writes the whole table, which makes it ready as well.
    cut.clear_data();
    EXPECT_TRUE(cut.ready());
}

// A cut build leaves a written part that need not be a power of two of buckets: the searches use
// the largest power of two within it, and never a bucket beyond what is written, which the build
// would write over.
TEST_F(hash_test, searches_use_the_largest_power_of_two_of_buckets_written) {
    constexpr uint64_t block = table_fill::block_bytes;
    hash cut;
    ASSERT_TRUE(cut.init(64, always_cancelled));
    ASSERT_EQ(cut.size(), 32ULL << 20);
    // A build cancelled from the start leaves only its first block usable.
    EXPECT_EQ(cut.used_size(), block);
    // The cases grow, so each call extends what the previous one wrote. For example, 5 written
    // blocks give 4 used blocks, and 15 written blocks give 8.
    for (auto const& [written, used] :
         {std::pair{3 * block, 2 * block}, std::pair{5 * block, 4 * block}, std::pair{15 * block, 8 * block},
          std::pair{16 * block, 16 * block}}) {
        hash_entry_access::write_first(cut, written);
        EXPECT_EQ(cut.used_size(), used) << written / block << " blocks written";
    }
}

TEST_F(hash_test, failed_init_reports_false_and_leaves_a_working_table) {
    store(k(42), 60, 100);
    // No allocation of UINT_MAX megabytes can succeed. The old 4 MB table stays allocated and
    // keeps answering.
    EXPECT_FALSE(table.init(UINT_MAX));
    ASSERT_TRUE(table.allocated());
    EXPECT_EQ(table.size(), 4ULL << 20);
    store(k(43), 60, 100);
    EXPECT_EQ(lookup(k(43)).kind, score_type::exact);
    // The failed size is not tried again on every search.
    EXPECT_TRUE(table.init_if_needed(UINT_MAX));
    // A different, feasible size is still built after the failure.
    EXPECT_TRUE(table.init_if_needed(16));
    EXPECT_EQ(table.size(), 8ULL << 20);

    // With no previous table to keep, a failed init falls back to hash::min_size.
    hash fresh;
    EXPECT_FALSE(fresh.init(UINT_MAX));
    ASSERT_TRUE(fresh.allocated());
    EXPECT_EQ(fresh.size(), hash::min_size);
}

// A value at or above beta stores a lower bound, and one at or below alpha stores an upper bound.
// Only a value strictly inside the window is exact. In the empty window 0..0, the value 0 counts
// as a lower bound.
TEST_F(hash_test, bound_kind_follows_the_window_at_store_time) {
    struct {
        short eval, alpha, beta;
        score_type::type kind;
    } const cases[] = {
        {50, 0, 50, score_type::lower_bound}, {90, 0, 50, score_type::lower_bound},
        {0, 0, 50, score_type::upper_bound},  {-90, 0, 50, score_type::upper_bound},
        {25, 0, 50, score_type::exact},       {0, 0, 0, score_type::lower_bound},
    };
    for (auto const& c : cases) {
        // Clearing first makes each case probe only the entry it just stored.
        table.clear_data();
        store(k(7), 60, c.eval, 1, make_move(pieces::knight, 6, 21), c.alpha, c.beta);
        // A window that any bound of this value cuts.
        probe const cut = lookup(k(7), 60, 0, c.eval, c.eval);
        EXPECT_EQ(cut.kind, c.kind) << c.eval << " in " << c.alpha << ".." << c.beta;
        EXPECT_EQ(cut.eval, c.eval);
    }
}

TEST_F(hash_test, a_bound_that_does_not_cut_gives_none_with_the_move) {
    // A lower bound of 50 cuts only when beta is at most 50. In the window -100..100 it does not
    // cut, so the lookup reports none but still returns the move.
    store(k(7), 60, 50, 1, make_move(pieces::knight, 6, 21), 0, 50);  // lower bound 50
    EXPECT_EQ(lookup(k(7), 60, 0, -100, 100).kind, score_type::none);
    EXPECT_EQ(lookup(k(7), 60, 0, -100, 50).kind, score_type::lower_bound);
    store(k(8), 60, 0, 1, make_move(pieces::knight, 6, 21), 0, 50);  // upper bound 0
    EXPECT_EQ(lookup(k(8), 60, 0, -100, 100).kind, score_type::none);
    EXPECT_EQ(lookup(k(8), 60, 0, 0, 100).kind, score_type::upper_bound);
    // Every lookup found its entry: two cut as hits, two returned only the move, and none missed.
    hash::stats const s = table.get_stats(false);
    EXPECT_EQ(s.hits, 2u);
    EXPECT_EQ(s.best_move, 2u);
    EXPECT_EQ(s.misses, 0u);
}

// A value stored at ply 3 as 31000 - 5 is kept relative to that node, that is 31000 - 2. Reading
// it at ply 5 gives back 31000 - 7.
TEST_F(hash_test, mate_values_count_from_the_node) {
    store(k(9), 60, 31000 - 5, 1, make_move(pieces::queen, 3, 59), -31000, 31000, 3);
    EXPECT_EQ(lookup(k(9), 60, 0).eval, 31000 - 2);
    EXPECT_EQ(lookup(k(9), 60, 5).eval, 31000 - 7);
    store(k(10), 60, -31000 + 5, 1, make_move(pieces::queen, 3, 59), -31000, 31000, 3);
    EXPECT_EQ(lookup(k(10), 60, 0).eval, -31000 + 2);
    EXPECT_EQ(lookup(k(10), 60, 5).eval, -31000 + 7);
    // Ordinary values are not touched.
    store(k(11), 60, 30000, 1, make_move(pieces::queen, 3, 59), -31000, 31000, 3);
    // 30000 lies outside the mate range, so the ply does not shift it.
    EXPECT_EQ(lookup(k(11), 60, 5).eval, 30000);
}

TEST_F(hash_test, shallower_entry_fills_move_and_static_evaluation_only) {
    move const m = make_move(pieces::pawn, 52, 63, pieces::rook, 0x28);
    store(k(12), 53, 77, 1, m, -31000, 31000, 0, -123);
    // The entry has depth 53, but the probe needs 59. The entry may still order moves and supply
    // the static evaluation, but it cannot decide the node.
    probe const r = lookup(k(12), 59);
    EXPECT_EQ(r.kind, score_type::none);
    // eval keeps the sentinel, showing that a shallow entry never writes it.
    EXPECT_EQ(r.eval, 4711);
    EXPECT_EQ(r.best_move, m);
    EXPECT_EQ(r.full_eval, -123);
    EXPECT_EQ(table.get_stats(false).best_move, 1u);

    // Deep enough: the same entry decides the node.
    probe const hit = lookup(k(12), 53);
    EXPECT_EQ(hit.kind, score_type::exact);
    EXPECT_EQ(hit.eval, 77);

    // An entry without a move counts as a miss.
    store(k(13), 0, 0, 1, move{}, 0, 0, 0, 250);
    probe const eval_only = lookup(k(13), 1);
    EXPECT_EQ(eval_only.kind, score_type::none);
    EXPECT_EQ(eval_only.full_eval, 250);
    EXPECT_EQ(table.get_stats(false).misses, 1u);
}

TEST_F(hash_test, miss_empties_the_move_and_leaves_the_values) {
    // Starting from non-empty outputs shows that a miss clears only the move.
    probe r{score_type::exact, 5, make_move(pieces::rook, 0, 8), 6};
    r.kind = table.lookup(k(99), 1, 0, -31000, 31000, r.eval, r.best_move, r.full_eval);
    EXPECT_EQ(r.kind, score_type::none);
    EXPECT_EQ(r.best_move.piece, pieces::none);
    EXPECT_EQ(r.eval, 5);
    EXPECT_EQ(r.full_eval, 6);
    EXPECT_EQ(table.get_stats(false).misses, 1u);
}

TEST_F(hash_test, every_move_field_survives_the_round_trip) {
    // Together these moves vary flags, captured pieces, and sources and targets at both ends of
    // the board, so every stored field of a move is checked.
    move const moves[] = {
        make_move(pieces::king, 4, 6, pieces::none, 2), make_move(pieces::pawn, 12, 28, pieces::none, 4),
        make_move(pieces::pawn, 36, 43, pieces::pawn, 1),
        make_move(pieces::pawn, 49, 56, pieces::queen, 0x10), make_move(pieces::queen, 63, 0)};
    for (move const& m : moves) {
        store(k(14), 60, 1, 1, m);
        EXPECT_EQ(lookup(k(14)).best_move, m);
    }
}

TEST_F(hash_test, storing_the_same_position_overwrites_in_place) {
    store(k(15), 60, 100);
    // The shallower store still replaces the deeper entry for the same key, using one slot and
    // causing no collision.
    store(k(15), 50, -200);
    probe const r = lookup(k(15));
    EXPECT_EQ(r.eval, -200);
    hash::stats const s = table.get_stats(false);
    EXPECT_EQ(s.entries, 1u);
    EXPECT_EQ(s.index_collisions, 0u);
}

TEST_F(hash_test, full_bucket_of_this_search_loses_its_first_shallowest_entry) {
    unsigned short const depths[] = {60, 50, 50, 70};
    // All four entries carry clock 3, the current search. Depths 50 and 50 tie at indices 1 and 2.
    for (uint64_t i = 0; i < 4; ++i) store(key_in_bucket(i), depths[i], static_cast<short>(i), 3);
    // The fifth key evicts index 1, the first entry with the lowest depth, and counts one index
    // collision.
    store(key_in_bucket(4), 55, 4, 3);
    EXPECT_EQ(lookup(key_in_bucket(1)).kind, score_type::none);
    for (uint64_t i : {0, 2, 3, 4}) EXPECT_EQ(lookup(key_in_bucket(i)).eval, static_cast<short>(i)) << i;
    // The reset clears hits, but the entry count is read from the table, so it stays 4.
    hash::stats const s = table.get_stats(true);
    EXPECT_EQ(s.entries, 4u);
    EXPECT_EQ(s.index_collisions, 1u);
    EXPECT_EQ(table.get_stats(false).hits, 0u);
    EXPECT_EQ(table.get_stats(false).entries, 4u);
}

TEST_F(hash_test, older_entries_are_replaced_before_shallower_current_ones) {
    struct {
        unsigned short depth;
        unsigned char clock;
    } const slots[] = {{60, 2}, {50, 3}, {80, 2}, {47, 3}};
    for (uint64_t i = 0; i < 4; ++i)
        store(key_in_bucket(i), slots[i].depth, static_cast<short>(i), slots[i].clock);
    // Index 0, at depth 60 and clock 2, is evicted. It goes ahead of the older but deeper index 2
    // at depth 80 and of the current but shallower index 3 at depth 47.
    store(key_in_bucket(4), 90, 4, 3);
    EXPECT_EQ(lookup(key_in_bucket(0)).kind, score_type::none);
    for (uint64_t i : {1, 2, 3, 4}) EXPECT_EQ(lookup(key_in_bucket(i)).eval, static_cast<short>(i)) << i;
}

TEST_F(hash_test, static_evaluation_entry_is_never_a_search_hit) {
    // Depth 0 with a move and an empty window marks a static-evaluation entry. Even a probe at
    // depth 1 with the full window does not count it as a hit.
    store(k(16), 0, 0, 1, make_move(pieces::bishop, 2, 11), 0, 0, 0, -40);
    probe const r = lookup(k(16), 1, 0, -31000, 31000);
    EXPECT_EQ(r.kind, score_type::none);
    EXPECT_EQ(r.full_eval, -40);
}

// Several workers store and probe the same few buckets at once. Every write is identifiable: its
// writer tag sits in the move (source and target), and value and static evaluation are functions of
// key and tag. A probe must never return a mixture of two writes, nor another key's entry. Where a
// table word is read in two halves that may come from different writes of the same position, each
// half must still come whole from one write of the probed key: the static evaluation then depends
// only on the part of the tag in its own half (the move's source), the value only on the target.
TEST(hash_concurrency, concurrent_stores_and_probes_never_return_a_torn_entry) {
    hash table;
    ASSERT_TRUE(table.init(8));
    // The bucket count is a power of two, so buckets - 1 is a mask of the low bits.
    uint64_t const buckets = table.max_hash_entry_count() / 4;
    constexpr int key_count = 12;
    constexpr int thread_count = 4;
    constexpr int rounds = 200000;

    std::vector<uint64_t> keys;
    uint64_t x = 0x9e3779b97f4a7c15ULL;
    for (int i = 0; i < key_count; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Clearing the low bits and setting 0 or 1 puts six keys on each of the two buckets, so
        // slots are fought over constantly.
        keys.push_back((x & ~(buckets - 1)) | static_cast<uint64_t>(i % 2));  // two buckets
    }
    // absent has the same low bits as the odd keys but is never stored. A hit on it means a probe
    // accepted another key's entry.
    uint64_t const absent = (x * 31 & ~(buckets - 1)) | 1;

    // The tag is t << 10 | round & 1023. For example, t = 3 and round = 5 give tag 3077: source 5,
    // target 48. Both halves fit in 0..63.
    auto value_of = [](int key, int tag) {
        int const kept_with_value = relaxed_word_halves_may_tear ? tag >> 6 : tag;
        // The modulus keeps values within -10000..10000, well away from the ±31000 window and from
        // mate values.
        return static_cast<short>((key * 131 + kept_with_value * 7) % 20001 - 10000);
    };
    auto eval_of = [](int key, int tag) {
        int const kept_with_eval = relaxed_word_halves_may_tear ? tag & 63 : tag;
        return static_cast<short>((key * 17 + kept_with_eval * 3) % 20001 - 10000);
    };

    std::atomic<int> torn{0};
    std::atomic<int> foreign{0};
    std::atomic<uint64_t> hits{0};
    auto worker = [&](int t) {
        // Each worker gets a distinct xorshift seed, so their key choices differ.
        uint64_t r = 88172645463325252ULL + static_cast<uint64_t>(t);
        uint64_t my_hits = 0;
        for (int round = 0; round < rounds; ++round) {
            r ^= r << 13;
            r ^= r >> 7;
            r ^= r << 17;
            int const k = static_cast<int>(r % key_count);
            // Bit 8 picks between storing and probing.
            if (r & 0x100) {
                int const tag = t << 10 | (round & 1023);
                move m{};
                m.piece = static_cast<pieces::type>(1 + k % 6);
                m.source = static_cast<unsigned char>(tag & 63);
                m.target = static_cast<unsigned char>(tag >> 6);
                // Depths from 47 to 246 and a clock that advances every 4096 rounds keep the
                // replacement rule evicting entries throughout the run.
                table.store(keys[k], static_cast<unsigned short>(47 + (r >> 20) % 200), 0, value_of(k, tag),
                            -31000, 31000, m, static_cast<unsigned char>(round >> 12), eval_of(k, tag));
            } else {
                short eval = 0;
                short full_eval = 0;
                move m{};
                // Every store used the full window and a depth of at least 47, so any entry still
                // present for the key answers this probe as a hit.
                score_type::type const kind = table.lookup(keys[k], 1, 0, -31000, 31000, eval, m, full_eval);
                if (kind != score_type::none) {
                    ++my_hits;
                    // The tag is rebuilt from the move. A move whose piece does not match the key
                    // exposes an entry of another key.
                    int const tag = m.source | m.target << 6;
                    if (m.piece != 1 + k % 6 || eval != value_of(k, tag) || full_eval != eval_of(k, tag))
                        ++torn;
                }
                move other{};
                if (table.lookup(absent, 1, 0, -31000, 31000, eval, other, full_eval) != score_type::none)
                    ++foreign;
            }
        }
        // Adding each thread's count once keeps the shared counter out of the loop.
        hits += my_hits;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) threads.emplace_back(worker, t);
    for (auto& th : threads) th.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(foreign.load(), 0);
    // Without hits the torn check would have tested nothing.
    EXPECT_GT(hits.load(), 0u);
}

}  // namespace
