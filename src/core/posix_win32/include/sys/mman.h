#ifndef VALKORINE_POSIX_WIN32_SYS_MMAN_H
#define VALKORINE_POSIX_WIN32_SYS_MMAN_H

// Memory mapping for Windows i386: what the engine's platform code needs,
// anonymous private mappings, served by VirtualAlloc and VirtualFree, and the
// advice on pages, which this layer does not take.

#include <stddef.h>
#include <sys/types.h>

#define PROT_NONE 0
#define PROT_READ 1
#define PROT_WRITE 2
#define PROT_EXEC 4

#define MAP_SHARED 0x01
#define MAP_PRIVATE 0x02
#define MAP_ANONYMOUS 0x20
#define MAP_ANON MAP_ANONYMOUS

#define MAP_FAILED ((void*)-1)

#define MADV_DONTNEED 4
#define MADV_HUGEPAGE 14

#ifdef __cplusplus
extern "C" {
#endif

// Anonymous private mappings only (fd -1, offset 0), zero-filled, page-aligned;
// anything else fails with EINVAL. No address hint is honoured.
void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset);

// Unmaps a whole mapping made by mmap: addr must be its start and length must
// cover it (rounded up to pages); partial unmapping fails with EINVAL.
int munmap(void* addr, size_t length);

// Windows backs no mapping with transparent huge pages: the advice is refused
// with EINVAL, as a Linux kernel without them refuses it, and the mapping
// keeps its plain pages. Pages given back early (MADV_DONTNEED) are refused
// too: munmap gives back the whole mapping.
int madvise(void* addr, size_t length, int advice);

#ifdef __cplusplus
}
#endif

#endif
