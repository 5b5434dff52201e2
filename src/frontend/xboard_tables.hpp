#ifndef VALKORINE_FRONTEND_XBOARD_TABLES_HPP
#define VALKORINE_FRONTEND_XBOARD_TABLES_HPP

// The transposition table and the pawn cache of the xboard mode, built at the
// configured sizes and written through, so that their pages are faulted in
// before a search runs on the clock. "new" and "memory" build them on a thread
// of their own, so that the command loop goes on reading meanwhile and "quit"
// or the end of input ends even a long build. The command loop never waits for
// a build: a search waits for it on its own thread, and a stop of that search
// ends the wait.

#include <atomic>

#include "core/table_memory.hpp"
#include "core/unix.hpp"

class xboard_tables final : public thread {
public:
    xboard_tables() = default;
    // Stops a running build early.
    ~xboard_tables() override;

    // One thread at a time may call the operations below but interrupt():
    // the command loop, or a search that it started and stops before its
    // next call.

    // Starts building the tables for the configured sizes; a build still
    // running is stopped first (what it wrote stays written).
    void start();

    // Waits for a build that start() began, then builds what is still
    // missing, on the calling thread. To end it early, set `stop`, then
    // interrupt() the build it may be waiting for; the tables stay usable and
    // are finished later. False when it ended so, or when there is no
    // transposition table to search with.
    bool ensure(std::atomic<bool> const& stop = never_cancelled);

    // Makes a pawn cache there to evaluate with; call while no build runs.
    // One that a build left unfinished serves as it is (fresh memory reads
    // as empty), so that an evaluation need not wait for any build.
    void ensure_pawn_cache();

    // Ends a running build early, also while another thread waits for it in
    // ensure(). Any thread may call it.
    void interrupt() { cancel_.store(true, std::memory_order_relaxed); }

    // Waits for a running build to end.
    void finish() { join(); }

    // Stops a running build early and waits for it; the tables stay usable,
    // and the next build finishes them. True when a build had been started
    // since the last wait, which start() would go on with.
    bool cancel();

protected:
    void onRun() override;

private:
    std::atomic<bool> cancel_{false};
    // The size of the transposition table to build, in MB, taken when the build starts.
    unsigned int memory_ = 0;
};

#endif
