// The build thread that starts late. When the system refuses the build a thread, build() makes the
// tables itself and a caller of wait_until_whole() writes them; a later build() that gets its
// thread must let that write stop before the thread replaces the tables under it.
//
// Thread starts go through the linker's --wrap=pthread_create, so this test is an executable of its
// own: the first build's start is refused, and the caller's write is held in the start of its
// first helper, inside the write, while the late thread has its chance to replace the tables.

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/config.hpp"
#include "core/table_memory.hpp"
#include "search/hash.hpp"
#include "search/table_builder.hpp"
#include "search/wait_for.hpp"

extern "C" int __real_pthread_create(pthread_t* thread, pthread_attr_t const* attributes,
                                     void* (*start)(void*), void* argument);

namespace {

std::atomic<int> starts_to_refuse{0};
// Set on the caller that writes the tables: its next thread start is held.
thread_local bool hold_next_start = false;
std::atomic<bool> write_held{false};
std::atomic<bool> replaced_during_write{false};
uint64_t size_before_write = 0;

// Long beside the moment a thread needs to replace a table, under any emulator or sanitizer; a
// thread that waits as it should never does it while the write is held.
constexpr auto hold_time = std::chrono::seconds(1);

// Holds the writing caller until its table is replaced under it, or for hold_time.
void hold_the_write() {
    write_held.store(true);
    auto const end = std::chrono::steady_clock::now() + hold_time;
    while (std::chrono::steady_clock::now() < end) {
        if (transposition_table.size() != size_before_write) {
            replaced_during_write.store(true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

extern "C" int __wrap_pthread_create(pthread_t* thread, pthread_attr_t const* attributes,
                                     void* (*start)(void*), void* argument) {
    if (starts_to_refuse.load() > 0) {
        starts_to_refuse.fetch_sub(1);
        return EAGAIN;
    }
    if (hold_next_start) {
        hold_next_start = false;
        hold_the_write();
    }
    return __real_pthread_create(thread, attributes, start, argument);
}

namespace {

TEST(table_builder_thread_start, a_build_thread_that_starts_late_lets_the_callers_write_stop_first) {
    // The write starts a helper only on a machine with a second processor.
    if (table_fill::every_processor() < 2) GTEST_SKIP() << "needs two processors";
    config const saved = conf;
    conf.pawn_hash_table_size = 2;
    // Large enough for the write to start a helper.
    conf.memory = 130;
    table_builder builder;
    starts_to_refuse.store(1);
    builder.build();
    ASSERT_EQ(starts_to_refuse.load(), 0) << "the build asked for no thread";
    ASSERT_EQ(transposition_table.size(), 128ULL << 20) << "build() made the tables itself";
    size_before_write = transposition_table.size();

    std::thread caller([&builder] {
        hold_next_start = true;
        EXPECT_FALSE(builder.wait_until_whole(never_cancelled)) << "new sizes end the write";
    });
    wait_for(write_held);
    if (write_held.load()) {
        conf.memory = 260;
        builder.build();
    }
    caller.join();
    ASSERT_TRUE(write_held.load()) << "the caller never wrote";
    EXPECT_FALSE(replaced_during_write.load()) << "the late build thread replaced the tables under the write";

    EXPECT_TRUE(builder.wait_until_whole(never_cancelled));
    EXPECT_EQ(transposition_table.size(), 256ULL << 20);
    conf = saved;
}

}  // namespace
