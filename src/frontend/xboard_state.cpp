/*
 * Keeps the game state between xboard commands: it builds and resets a new game, plays and takes
 * back moves, and learns the interface's delay from clock reports. apply pushes the position and
 * the repetition history before each move and appends the move, so history, seen_history_ and
 * move_history_ always have the same length; undo pops them together.
 */
#include "frontend/xboard_state.hpp"

#include <cassert>

#include "core/config.hpp"
#include "core/logger.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"

xboard_state::xboard_state()
    : clock(0),
      book_(conf.book_dir),
      mode_(mode::force),
      self(color::black),
      time_control(0),
      post(true),
      last_mate(0),
      started_from_root(false),
      internal_overhead(duration::milliseconds(50)),
      communication_overhead(duration::milliseconds(10)),
      last_go_color(color::white),
      moves_between_updates(0),
      level_cmd_count(0) {
    // reset() then sets mode_ to normal and clock to 1, overriding the values above.
    reset();
}

void xboard_state::reset() {
    p = position();
    if (conf.use_book && book_.is_open()) logger::err() << "Opening book loaded";
    clock = 1;
    move_history_.clear();
    history.clear();
    seen_history_.clear();
    seen.reset_root(get_zobrist_hash(p));
    bonus_time.clear();
    fixed_move_time.clear();
    self = color::black;
    last_mate = 0;
    started_from_root = true;
    time_remaining = conf.time_limit;
    mode_ = mode::normal;
}

void xboard_state::apply(move const& m) {
    history.push_back(p);
    seen_history_.push_back(seen);
    apply_move(p, m);
    ++clock;
    seen.record_root_move(m, get_zobrist_hash(p));
    if (seen.root_position() >= draw_claim_plies) logger::out() << "1/2-1/2 (Draw)";
    move_history_.push_back(m);
}

bool xboard_state::undo(unsigned int count) {
    if (count == 0 || history.size() < count) return false;
    clock -= static_cast<int32_t>(count);
    // Example: with five moves played and count 2, the loop pops the last saved position; p
    // becomes the one before the fourth move.
    for (unsigned int i = 1; i < count; ++i) {
        history.pop_back();
        seen_history_.pop_back();
    }
    p = history.back();
    history.pop_back();
    seen = seen_history_.back();
    seen_history_.pop_back();
    move_history_.resize(move_history_.size() - count);
    return true;
}

void xboard_state::update_comm_overhead(duration const& new_remaining) {
    // Learns only when the engine's own clock is reported and moves were counted since the last
    // update.
    if (last_go_color == p.c && moves_between_updates != 0) {
        duration const diff = time_remaining - new_remaining;
        // A gap of 2 s or more per move is taken as a clock change, not a delay; e.g. 60 s kept,
        // 59.97 s reported, one move adds 30 ms, and the running average becomes the overhead. A
        // negative total gives zero.
        if (diff.absolute() < duration::seconds(2) * moves_between_updates) {
            level_cmd_differences += diff;
            level_cmd_count += moves_between_updates;
            duration const overhead = level_cmd_differences.negative()
                                          ? duration()
                                          : level_cmd_differences / static_cast<int64_t>(level_cmd_count);
            logger::err() << "Updating communication overhead from " << communication_overhead.milliseconds()
                          << " ms to " << overhead.milliseconds() << " ms ";
            communication_overhead = overhead;
        }
    }
    moves_between_updates = 0;
}
