#ifndef VALKORINE_TESTS_SEARCH_SEARCH_FIXTURE_HPP
#define VALKORINE_TESTS_SEARCH_SEARCH_FIXTURE_HPP

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/config.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/calc.hpp"
#include "search/hash.hpp"
#include "search/statistics.hpp"
#include "support/board_setup.hpp"

// What a mode has built before it searches: the tables, a small transposition table and pawn
// cache, one worker, a cleared stop flag and cleared counters. Searches stay shallow.
class search_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test_support::init_engine_tables();
        transposition_table.init(8);
        pawn_hash_table.init(1);
    }

    void SetUp() override {
        saved_threads_ = conf.thread_count;
        saved_depth_ = conf.depth;
        conf.thread_count = 1;
        conf.depth = 4;
        do_abort = false;
        transposition_table.clear_data();
        stats.reset(true);
    }

    void TearDown() override {
        conf.thread_count = saved_threads_;
        conf.depth = saved_depth_;
        do_abort = false;
    }

private:
    uint32_t saved_threads_ = 0;
    int16_t saved_depth_ = 0;
};

// Every report of a search, with its variation in long algebraic notation.
struct recording_callback final : new_best_move_callback_base {
    struct report {
        int depth;
        int evaluation;
        unsigned long long nodes;
        std::string pv;
        bool operator==(report const&) const = default;
        friend std::ostream& operator<<(std::ostream& out, report const& r) {
            return out << "depth " << r.depth << ", " << r.evaluation << ", " << r.nodes << " nodes, "
                       << r.pv;
        }
    };
    std::vector<report> reports;

    void on_new_best_move(position const& p, int depth, int, int evaluation, unsigned long long nodes,
                          duration const&, pv_entry const* pv) override {
        reports.push_back({depth, evaluation, nodes, pv_to_string(pv, p, true)});
    }
};

#endif
