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
#include "core/time.hpp"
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

    // Waits until the tables are built at the configured sizes, by the build
    // that start() began or, when none runs, by one it begins, for at most
    // `patience`: a move waits within its own time, so once that is spent the
    // build is cut short and the search goes on with the tables as far as
    // they got (they are usable, and the next build finishes them). To end
    // the wait early, set `stop`, then interrupt(). False when it ended so, or
    // when there is no transposition table to search with.
    bool ensure(std::atomic<bool> const& stop = never_cancelled,
                duration const& patience = duration::infinity());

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
    // Waits for the running build's end, at most `patience` after `began`, or
    // until `stop` is set.
    void wait_for_build(std::atomic<bool> const& stop, timestamp const& began, duration const& patience);

    std::atomic<bool> cancel_{false};
    // Set by the build thread at its end, under done_mtx_.
    mutex done_mtx_;
    condition done_cond_;
    bool done_ = false;
    // The size of the transposition table to build, in MB, taken when the build starts.
    unsigned int memory_ = 0;
};

#endif
