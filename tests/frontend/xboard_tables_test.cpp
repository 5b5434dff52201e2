#include "frontend/xboard_tables.hpp"

#include <gtest/gtest.h>

#include "core/config.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"

namespace {

class xboard_tables_test : public ::testing::Test {
protected:
    xboard_tables_test() : saved_(conf) { conf.pawn_hash_table_size = 2; }
    ~xboard_tables_test() override { conf = saved_; }

    static bool holds(uint64_t key) {
        short eval = 0;
        short full_eval = 0;
        move found{};
        return transposition_table.lookup(key, 60, 0, -100, 100, eval, found, full_eval) == score_type::exact;
    }

    config saved_;
};

// "new" and "memory" start a build; what needs the tables waits for it and
// finds them ready at the configured sizes, and builds nothing again.
TEST_F(xboard_tables_test, a_started_build_leaves_the_tables_ready_for_what_waits_for_it) {
    conf.memory = 20;
    xboard_tables tables;
    tables.start();
    tables.finish();
    EXPECT_TRUE(transposition_table.ready());
    EXPECT_EQ(transposition_table.size(), 16ULL << 20);
    EXPECT_TRUE(pawn_hash_table.ready());
    EXPECT_EQ(pawn_hash_table.size(), 2u * 32768u);

    move m{};
    m.piece = pieces::knight;
    uint64_t const key = 0x0123456789abcdefULL;
    transposition_table.store(key, 60, 0, 5, -100, 100, m, 0, 0);
    tables.start();
    EXPECT_TRUE(tables.ensure());
    EXPECT_TRUE(holds(key)) << "tables that are ready at their sizes are kept as they are";

    conf.memory = 40;
    tables.start();
    EXPECT_TRUE(tables.ensure());
    EXPECT_TRUE(transposition_table.ready());
    EXPECT_EQ(transposition_table.size(), 32ULL << 20);
    EXPECT_FALSE(holds(key));
}

// "quit" cuts a build short; the next build finishes the tables.
TEST_F(xboard_tables_test, a_cancelled_build_is_finished_by_ensure) {
    conf.memory = 80;
    xboard_tables tables;
    tables.start();
    tables.cancel();
    EXPECT_TRUE(tables.ensure());
    EXPECT_TRUE(transposition_table.ready());
    EXPECT_EQ(transposition_table.size(), 64ULL << 20);
    EXPECT_TRUE(pawn_hash_table.ready());
}

// A search stopped while it waits for a build ends at once; what the build
// left is usable, and the next wait finishes it.
TEST_F(xboard_tables_test, a_stopped_wait_ends_and_the_next_finishes_the_tables) {
    conf.memory = 80;
    xboard_tables tables;
    std::atomic<bool> stop{true};
    tables.start();
    tables.interrupt();
    EXPECT_FALSE(tables.ensure(stop));
    EXPECT_EQ(transposition_table.size(), 64ULL << 20);
    tables.ensure_pawn_cache();
    EXPECT_EQ(pawn_hash_table.size(), 2u * 32768u);

    stop.store(false);
    EXPECT_TRUE(tables.ensure(stop));
    EXPECT_TRUE(transposition_table.ready());
    EXPECT_TRUE(pawn_hash_table.ready());
}

}  // namespace
