/*
 * Tests the text reports of search statistics: per-ply node counts, quiescence counts, rates, and
 * the counters of the process-wide transposition and pawn hash tables. Before each test, the
 * fixture sizes both tables, clears the transposition table's data and zeroes both tables' lookup
 * counters. Reports are compared as whole strings, so column widths and which lines appear are
 * checked as well. Rate lines and percentages are left out when their divisor is zero. accumulate
 * folds each search into running totals, which survive reset(false) and are cleared by
 * reset(true).
 */
#include "search/statistics.hpp"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "core/score.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"

namespace {

// The process-wide tables whose counters the report reads, with their counters cleared.
class statistics_test : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT inside SetUp stops the test if the table cannot be set up, rather than running
        // against an unusable table.
        ASSERT_TRUE(transposition_table.init_if_needed(8));
        transposition_table.clear_data();
        // Called only to zero the lookup counters; the returned stats are discarded.
        transposition_table.get_stats(true);
        ASSERT_TRUE(pawn_hash_table.init(1));
        pawn_hash_table.get_stats(true);
    }

    // The "- Number of entries: " line, whose count carries over from whatever ran before.
    static std::string entries_line() {
        // Rebuilds the line with the report's width of 11 and entries * 100 /
        // max_hash_entry_count, so the expectation holds whatever count is left. For example, 0
        // entries gives "0 (0%)".
        uint64_t const entries = transposition_table.get_stats(false).entries;
        std::ostringstream line;
        line << "- Number of entries: " << std::setw(11) << entries << " ("
             << static_cast<double>(entries) * 100.0 /
                    static_cast<double>(transposition_table.max_hash_entry_count())
             << "%)\n";
        return line.str();
    }

    // Each pair is (ply, count) and calls s.node(ply) count times; quiescence nodes are added
    // after all the plies.
    static void count_nodes(statistics& s, std::initializer_list<std::pair<int, int>> plies, int quiescence) {
        for (auto [ply, n] : plies) {
            for (int i = 0; i < n; ++i) s.node(ply);
        }
        for (int i = 0; i < quiescence; ++i) s.quiescence_node();
    }

    statistics s;
};

TEST_F(statistics_test, report_of_a_search_with_lookups) {
    // The plies hold 3 + 2 + 1 = 6 full-width nodes. highest_depth is 2 because ply 3 is empty,
    // even though ply 6 has a node.
    count_nodes(s, {{1, 3}, {2, 2}, {6, 1}}, 4);
    EXPECT_EQ(s.nodes(), 6u);
    EXPECT_EQ(s.highest_depth(), 2);

    uint64_t const key = 0x123456789abcdef0ULL;
    move m{};
    m.piece = pieces::knight;
    m.source = 6;
    m.target = 21;
    transposition_table.store(key, 60, 0, 10, -31000, 31000, m, 0, 0);
    short eval = 0, full_eval = 0;
    move found{};
    transposition_table.lookup(key, 60, 0, -31000, 31000, eval, found, full_eval);  // hit
    transposition_table.lookup(key, 70, 0, -31000, 31000, eval, found, full_eval);  // move only
    transposition_table.lookup(~key, 1, 0, -31000, 31000, eval, found, full_eval);  // miss
    // This second miss makes 4 lookups in all: 2 misses (50%), 1 hit (25%) and 1 best-move-only
    // result (25%).
    transposition_table.lookup(key + 1, 1, 0, -31000, 31000, eval, found, full_eval);

    score pawn_scores[2] = {score(5, 6), score(-7, 8)};
    pawn_hash_table.store(0x77, pawn_scores, 0);
    uint64_t passed = 0;
    pawn_hash_table.lookup(0x77, pawn_scores, passed);
    // One hit on the stored key and three misses on other keys give 1 (25%) and 3 (75%).
    for (uint64_t k : {0x78, 0x79, 0x7a}) pawn_hash_table.lookup(k, pawn_scores, passed);

    std::string const expected = std::string(
                                     "\n"
                                     "Node stats:\n"
                                     "  Total:                     10\n"
                                     "  Full-width:                 6\n"
                                     "  Max depth:                  6\n"
                                     "  Quiescence:                 4\n"
                                     "  Nodes per second:        5000\n"
                                     "  Time per node:      200000 ns\n"
                                     "\n"
                                     "Transposition table stats:\n") +
                                 entries_line() +
                                 "- Lookup misses:               2 (50%)\n"
                                 "- Lookup hits:                 1 (25%)\n"
                                 "- Lookup best moves:           1 (25%)\n"
                                 "- Index collisions:            0\n"
                                 "\n"
                                 "Pawn structure hash table stats:\n"
                                 "- Hits:               1 (25%)\n"
                                 "- Misses:             3 (75%)\n"
                                 "\n";
    // The rates use all 10 nodes, quiescence included: 10 / 0.002 s = 5000 nodes per second, and
    // 2,000,000 ns / 10 = 200000 ns per node. Max depth shows 6, the deepest ply with any node.
    EXPECT_EQ(s.report(duration::milliseconds(2)), expected);

    // The report took the table's counters: the next one counts afresh, but for the entries.
    hash::stats const after = transposition_table.get_stats(false);
    EXPECT_EQ(after.hits + after.misses + after.best_move + after.index_collisions, 0u);
    EXPECT_EQ(pawn_hash_table.get_stats(false).hits + pawn_hash_table.get_stats(false).misses, 0u);
}

