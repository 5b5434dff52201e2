#include "core/unix.hpp"

#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "core/logger.hpp"

uint64_t get_time() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000 + static_cast<uint64_t>(tv.tv_usec);
}

uint64_t timer_precision() { return 1000000; }

void console_init() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

uint32_t get_cpu_count() {
    long const count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

// In 64 bits: on a 32-bit system pages times page size overflows a long from 4 GiB up.
int32_t get_system_memory() {
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    uint64_t const mib = (static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)) >> 20;
    return mib > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mib);
}

uint64_t get_page_size() { return static_cast<uint64_t>(getpagesize()); }

bool uses_native_popcnt() { return true; }

bool cpu_has_popcnt() { return true; }

// The mapping starts one page before the returned address; that page records
// the mapped length for aligned_free. A size that the address space cannot
// hold (a large hash on a 32-bit system) fails like a refused mapping instead
// of mapping a truncated length.
void* page_aligned_malloc(unsigned long long size) {
    uint64_t const page = get_page_size();
    uint64_t const pages = size / page + (size % page != 0) + 1;
    void* base = MAP_FAILED;
    if (pages <= SIZE_MAX / page) {
        base = mmap(nullptr, static_cast<size_t>(pages * page), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    } else {
        errno = ENOMEM;
    }
    uint64_t const length = pages * page;
    if (base == MAP_FAILED) {
        logger::err() << "Memory allocation failed: " << errno;
        return nullptr;
    }
    *static_cast<uint64_t*>(base) = length;
    return static_cast<char*>(base) + page;
}

void aligned_free(void* p) {
    if (!p) return;
    void* const base = static_cast<char*>(p) - get_page_size();
    uint64_t const length = *static_cast<uint64_t*>(base);
    if (munmap(base, static_cast<size_t>(length)) != 0) logger::err() << "Deallocation failed: " << errno;
}
