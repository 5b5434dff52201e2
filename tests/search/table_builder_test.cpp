#include "search/table_builder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>

#include "core/config.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"

namespace {

class table_builder_test : public ::testing::Test {
protected:
    table_builder_test() : saved_(conf) { conf.pawn_hash_table_size = 2; }
    ~table_builder_test() override { conf = saved_; }

    // Its bucket is the first under every mask, so it stays where a search of any part finds it.
    static constexpr uint64_t first_bucket_key = 0xabcde00000000000ULL;
    // Its bucket is the last of the part in use, whatever its size.
    static constexpr uint64_t last_bucket_key = 0xabcde0ffffffffffULL;

    static void store(uint64_t key) {
        move m{};
        m.piece = pieces::knight;
        transposition_table.store(key, 60, 0, 5, -100, 100, m, 0, 0);
    }
    static bool holds(uint64_t key) {
        short eval = 0;
        short full_eval = 0;
        move found{};
        return transposition_table.lookup(key, 60, 0, -100, 100, eval, found, full_eval) == score_type::exact;
    }

    // The next search uses the whole table and finds `key` in it.
    static void expect_whole_table_in_use_holding(table_builder& builder, uint64_t key) {
        ASSERT_TRUE(builder.begin_search(1));
        EXPECT_EQ(transposition_table.used_size(), transposition_table.size());
        EXPECT_TRUE(holds(key));
        builder.end_search();
    }

    config saved_;
};

// The sizes asked for are built whole; the same sizes keep the tables and what they hold, others
// replace them.
TEST_F(table_builder_test, builds_whole_tables_at_the_configured_sizes_and_keeps_them) {
    conf.memory = 20;
    table_builder builder;
    EXPECT_FALSE(builder.begin_search(1)) << "nothing to search with before a build is asked for";
    builder.end_search();
    builder.build();
    EXPECT_TRUE(builder.wait_until_whole(never_cancelled));
    EXPECT_TRUE(transposition_table.ready());
    EXPECT_EQ(transposition_table.size(), 16ULL << 20);
    EXPECT_TRUE(pawn_hash_table.ready());
    EXPECT_EQ(pawn_hash_table.size(), 2u * 32768u);
    ASSERT_TRUE(builder.begin_search(1));
    EXPECT_EQ(transposition_table.used_size(), 16ULL << 20);
    EXPECT_EQ(pawn_hash_table.used_size(), 2u * 32768u);
    store(first_bucket_key);
    builder.end_search();

    builder.build();
    EXPECT_TRUE(builder.wait_until_whole(never_cancelled));
    EXPECT_TRUE(holds(first_bucket_key)) << "tables that have their sizes are kept as they are";

    conf.memory = 40;
    builder.build();
    ASSERT_TRUE(builder.begin_search(1));
    EXPECT_EQ(transposition_table.size(), 32ULL << 20);
    EXPECT_FALSE(holds(first_bucket_key));
    builder.end_search();
}

// A search begins at once on what is written, a power of two of buckets; the build goes on beside
// it to whole tables, which the next search uses whole.
TEST_F(table_builder_test, a_search_uses_the_written_part_while_the_build_goes_on_beside_it) {
    conf.memory = 1024;
    table_builder builder;
    builder.build();
    ASSERT_TRUE(builder.begin_search(1));
    uint64_t const used = transposition_table.used_size();
    EXPECT_TRUE(std::has_single_bit(used)) << used;
    EXPECT_GE(used, 2ULL << 20);
    EXPECT_LE(used, transposition_table.size());
    store(first_bucket_key);
    store(last_bucket_key);

    EXPECT_TRUE(builder.wait_until_whole(never_cancelled));
    EXPECT_EQ(transposition_table.used_size(), used) << "the part in use stays fixed during a search";
    EXPECT_TRUE(holds(first_bucket_key));
    EXPECT_TRUE(holds(last_bucket_key)) << "the build never writes the part in use";
    builder.end_search();
    expect_whole_table_in_use_holding(builder, first_bucket_key);
}

// "quit" ends a build; another builder of the same sizes goes on where it stopped, never from the
// first byte again, so what a search stored meanwhile stays.
TEST_F(table_builder_test, a_build_cut_by_quit_is_finished_where_it_stopped) {
    conf.memory = 1024;
    {
        table_builder builder;
        builder.build();
        ASSERT_TRUE(builder.begin_search(1));
        store(first_bucket_key);
        builder.end_search();
        builder.quit();
        bool const whole = builder.wait_until_whole(never_cancelled);
        EXPECT_TRUE(!whole || transposition_table.ready()) << "after quit the wait ends at once";
    }
    table_builder next;
    next.build();
    EXPECT_TRUE(next.wait_until_whole(never_cancelled));
    expect_whole_table_in_use_holding(next, first_bucket_key);
}

// A caller that waits for whole tables is let go by its stop flag and wake().
TEST_F(table_builder_test, wake_ends_a_wait_whose_stop_is_set) {
    conf.memory = 4096;
    table_builder builder;
    builder.build();
    std::atomic<bool> const stop{true};
    builder.wake();
    builder.wait_until_whole(stop);
    SUCCEED() << "the wait ended";
}

}  // namespace
