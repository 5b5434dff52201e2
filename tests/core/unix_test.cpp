#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "core/platform.hpp"
#include "core/time.hpp"

namespace {

class counting_thread : public thread {
public:
    ~counting_thread() override { join(); }
    std::atomic<int> runs{0};

protected:
    void onRun() override { ++runs; }
};

TEST(thread_test, spawn_again_after_end_and_join_twice) {
    counting_thread t;
    EXPECT_FALSE(t.spawned());
    t.spawn();
    EXPECT_TRUE(t.spawned());
    t.spawn();  // joins the first run
    t.join();
    t.join();
    EXPECT_FALSE(t.spawned());
    EXPECT_EQ(t.runs, 2);
}

// A waiter blocked on the condition, woken by the signal; the flag is checked
// by the waiter itself, as every caller does.
class waiting_thread : public thread {
public:
    ~waiting_thread() override { join(); }
    mutex m;
    condition c;
    bool go = false;
    bool woke = false;

protected:
    void onRun() override {
        scoped_lock lock(m);
        while (!go) c.wait(lock);
        woke = true;
    }
};

TEST(condition_test, signal_wakes_a_waiting_thread) {
    waiting_thread t;
    t.spawn();
    {
        scoped_lock lock(t.m);
        t.go = true;
        t.c.signal(lock);
    }
    t.join();
    EXPECT_TRUE(t.woke);
}

TEST(condition_test, signal_before_wait_is_kept_once) {
    mutex m;
    condition c;
    scoped_lock lock(m);
    c.signal(lock);
    timestamp const start;
    c.wait(lock);      // returns at once: the signal was remembered
    c.wait(lock, 50);  // the flag is consumed: this one times out
    EXPECT_GE(timestamp() - start, duration::milliseconds(45));
    EXPECT_LT(timestamp() - start, duration::seconds(5));
}

TEST(condition_test, timed_wait_returns_after_its_timeout) {
    mutex m;
    condition c;
    scoped_lock lock(m);
    timestamp const start;
    c.wait(lock, 120);
    duration const waited = timestamp() - start;
    EXPECT_GE(waited, duration::milliseconds(115));
    EXPECT_LT(waited, duration::seconds(5));
}

TEST(scoped_lock_test, unlock_and_lock_in_between) {
    mutex m;
    scoped_lock outer(m);
    outer.unlock();
    {
        scoped_lock other(m);  // would deadlock if outer still held the mutex
    }
    outer.lock();
}

TEST(memory_test, page_aligned_and_zero_filled) {
    uint64_t const page = get_page_size();
    ASSERT_GT(page, 0u);
    for (uint64_t size : {uint64_t{1}, page - 1, page, page + 1, 3 * page}) {
        unsigned char* p = static_cast<unsigned char*>(page_aligned_malloc(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u) << size;
        std::vector<unsigned char> zeros(size, 0);
        EXPECT_EQ(std::memcmp(p, zeros.data(), size), 0) << size;
        std::memset(p, 0xab, size);  // the whole requested size is writable
        aligned_free(p);
    }
    aligned_free(nullptr);
}

TEST(memory_test, impossible_size_fails_with_null) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(page_aligned_malloc(~0ULL - 10), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Memory allocation failed: ", 0), 0u);
}

TEST(system_test, queries_give_plausible_values) {
    EXPECT_GE(get_cpu_count(), 1u);
    EXPECT_GT(get_system_memory(), 0);
    EXPECT_EQ(timer_precision(), 1000000u);
    uint64_t const before = get_time();
    EXPECT_GT(before, 1000000ULL * 1000000000ULL);  // well after 2001
    EXPECT_GE(get_time(), before);
}

TEST(bitscan_test, unset_walks_the_set_upwards) {
    uint64_t set = (1ULL << 0) | (1ULL << 7) | (1ULL << 63);
    EXPECT_EQ(bitscan_unset(set), 0u);
    EXPECT_EQ(bitscan_unset(set), 7u);
    EXPECT_EQ(bitscan_unset(set), 63u);
    EXPECT_EQ(set, 0u);
    for (uint64_t bit = 0; bit < 64; ++bit)
        EXPECT_EQ(bitscan((1ULL << bit) | (bit < 63 ? ~0ULL << (bit + 1) : 0)), bit);
    EXPECT_EQ(popcount(0x8000000000000101ULL), 3u);
}

TEST(bitscan_death_test, empty_set_is_a_programming_error) { EXPECT_DEATH(bitscan(0), "mask != 0"); }

}  // namespace

namespace {

struct deadline_case {
    long sec, usec;
    unsigned long long timeout_ms;
    long long want_sec;
    long want_nsec;
};

TEST(condition_test, deadline_carries_into_the_next_second) {
    deadline_case const cases[] = {
        {100, 0, 2500, 102, 500000000}, {100, 999999, 999, 101, 998999000},
        {100, 1, 999, 100, 999001000},  {100, 0, 0, 100, 0},
        {100, 500000, 500, 101, 0},
    };
    for (deadline_case const& c : cases) {
        timeval now;
        now.tv_sec = c.sec;
        now.tv_usec = c.usec;
        timespec const d = deadline_after(now, c.timeout_ms);
        EXPECT_EQ(d.tv_sec, c.want_sec) << c.usec << " + " << c.timeout_ms;
        EXPECT_EQ(d.tv_nsec, c.want_nsec) << c.usec << " + " << c.timeout_ms;
    }
}

TEST(condition_test, endless_timeout_stays_in_the_future) {
    timeval now;
    now.tv_sec = 1700000000;
    now.tv_usec = 0;
    timespec const d = deadline_after(now, ~0ULL);
    EXPECT_GT(d.tv_sec, now.tv_sec);
}

// 64-bit glibc only: there the oversized stack is refused at once, while an
// emulated 32-bit address space may search a long time for room.
#if defined(__GLIBC__) && UINTPTR_MAX > 0xffffffffu
// The system refuses the thread (no room for its stack): the failure is
// reported and the object stays unspawned, so join() and the destructor do not
// wait for a thread that never was.
TEST(thread_death_test, refused_thread_is_reported_and_not_recorded) {
    EXPECT_EXIT(
        {
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setstacksize(&attr, (SIZE_MAX / 2) & ~static_cast<size_t>(0xffff));
            pthread_setattr_default_np(&attr);
            counting_thread t;
            t.spawn();
            bool const spawned = t.spawned();
            t.join();
            std::exit(spawned ? 2 : 0);
        },
        testing::ExitedWithCode(0), "Could not create thread: ");
}
#endif

}  // namespace
