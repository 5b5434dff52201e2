/*
 * Checks the POSIX system queries and anonymous mappings as this build serves them, down to the
 * errno each refusal sets. A mapping must be page aligned, zero filled and writable. It can be
 * released only whole: a partial, oversized, empty or null unmap fails with EINVAL and leaves the
 * mapping usable. Only private anonymous mappings without execute rights are served, and huge-page
 * advice is refused.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

size_t page() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

void* map(size_t length) { return mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0); }

TEST(PosixWin32, SystemQueriesAnswerFromTheKernel) {
    long const page_size = sysconf(_SC_PAGESIZE);
    ASSERT_GT(page_size, 0);
    EXPECT_EQ(page_size & (page_size - 1), 0) << "page size is a power of two";
    EXPECT_EQ(getpagesize(), page_size);
    EXPECT_EQ(sysconf(_SC_PAGE_SIZE), page_size);
    EXPECT_GE(sysconf(_SC_NPROCESSORS_ONLN), 1);
    // Pages times page size in 64 bits: a 32-bit product overflows above 2 GiB.
    EXPECT_GT(static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(page_size), 64ULL << 20);

    errno = 0;
    // errno is cleared first so that EINVAL can only come from the next call, where -1 names no
    // configuration value.
    EXPECT_EQ(sysconf(-1), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST(PosixWin32, AnonymousMappingIsAlignedZeroedAndWritable) {
    size_t const length = 3 * page() + 1;
    auto* p = static_cast<unsigned char*>(map(length));
    ASSERT_NE(p, MAP_FAILED);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page(), 0u);
    // A length of three pages plus one byte reaches one byte into a fourth page, and every byte up
    // to it must read zero.
    for (size_t i = 0; i < length; ++i) ASSERT_EQ(p[i], 0) << "byte " << i;
    std::memset(p, 0xab, length);
    EXPECT_EQ(p[length - 1], 0xab);
    EXPECT_EQ(munmap(p, length), 0);

    errno = 0;
    // A second unmap of the same range fails, so a double release does not pass unnoticed.
    EXPECT_EQ(munmap(p, length), -1) << "already unmapped";
    EXPECT_EQ(errno, EINVAL);
}

TEST(PosixWin32, PartialUnmapIsRefusedAndKeepsTheMapping) {
    size_t const length = 4 * page();
    auto* p = static_cast<unsigned char*>(map(length));
    ASSERT_NE(p, MAP_FAILED);
    struct {
        void* addr;
        size_t length;
    } const cases[] = {{p, page()}, {p + page(), 3 * page()}, {p, 5 * page()}, {p, 0}, {nullptr, length}};
    for (auto const& c : cases) {
        errno = 0;
        EXPECT_EQ(munmap(c.addr, c.length), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    p[length - 1] = 1;  // still mapped
    EXPECT_EQ(munmap(p, length), 0);
}

TEST(PosixWin32, OnlyAnonymousPrivateMappingsAreServed) {
    struct {
        int prot, flags, fd;
        off_t offset;
    } const cases[] = {
        {PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0},
        {PROT_READ | PROT_WRITE, MAP_PRIVATE, 3, 0},
        {PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, 3, 0},
        {PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 4096},
        {PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0},
    };
    // A shared mapping, a file-backed one, an anonymous one with a descriptor, one with a nonzero
    // offset and an executable one are each refused.
    for (auto const& c : cases) {
        errno = 0;
        EXPECT_EQ(mmap(nullptr, page(), c.prot, c.flags, c.fd, c.offset), MAP_FAILED);
        EXPECT_EQ(errno, EINVAL);
    }
    errno = 0;
    // A zero-length request is refused like the others.
    EXPECT_EQ(map(0), MAP_FAILED);
    EXPECT_EQ(errno, EINVAL);
}

TEST(PosixWin32, HugePageAdviceIsRefusedAndTheMappingKeepsWorking) {
    size_t const length = 2 * page();
    auto* p = static_cast<unsigned char*>(map(length));
    ASSERT_NE(p, MAP_FAILED);
    errno = 0;
    // The advice fails, but the mapping stays writable and unmaps normally.
    EXPECT_EQ(madvise(p, length, MADV_HUGEPAGE), -1);
    EXPECT_EQ(errno, EINVAL);
    p[length - 1] = 1;
    EXPECT_EQ(munmap(p, length), 0);
}

}  // namespace
