#ifndef VALKORINE_TESTS_CORE_EVAL_VALUES_FIXTURE_HPP
#define VALKORINE_TESTS_CORE_EVAL_VALUES_FIXTURE_HPP

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/eval_values.hpp"

// Each test starts from the edition's defaults and leaves them for the tests that follow.
class eval_values_test : public ::testing::Test {
protected:
    void SetUp() override {
        init_pst();
        eval_values::init();
    }
    void TearDown() override { eval_values::init(); }
};

template <std::size_t N>
void expect_table(score const (&table)[N], std::vector<score> const& expected, char const* name) {
    ASSERT_EQ(N, expected.size()) << name;
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_EQ(table[i], expected[i]) << name << "[" << i << "] is " << table[i];
}

#endif
