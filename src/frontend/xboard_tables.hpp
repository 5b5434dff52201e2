#ifndef VALKORINE_FRONTEND_XBOARD_TABLES_HPP
#define VALKORINE_FRONTEND_XBOARD_TABLES_HPP

// The transposition table and the pawn cache of the xboard mode, built at the
// configured sizes and written through, so that their pages are faulted in
// before a search runs on the clock. "new" and "memory" build them on a thread
// of their own, so that the command loop goes on reading meanwhile and "quit"
// or the end of input ends even a long build; whatever needs the tables first
// waits for that build.

#include <atomic>

#include "core/unix.hpp"

class xboard_tables final : public thread {
public:
    xboard_tables() = default;
    // Stops a running build early.
    ~xboard_tables() override;

    // Starts building the tables for the configured sizes; a build still
    // running is stopped first (what it wrote stays written). Call on the
    // command loop's thread, like the others.
    void start();

    // Waits for a build that start() began, then builds what is still
    // missing; false when there is no transposition table to search with.
    bool ensure();

    // Waits for a running build to end.
    void finish() { join(); }

    // Stops a running build early and waits for it; the tables stay usable,
    // and the next build finishes them.
    void cancel();

protected:
    void onRun() override;

private:
    std::atomic<bool> cancel_{false};
    // The size of the transposition table to build, in MB, taken when the build starts.
    unsigned int memory_ = 0;
};

#endif
