/*
 * Wraps POSIX threads: a mutex, a lock that holds it, a one-waiter condition variable that
 * remembers a signal, a joinable thread base class, and read-write lock guards. A condition is
 * always used with the scoped_lock whose mutex guards the waiter's state; that lock is held while
 * signalled_ is read and set. A thread object starts its derived onRun() through the static entry
 * point run().
 */
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "core/logger.hpp"
#include "core/unix.hpp"

mutex::mutex() { pthread_mutex_init(&m_, nullptr); }

mutex::~mutex() { pthread_mutex_destroy(&m_); }

scoped_lock::scoped_lock(mutex& m) : m_(m), locked_(true) { pthread_mutex_lock(&m_.m_); }

scoped_lock::~scoped_lock() {
    if (locked_) pthread_mutex_unlock(&m_.m_);
}

void scoped_lock::lock() {
    pthread_mutex_lock(&m_.m_);
    locked_ = true;
}

void scoped_lock::unlock() {
    pthread_mutex_unlock(&m_.m_);
    locked_ = false;
}

condition::condition() : signalled_(false) { pthread_cond_init(&cond_, nullptr); }

condition::~condition() { pthread_cond_destroy(&cond_); }

void condition::wait(scoped_lock& lock) {
    // A signal given before the wait began is already recorded, so the thread does not block at
    // all; either way the flag is then cleared, so one signal is used up by one wait.
    if (!signalled_) {
        int res;
        do {
            // Blocks with the passed lock's mutex released and holds it again on return; an
            // interrupted wait is retried.
            res = pthread_cond_wait(&cond_, &lock.m_.m_);
        } while (res == EINTR);
    }
    signalled_ = false;
}

// A deadline beyond the range of time_t (32 bits on some systems) is held at
// its end rather than wrapped into the past.
timespec deadline_after(timeval const& now, unsigned long long timeout_ms) {
    constexpr time_t latest = std::numeric_limits<time_t>::max() - 1;
    timespec deadline;
    unsigned long long const seconds = timeout_ms / 1000;
    // A timeout that would carry tv_sec past latest is clamped there. Example: now 5 s 700000 µs
    // plus 1500 ms gives 6 s and 1.2e9 ns, which carries to 7 s 200000000 ns.
    if (seconds > static_cast<unsigned long long>(latest - now.tv_sec)) {
        deadline.tv_sec = latest;
        deadline.tv_nsec = 0;
        return deadline;
    }
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(seconds);
    long long nsec =
        static_cast<long long>(now.tv_usec) * 1000 + static_cast<long long>(timeout_ms % 1000) * 1000000;
    if (nsec >= 1000000000) {
        nsec -= 1000000000;
        ++deadline.tv_sec;
    }
    deadline.tv_nsec = static_cast<long>(nsec);
    return deadline;
}

void condition::wait(scoped_lock& lock, unsigned long long timeout) {
    if (!signalled_) {
        int res;
        do {
            timeval now;
            // The deadline is rebuilt from the current clock on every retry, so an interrupted
            // wait starts its full timeout again.
            gettimeofday(&now, nullptr);
            timespec const deadline = deadline_after(now, timeout);
            res = pthread_cond_timedwait(&cond_, &lock.m_.m_, &deadline);
        } while (res == EINTR);
    }
    signalled_ = false;
}

void condition::signal(scoped_lock&) {
    // The flag is set before the wake-up, so a waiter that has not yet reached wait() still finds
    // the signal.
    signalled_ = true;
    pthread_cond_signal(&cond_);
}

thread::thread() : t_(nullptr) {}

thread::~thread() { join(); }

void* thread::run(void* self) {
    static_cast<thread*>(self)->onRun();
    return nullptr;
}

void thread::spawn() {
    // Joining first keeps at most one run per object, and the handle is stored only after a
    // successful create, so spawned() stays false on failure.
    join();
    pthread_t* handle = new pthread_t;
    int const res = pthread_create(handle, nullptr, &thread::run, this);
    if (res != 0) {
        delete handle;
        logger::err() << "Could not create thread: " << std::strerror(res);
        return;
    }
    t_ = handle;
}

void thread::join() {
    if (!t_) return;
    // Blocks until onRun() has returned.
    pthread_join(*t_, nullptr);
    delete t_;
    t_ = nullptr;
}

void init_rw_lock(pthread_rwlock_t& lock) { pthread_rwlock_init(&lock, nullptr); }

scoped_shared_lock::scoped_shared_lock(pthread_rwlock_t& lock) : lock_(lock) {
    pthread_rwlock_rdlock(&lock_);
}

scoped_shared_lock::~scoped_shared_lock() { pthread_rwlock_unlock(&lock_); }

scoped_exclusive_lock::scoped_exclusive_lock(pthread_rwlock_t& lock) : lock_(lock) {
    pthread_rwlock_wrlock(&lock_);
}

scoped_exclusive_lock::~scoped_exclusive_lock() { pthread_rwlock_unlock(&lock_); }
