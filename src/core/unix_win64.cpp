// The operating-system queries of the Windows x86-64 deliverable, over the
// Windows kernel; threads and locks stay on POSIX threads (threads.cpp).

#include "core/unix.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "core/logger.hpp"

namespace {

SYSTEM_INFO system_info() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info;
}

}  // namespace

// Microseconds since 1601-01-01 (UTC), the system time's own epoch: only
// differences of time stamps matter to the engine.
uint64_t get_time() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t const hundred_ns = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return hundred_ns / 10;
}

uint64_t timer_precision() { return 1000000; }

// Every output operation flushes the stream, instead of an unbuffered C stream.
void console_init() { std::cout.setf(std::ios::unitbuf); }

uint32_t get_cpu_count() { return system_info().dwNumberOfProcessors; }

int32_t get_system_memory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    uint64_t const mib = status.ullTotalPhys >> 20;
    return mib > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mib);
}

uint64_t get_page_size() { return system_info().dwPageSize; }

bool uses_native_popcnt() { return true; }

bool cpu_has_popcnt() { return true; }

// One committed block of whole pages, returned as it is: VirtualAlloc places
// it on an allocation-granularity boundary and fills it with zeros.
void* page_aligned_malloc(unsigned long long size) {
    uint64_t const page = get_page_size();
    uint64_t const pages = size / page + (size % page != 0);
    void* p = nullptr;
    if (pages <= SIZE_MAX / page) {
        p = VirtualAlloc(nullptr, static_cast<SIZE_T>(pages * page), MEM_RESERVE | MEM_COMMIT,
                         PAGE_READWRITE);
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (!p) {
        DWORD const error = GetLastError();
        logger::err() << "Memory allocation failed: " << error;
    }
    return p;
}

void aligned_free(void* p) {
    if (!p) return;
    if (!VirtualFree(p, 0, MEM_RELEASE)) {
        DWORD const error = GetLastError();
        logger::err() << "Deallocation failed: " << error;
    }
}

namespace {

// What aligned_free_gradually gives back at a time, and how long it pauses before each piece.
constexpr SIZE_T release_piece_bytes = 64ULL << 20;
constexpr DWORD release_pause_ms = 1;

// Pauses before the next piece; false once the release is hurried.
bool next_piece_may_go(std::atomic<bool> const& hurry) {
    if (hurry.load(std::memory_order_relaxed)) return false;
    Sleep(release_pause_ms);
    return !hurry.load(std::memory_order_relaxed);
}

}  // namespace

// Freeing the pages of a block holds the process's address space for as long as it takes, a
// tenth of a second or more for gigabytes of written pages, and a thread that starts or grows
// its stack or heap meanwhile waits for all of it. Decommitting the pages a piece at a time is
// not enough: the lock need not go to a thread that waits for it while the freeing thread takes
// it again at once. So each piece comes after a pause, in which the waiting threads get the
// address space; what is left to release then takes no time. The pieces go beside the searches
// too: were they kept for the gaps between searches, searches that follow one another (pondering,
// analysis) would leave the release, and so the new table, stuck for dozens of moves.
void aligned_free_gradually(void* p, std::atomic<bool> const& hurry) {
    if (!p) return;
    MEMORY_BASIC_INFORMATION block;
    // The block is one committed region until its first piece goes back.
    SIZE_T const bytes = VirtualQuery(p, &block, sizeof block) == sizeof block ? block.RegionSize : 0;
    char* const data = static_cast<char*>(p);
    for (SIZE_T offset = 0; offset < bytes && next_piece_may_go(hurry); offset += release_piece_bytes) {
        if (!VirtualFree(data + offset, std::min(release_piece_bytes, bytes - offset), MEM_DECOMMIT)) break;
    }
    aligned_free(p);
}
