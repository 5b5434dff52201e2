#ifndef VALKORINE_SEARCH_PROCESSING_THREAD_HPP
#define VALKORINE_SEARCH_PROCESSING_THREAD_HPP

// One worker of the search manager's pool: it waits for a root move, searches the position after
// it in its own context and leaves the value for the manager to collect.

#include "core/definitions.hpp"
#include "core/platform.hpp"
#include "core/position.hpp"
#include "search/context.hpp"
#include "search/pvlist.hpp"
#include "search/seen_positions.hpp"

class processing_thread final : public thread {
public:
    enum class state_type {
        idle,             // no task
        busy,             // task given, searching
        pending_results,  // value stored, not yet collected
        waiting,          // the search ended while this worker searched: its value is dropped
        quitting          // leave the thread
    };

    // Starts idle with a fresh context; the manager spawns the thread.
    processing_thread(mutex& mtx, condition& cond);
    // The manager has set quitting and signalled first.
    ~processing_thread() override;

    // The task, written by the manager under its mutex while this worker is idle, and read by the
    // worker while it searches without the lock.
    position p_;
    move_info m_{};
    short max_depth_ = 0;  // in plies
    short alpha_at_prev_depth_ = 0;
    short alpha_ = 0;
    short beta_ = 0;
    int clock_ = 0;
    pv_entry* pv_ = nullptr;
    seen_positions seen_;

    // Under the manager's mutex.
    state_type state_ = state_type::idle;
    condition waiting_on_work_;

    short result() const { return result_; }
    context& ctx() { return ctx_; }

    // Searches the current task; the value of the root move from the root side to move's view.
    short processWork();

protected:
    void onRun() override;

private:
    mutex& mutex_;
    condition& cond_;
    short result_ = 0;
    context ctx_;
};

#endif
