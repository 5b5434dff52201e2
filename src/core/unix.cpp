#include "core/unix.hpp"

#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

// The size of a transparent huge page on x86 and ARM Linux.
constexpr uint64_t huge_page_bytes = 2ULL << 20;

// What aligned_free hands back to the system at a time: a few milliseconds of its work.
constexpr uint64_t release_piece_bytes = 64ULL << 20;

// Kept in the page before the returned address, for aligned_free.
struct mapping_record {
    uint64_t length;  // of the whole mapping
    uint64_t base;    // where the mapping starts: the record's own page, or before it when aligned further
};

mapping_record& record_before(void* p) {
    return *reinterpret_cast<mapping_record*>(static_cast<char*>(p) - get_page_size());
}

// A table that spans huge pages starts on a huge-page boundary, so that the system can back all
// of it with them: fewer page faults while it is first written, and fewer TLB misses while the
// search probes it. The advice is only a wish; where the system has no transparent huge pages it
// refuses it and the table keeps its plain pages.
uint64_t alignment_for(unsigned long long size, uint64_t page) {
    return size >= huge_page_bytes && huge_page_bytes > page ? huge_page_bytes : page;
}

}  // namespace

// The mapping starts one page before the returned address, or up to one huge page less one page
// earlier when the address is aligned to a huge page; the page before the address records the
// mapping for aligned_free. A size that the address space cannot hold (a large hash on a 32-bit
// system) fails like a refused mapping instead of mapping a truncated length.
void* page_aligned_malloc(unsigned long long size) {
    uint64_t const page = get_page_size();
    uint64_t const pages = size / page + (size % page != 0) + 1;
    uint64_t const alignment = alignment_for(size, page);
    uint64_t const slack = alignment - page;
    void* base = MAP_FAILED;
    if (pages <= (SIZE_MAX - slack) / page) {
        base = mmap(nullptr, static_cast<size_t>(pages * page + slack), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    } else {
        errno = ENOMEM;
    }
    if (base == MAP_FAILED) {
        logger::err() << "Memory allocation failed: " << errno;
        return nullptr;
    }
    uintptr_t const first = reinterpret_cast<uintptr_t>(base) + page;
    void* const data =
        reinterpret_cast<void*>((first + (alignment - 1)) & ~static_cast<uintptr_t>(alignment - 1));
    record_before(data) = mapping_record{pages * page + slack, reinterpret_cast<uintptr_t>(base)};
    if (alignment == huge_page_bytes) madvise(data, static_cast<size_t>((pages - 1) * page), MADV_HUGEPAGE);
    return data;
}

// Unmapping a written table of gigabytes takes the system a while (a tenth of a second for 4 GB of
// plain pages), and meanwhile no other thread of the process can map memory: a search that starts
// its threads beside the release would wait for all of it. So the pages go back a piece at a time
// first, each piece holding the address space for a moment only, and what is left to unmap then
// takes no time. Where the system refuses the advice, the unmapping does it all.
void aligned_free(void* p) {
    if (!p) return;
    mapping_record const record = record_before(p);
    char* const data = static_cast<char*>(p);
    uint64_t const data_bytes = record.base + record.length - reinterpret_cast<uintptr_t>(p);
    for (uint64_t offset = 0; offset < data_bytes; offset += release_piece_bytes) {
        madvise(data + offset, static_cast<size_t>(std::min(release_piece_bytes, data_bytes - offset)),
                MADV_DONTNEED);
    }
    if (munmap(reinterpret_cast<void*>(static_cast<uintptr_t>(record.base)),
               static_cast<size_t>(record.length)) != 0)
        logger::err() << "Deallocation failed: " << errno;
}

// Linux queues the threads that wait for the address space, so the pieces of aligned_free already
// let them in between: pausing would only make the release longer, and a hurry changes nothing.
// Where the system refuses the advice (the 32-bit Windows build), the unmapping does it all.
void aligned_free_gradually(void* p, std::atomic<bool> const&) { aligned_free(p); }
