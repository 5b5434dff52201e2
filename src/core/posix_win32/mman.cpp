#include <sys/mman.h>

#include <cerrno>
#include <cstdint>

#include <windows.h>

namespace {

DWORD page_protection(int prot) {
    switch (prot) {
    case PROT_NONE: return PAGE_NOACCESS;
    case PROT_READ: return PAGE_READONLY;
    case PROT_READ | PROT_WRITE: return PAGE_READWRITE;
    default: return 0;
    }
}

}  // namespace

void* mmap(void* /*addr*/, size_t length, int prot, int flags, int fd, off_t offset) {
    DWORD const protection = page_protection(prot);
    bool const anonymous_private = (flags & (MAP_ANONYMOUS | MAP_PRIVATE | MAP_SHARED)) == (MAP_ANONYMOUS | MAP_PRIVATE);
    if (length == 0 || protection == 0 || !anonymous_private || fd != -1 || offset != 0) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    // Committed pages read as zero, as an anonymous mapping must.
    void* const p = VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, protection);
    if (!p) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return p;
}

int munmap(void* addr, size_t length) {
    // VirtualFree releases whole reservations only, so refuse what would leave
    // part of a mapping behind or free more than the caller named.
    MEMORY_BASIC_INFORMATION info;
    if (!addr || length == 0 || VirtualQuery(addr, &info, sizeof info) != sizeof info ||
        info.State != MEM_COMMIT || info.AllocationBase != addr) {
        errno = EINVAL;
        return -1;
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    size_t const page = system.dwPageSize;
    if ((length + page - 1) / page * page != info.RegionSize) {
        errno = EINVAL;
        return -1;
    }
    if (!VirtualFree(addr, 0, MEM_RELEASE)) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}

int madvise(void* /*addr*/, size_t /*length*/, int /*advice*/) {
    errno = EINVAL;
    return -1;
}
