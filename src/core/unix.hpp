#ifndef VALKORINE_CORE_UNIX_HPP
#define VALKORINE_CORE_UNIX_HPP

// Threads, locks, the clock, page-aligned memory and system queries over
// POSIX. Everything above this layer uses these names only.
//
// The operating-system queries (clock, console, processor count, memory,
// page size, page-aligned allocation) live in unix.cpp, which a deliverable
// may replace as a whole (unix_win64.cpp); threads and locks live in
// threads.cpp and are the same everywhere.

#include <pthread.h>
#include <sys/time.h>

#include <atomic>
#include <cstdint>
#include <ctime>

class mutex {
public:
    mutex();
    ~mutex();
    mutex(mutex const&) = delete;
    mutex& operator=(mutex const&) = delete;

private:
    friend class scoped_lock;
    friend class condition;
    pthread_mutex_t m_;
};

// Holds the mutex from construction to destruction; unlock() and lock() let
// go of it and take it again in between.
class scoped_lock {
public:
    explicit scoped_lock(mutex& m);
    ~scoped_lock();
    scoped_lock(scoped_lock const&) = delete;
    scoped_lock& operator=(scoped_lock const&) = delete;

    void lock();
    void unlock();

private:
    friend class condition;
    mutex& m_;
    bool locked_;
};

// A condition variable with a memory: a signal given while nobody waits is
// kept until the next wait consumes it. Meant for one waiter. Every call
// passes the scoped_lock that holds the mutex guarding the waiter's state.
class condition {
public:
    condition();
    ~condition();
    condition(condition const&) = delete;
    condition& operator=(condition const&) = delete;

    // Returns on a signal (or a spurious wake-up); callers re-check their state.
    void wait(scoped_lock& lock);

    // As wait(), giving up after timeout milliseconds; the caller cannot tell
    // a signal from the time-out and checks the clock itself.
    void wait(scoped_lock& lock, unsigned long long timeout);

    void signal(scoped_lock& lock);

private:
    bool signalled_;
    pthread_cond_t cond_;
};

// The absolute deadline of a timed wait: timeout_ms after now.
timespec deadline_after(timeval const& now, unsigned long long timeout_ms);

// A thread that runs onRun() of the derived object. A derived class must make
// its onRun() return before its own members go away: the base destructor only
// joins.
class thread {
public:
    thread();
    virtual ~thread();
    thread(thread const&) = delete;
    thread& operator=(thread const&) = delete;

    // Joins a previous run first. When the system refuses a new thread the
    // failure goes to standard error and the object stays unspawned.
    void spawn();
    void join();
    bool spawned() const { return t_ != nullptr; }

protected:
    virtual void onRun() = 0;

private:
    static void* run(void* self);
    pthread_t* t_;
};

// Read-write lock helpers.
void init_rw_lock(pthread_rwlock_t& lock);

class scoped_shared_lock {
public:
    explicit scoped_shared_lock(pthread_rwlock_t& lock);
    ~scoped_shared_lock();
    scoped_shared_lock(scoped_shared_lock const&) = delete;
    scoped_shared_lock& operator=(scoped_shared_lock const&) = delete;

private:
    pthread_rwlock_t& lock_;
};

class scoped_exclusive_lock {
public:
    explicit scoped_exclusive_lock(pthread_rwlock_t& lock);
    ~scoped_exclusive_lock();
    scoped_exclusive_lock(scoped_exclusive_lock const&) = delete;
    scoped_exclusive_lock& operator=(scoped_exclusive_lock const&) = delete;

private:
    pthread_rwlock_t& lock_;
};

// Wall-clock time in microseconds since the platform's epoch.
uint64_t get_time();

// Clock ticks per second.
uint64_t timer_precision();

// Makes standard output unbuffered.
void console_init();

// Processors online; 0 when the system cannot tell.
uint32_t get_cpu_count();

// Physical memory in MiB.
int32_t get_system_memory();

uint64_t get_page_size();

bool uses_native_popcnt();
bool cpu_has_popcnt();

// Zero-filled memory that starts on a page boundary; null on failure (after
// a message on standard error). Release it with aligned_free only. Over POSIX
// a block of a huge page (2 MB) or more starts on a huge-page boundary and
// asks the system to back it with huge pages, which Linux does; elsewhere it
// keeps plain pages.
void* page_aligned_malloc(unsigned long long size);
void aligned_free(void* p);
// As aligned_free, for a thread that nobody waits for, while the process's other threads (a
// search among them) go on: a table of gigabytes goes back a piece at a time, with a pause before
// each, so that no thread that matters waits for the address space beside it for longer than a
// piece. That takes longer than aligned_free, a second or two for gigabytes; once `hurry` is set
// (someone now waits for this thread), what is left goes back at once.
void aligned_free_gradually(void* p, std::atomic<bool> const& hurry);

#endif
