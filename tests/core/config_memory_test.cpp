/*
 * Checks that default_memory takes a third of its argument, rounded down and capped at 1024.
 */
#include <gtest/gtest.h>

#include "core/config.hpp"

namespace {

TEST(config_test, default_memory_is_a_third_capped_at_1024) {
    EXPECT_EQ(default_memory(3000), 1000u);
    EXPECT_EQ(default_memory(3074), 1024u);
    // 3077 / 3 is 1025, which the cap lowers to 1024; 3074 / 3 rounds down to 1024 without needing
    // the cap.
    EXPECT_EQ(default_memory(3077), 1024u);
    EXPECT_EQ(default_memory(16384), 1024u);
    // 2 / 3 rounds down to 0, with no floor of 1.
    EXPECT_EQ(default_memory(2), 0u);
}

}  // namespace
