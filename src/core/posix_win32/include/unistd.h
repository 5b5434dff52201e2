#ifndef VALKORINE_POSIX_WIN32_UNISTD_H
#define VALKORINE_POSIX_WIN32_UNISTD_H

// MinGW's unistd.h lacks the system queries: sysconf and getpagesize,
// answered here from the Windows kernel.

#include_next <unistd.h>

#define _SC_PAGESIZE 30
#define _SC_PAGE_SIZE _SC_PAGESIZE
#define _SC_NPROCESSORS_CONF 83
#define _SC_NPROCESSORS_ONLN 84
#define _SC_PHYS_PAGES 85

#ifdef __cplusplus
extern "C" {
#endif

// The names above; any other name fails with EINVAL and -1.
long sysconf(int name);

int getpagesize(void);

#ifdef __cplusplus
}
#endif

#endif
