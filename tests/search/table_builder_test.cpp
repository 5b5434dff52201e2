#include "search/table_builder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

#include "core/config.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"
#include "search/wait_for.hpp"

namespace {

// A release of the replaced tables that takes its time: it waits until the test lets it go, or
// for ten seconds, long enough to show a search that waits for it.
std::atomic<bool> release_may_go{true};
std::atomic<bool> released{false};

void held_release(std::atomic<bool> const& hurry) {
    wait_for(release_may_go);
    table_builder::release_replaced_tables(hurry);
    released.store(true);
}

// A release that goes on until it is hurried, or for ten seconds; only the first one after
// releases_to_hold is set. It notes when it begins, whether it was hurried then, and its end.
std::atomic<int> releases_to_hold{0};
std::atomic<bool> release_began{false};
std::atomic<bool> hurried_at_start{false};
std::atomic<bool> release_ended{false};
std::atomic<bool> hurried_at_end{false};

void release_that_waits_to_be_hurried(std::atomic<bool> const& hurry) {
    if (releases_to_hold.fetch_sub(1) > 0) {
        hurried_at_start.store(hurry.load());
        release_began.store(true);
        wait_for(hurry);
        hurried_at_end.store(hurry.load());
        release_ended.store(true);
    }
    table_builder::release_replaced_tables(hurry);
}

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

    // The tables are whole at another size than the test's own, whatever ran before, so that
    // the test's build starts on a fresh table.
    static void start_from_small_tables() {
        conf.memory = 20;
        table_builder builder;
        builder.build();
        ASSERT_TRUE(builder.wait_until_whole(never_cancelled));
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
// first byte again, so what a search stored meanwhile stays. The build is held in its release of
// the old tables until after "quit", so it is cut at its first block every time.
TEST_F(table_builder_test, a_build_cut_by_quit_is_finished_where_it_stopped) {
    start_from_small_tables();
    conf.memory = 1024;
    {
        release_may_go.store(false);
        table_builder builder(&held_release);
        builder.build();
        ASSERT_TRUE(builder.begin_search(1));
        store(first_bucket_key);
        builder.end_search();
        builder.quit();
        EXPECT_FALSE(builder.wait_until_whole(never_cancelled)) << "after quit the wait ends at once";
        release_may_go.store(true);
    }
    ASSERT_FALSE(transposition_table.ready()) << "the build was cut";
    table_builder next;
    next.build();
    EXPECT_TRUE(next.wait_until_whole(never_cancelled));
    expect_whole_table_in_use_holding(next, first_bucket_key);
}

// A search right after a size change waits only for the new tables' allocation: the old ones are
// released after it has begun, and before the new ones are written beyond their first block.
TEST_F(table_builder_test, a_search_after_a_size_change_does_not_wait_for_the_old_tables_release) {
    start_from_small_tables();
    table_builder builder(&held_release);
    conf.memory = 40;
    release_may_go.store(false);
    released.store(false);
    builder.build();
    ASSERT_TRUE(builder.begin_search(1));
    EXPECT_FALSE(released.load()) << "the search waited for the release of the old tables";
    EXPECT_EQ(transposition_table.size(), 32ULL << 20);
    EXPECT_EQ(transposition_table.used_size(), table_fill::block_bytes)
        << "nothing of the new table is written beyond its first block before the old one is released";
    builder.end_search();
    release_may_go.store(true);
    EXPECT_TRUE(builder.wait_until_whole(never_cancelled));
    EXPECT_TRUE(released.load());
}

// Searches may follow one another with no gap between them (pondering, analysis): the old tables
// go back beside the search that follows a size change, and the new ones are written through
// while it runs, for the next search to use whole.
TEST_F(table_builder_test, the_build_after_a_size_change_goes_through_beside_a_search) {
    start_from_small_tables();
    table_builder builder;
    conf.memory = 40;
    builder.build();
    ASSERT_TRUE(builder.begin_search(1));
    store(first_bucket_key);
    wait_until([] { return transposition_table.ready(); });
    EXPECT_TRUE(transposition_table.ready()) << "the build waits for the search to end";
    builder.end_search();
    expect_whole_table_in_use_holding(builder, first_bucket_key);
}

// The release of the old tables takes its time beside and between the searches, which do not
// hurry it; new sizes or "quit" hurry it, as the build thread is then waited for.
TEST_F(table_builder_test, new_sizes_or_quit_hurry_the_release_and_searches_do_not) {
    for (bool const by_quit : {false, true}) {
        SCOPED_TRACE(by_quit ? "quit" : "new sizes");
        start_from_small_tables();
        releases_to_hold.store(1);
        release_began.store(false);
        release_ended.store(false);
        {
            table_builder builder(&release_that_waits_to_be_hurried);
            conf.memory = 40;
            builder.build();
            ASSERT_TRUE(builder.begin_search(1));
            wait_for(release_began);
            ASSERT_TRUE(release_began.load()) << "the release waits for the search to end";
            EXPECT_FALSE(hurried_at_start.load()) << "a search hurried the release";
            builder.end_search();
            ASSERT_TRUE(builder.begin_search(1));
            builder.end_search();
            // A release that a search hurried ends within milliseconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_FALSE(release_ended.load()) << "a search hurried the release";
            if (by_quit) {
                builder.quit();
            } else {
                conf.memory = 80;
                builder.build();
                EXPECT_TRUE(builder.wait_until_whole(never_cancelled));
                EXPECT_EQ(transposition_table.size(), 64ULL << 20);
            }
        }
        EXPECT_TRUE(hurried_at_end.load()) << "the release was not hurried";
    }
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
