// The Windows x86-64 platform functions, checked against the Windows kernel.

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "core/time.hpp"
#include "core/unix.hpp"

namespace {

TEST(windows_platform_test, clock_counts_microseconds_from_1601) {
    // This is the gap between the 1601 epoch and the Unix epoch. get_time divided by 10^6 should
    // exceed the Unix time by this amount, with 5 s of slack for the two separate reads.
    long long const seconds_1601_to_1970 = 11644473600LL;
    long long const unix_seconds = static_cast<long long>(std::time(nullptr));
    long long const clock_seconds = static_cast<long long>(get_time() / 1000000);
    EXPECT_NEAR(static_cast<double>(clock_seconds - unix_seconds), static_cast<double>(seconds_1601_to_1970), 5.0);

    timestamp const start;
    Sleep(300);
    duration const waited = timestamp() - start;
    // The lower bound allows 10 ms of timer granularity below the 300 ms sleep. The upper bound
    // only catches a clock that is far off.
    EXPECT_GE(waited, duration::milliseconds(290));
    EXPECT_LT(waited, duration::seconds(3));
}

TEST(windows_platform_test, queries_answer_from_the_kernel) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(get_cpu_count(), info.dwNumberOfProcessors);
    EXPECT_EQ(get_page_size(), info.dwPageSize);
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    // get_system_memory is expected in MiB: the total physical bytes shifted right by 20.
    EXPECT_EQ(static_cast<uint64_t>(get_system_memory()), status.ullTotalPhys >> 20);
}

TEST(windows_platform_test, console_init_flushes_every_output_operation) {
    std::ios::fmtflags const before = std::cout.flags();
    console_init();
    EXPECT_TRUE(std::cout.flags() & std::ios::unitbuf);
    // The flags from before are put back so that the rest of the run keeps its usual buffering.
    std::cout.flags(before);
}

// The block is the allocation itself: no leading page, exactly the size
// rounded up to pages, committed read-write, and gone after aligned_free.
TEST(windows_platform_test, page_aligned_block_is_one_committed_allocation) {
    uint64_t const page = get_page_size();
    for (uint64_t size : {uint64_t{1}, page, page + 1, 5 * page}) {
        auto* p = static_cast<unsigned char*>(page_aligned_malloc(size));
        ASSERT_NE(p, nullptr) << size;
        MEMORY_BASIC_INFORMATION info;
        ASSERT_EQ(VirtualQuery(p, &info, sizeof info), sizeof info);
        EXPECT_EQ(info.AllocationBase, p) << size;
        EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT)) << size;
        EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READWRITE)) << size;
        // Sizes of 1 and page+1 round up to one and two pages. A larger region would mean that the
        // block was padded or that more was reserved around it.
        EXPECT_EQ(info.RegionSize, (size + page - 1) / page * page) << size;
        for (uint64_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size << " at " << i;
        aligned_free(p);
        ASSERT_EQ(VirtualQuery(p, &info, sizeof info), sizeof info);
        EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE)) << size;
    }
}

TEST(windows_platform_test, only_the_returned_pointer_is_freed) {
    uint64_t const page = get_page_size();
    auto* p = static_cast<unsigned char*>(page_aligned_malloc(2 * page));
    ASSERT_NE(p, nullptr);
    testing::internal::CaptureStderr();
    // A pointer one page into the block is not an allocation base, so the release fails and prints
    // a nonzero system error code. The block stays whole, as the write to its last byte shows.
    aligned_free(p + page);
    std::string const message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message.rfind("Deallocation failed: ", 0), 0u) << message;
    EXPECT_NE(message, "Deallocation failed: 0\n");
    p[2 * page - 1] = 1;  // still there
    aligned_free(p);
}

TEST(windows_platform_test, refused_allocation_reports_the_system_error) {
    testing::internal::CaptureStderr();
    // The system does not grant 2^62 bytes, so the call returns null and prints a nonzero system
    // error code.
    EXPECT_EQ(page_aligned_malloc(1ULL << 62), nullptr);
    std::string const message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message.rfind("Memory allocation failed: ", 0), 0u) << message;
    EXPECT_NE(message, "Memory allocation failed: 0\n");
}

}  // namespace