TEST_F(statistics_test, rate_and_percentages_only_where_they_can_be_computed) {
    std::string const empty_search = std::string(
                                         "\n"
                                         "Node stats:\n"
                                         "  Total:                      0\n"
                                         "  Full-width:                 0\n"
                                         "  Max depth:                  0\n"
                                         "  Quiescence:                 0\n"
                                         "\n"
                                         "Transposition table stats:\n") +
                                     entries_line() +
                                     "- Lookup misses:               0\n"
                                     "- Lookup hits:                 0\n"
                                     "- Lookup best moves:           0\n"
                                     "- Index collisions:            0\n"
                                     "\n"
                                     "Pawn structure hash table stats:\n"
                                     "- Hits:               0\n"
                                     "- Misses:             0\n"
                                     "\n";
    // With no nodes, both rate lines are absent, and every counter with a zero total prints
    // without a percentage.
    EXPECT_EQ(s.report(duration::seconds(1)), empty_search);

    count_nodes(s, {{1, 1}}, 0);
    // With zero elapsed time and one node, time per node is 0 ns, and the nodes-per-second line is
    // dropped rather than dividing by zero.
    std::string const instant = s.report(duration());
    EXPECT_NE(instant.find("  Time per node:           0 ns\n"), std::string::npos) << instant;
    EXPECT_EQ(instant.find("Nodes per second"), std::string::npos) << instant;
}

TEST_F(statistics_test, selective_depth_stops_at_the_first_empty_ply) {
    EXPECT_EQ(s.highest_depth(), 0);
    // Plies 1 to 3 have nodes and ply 4 is empty, so highest_depth stops at 3. The report's Max
    // depth still shows 6.
    count_nodes(s, {{1, 1}, {2, 5}, {3, 1}, {6, 2}}, 0);
    EXPECT_EQ(s.highest_depth(), 3);
    EXPECT_NE(s.report(duration()).find("  Max depth:                  6\n"), std::string::npos);
    // Filling every ply from 1 to max_ply - 1 leaves no gap, and the expected result is 39.
    for (int ply = 1; ply < statistics::max_ply; ++ply) s.node(ply);
    EXPECT_EQ(s.highest_depth(), 39);
}

TEST_F(statistics_test, totals_add_up_searches_until_a_total_reset) {
    count_nodes(s, {{1, 2}, {2, 1}}, 7);
    s.accumulate(duration::milliseconds(1));
    // reset(false) clears the current search's counts but keeps what accumulate has added to the
    // totals.
    s.reset(false);
    EXPECT_EQ(s.nodes(), 0u);
    EXPECT_EQ(s.quiescence_nodes(), 0u);
    count_nodes(s, {{1, 1}}, 9);
    s.accumulate(duration::milliseconds(3));

    // The totals combine 3 + 7 nodes in 1 ms and 1 + 9 nodes in 3 ms. That gives 4 full-width, 16
    // quiescence and 20 nodes in 4 ms, so 20 / 0.004 s = 5000 per second and 4,000,000 ns / 20 =
    // 200000 ns. This report uses wider columns than the per-search one.
    EXPECT_EQ(s.total_report(),
              "\n"
              "Node stats:\n"
              "  Total:                        20\n"
              "  Full-width:                    4\n"
              "  Quiescence:                   16\n"
              "  Nodes per second:           5000\n"
              "  Time per node:         200000 ns\n"
              "\n");
    // reset(true) also clears the totals, and with zero nodes the rate lines disappear.
    s.reset(true);
    EXPECT_EQ(s.total_report(),
              "\n"
              "Node stats:\n"
              "  Total:                         0\n"
              "  Full-width:                    0\n"
              "  Quiescence:                    0\n"
              "\n");
}

}  // namespace
