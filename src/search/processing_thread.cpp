#include "search/processing_thread.hpp"

#include <algorithm>

#include "core/detect_check.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "search/calc.hpp"

processing_thread::processing_thread(mutex& mtx, condition& cond) : mutex_(mtx), cond_(cond) {}

processing_thread::~processing_thread() {
    // The loop reads this object's members until it returns: join before they go away.
    join();
}

void processing_thread::onRun() {
    scoped_lock lock(mutex_);
    for (;;) {
        switch (state_) {
            case state_type::idle:
            case state_type::pending_results:
                waiting_on_work_.wait(lock);
                break;
            case state_type::quitting:
                return;
            case state_type::waiting:
                state_ = state_type::idle;
                cond_.signal(lock);
                break;
            case state_type::busy: {
                lock.unlock();
                short const value = processWork();
                lock.lock();
                result_ = value;
                if (state_ == state_type::busy) {
                    state_ = state_type::pending_results;
                } else if (state_ == state_type::waiting) {
                    state_ = state_type::idle;
                }
                cond_.signal(lock);
                break;
            }
        }
    }
}

short processing_thread::processWork() {
    using namespace search_values;
    position next = p_;
    apply_move(next, m_.m);
    uint64_t const hash = get_zobrist_hash(next);

    ctx_.clock = static_cast<unsigned char>(clock_);
    ctx_.seen = seen_;
    ctx_.move_ptr = ctx_.moves;

    pv_entry* const reply = pv_->next();
    if (ctx_.seen.is_two_fold(hash, 1)) {
        ctx_.pv_pool.clear_pv_move(reply);
        return 0;
    }
    ctx_.seen.push_root(hash);
    check_map const check(next);
    int const depth = max_depth_ * one_ply + root_depth_offset;

    // The root move's value in the window lo..hi, from the root side's view.
    auto search = [&](short lo, short hi) -> short {
        return static_cast<short>(-step(depth, 1, ctx_, next, hash, check, static_cast<short>(-hi),
                                        static_cast<short>(-lo), reply, false, unknown_eval, no_capture));
    };

    if (alpha_ == lost) {
        // The first root move of an iteration: a narrow window around the previous iteration's
        // value first, the full window when the value falls on or outside it.
        if (alpha_at_prev_depth_ != lost) {
            short const lo =
                static_cast<short>(std::max(alpha_at_prev_depth_ - aspiration_window, int{lost}));
            short const hi =
                static_cast<short>(std::min(alpha_at_prev_depth_ + aspiration_window, int{beta_}));
            if (lo < hi) {
                short const value = search(lo, hi);
                if (value > lo && value < hi) return value;
            }
        }
        return search(lost, beta_);
    }
    // A later root move only has to prove itself better than the best so far.
    short const value = search(alpha_, static_cast<short>(alpha_ + 1));
    if (value > alpha_) return search(alpha_, beta_);
    return value;
}
