/*
 * Checks that default_memory here takes a third of its argument, rounded down, with no cap.
 */
#include <gtest/gtest.h>

#include "core/config.hpp"

namespace {

TEST(config_test, default_memory_is_a_third_without_cap) {
    EXPECT_EQ(default_memory(3000), 1000u);
    // 16384 / 3 is 5461.33, rounded down to 5461.
    EXPECT_EQ(default_memory(16384), 5461u);
    EXPECT_EQ(default_memory(65536), 21845u);
    EXPECT_EQ(default_memory(2), 0u);
}

}  // namespace
