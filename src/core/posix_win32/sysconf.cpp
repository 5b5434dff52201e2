/*
 * Answers sysconf's page size, processor counts and physical page count from GetSystemInfo and
 * GlobalMemoryStatusEx, and getpagesize goes through sysconf.
 */
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <windows.h>

long sysconf(int name) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    switch (name) {
    case _SC_PAGESIZE: return static_cast<long>(system.dwPageSize);
    case _SC_NPROCESSORS_CONF:
    case _SC_NPROCESSORS_ONLN: return static_cast<long>(system.dwNumberOfProcessors);
    case _SC_PHYS_PAGES: {
        MEMORYSTATUSEX status;
        status.dwLength = sizeof status;
        if (!GlobalMemoryStatusEx(&status)) {
            errno = EINVAL;
            return -1;
        }
        unsigned long long const pages = status.ullTotalPhys / system.dwPageSize;
        // The total physical bytes are divided by the page size and clamped to LONG_MAX, because
        // long is 32 bits on Windows.
        return pages > LONG_MAX ? LONG_MAX : static_cast<long>(pages);
    }
    default: errno = EINVAL; return -1;
    }
}

int getpagesize(void) { return static_cast<int>(sysconf(_SC_PAGESIZE)); }
