#ifndef VALKORINE_FRONTEND_XBOARD_STATE_HPP
#define VALKORINE_FRONTEND_XBOARD_STATE_HPP

// The game of the xboard mode: position with undo stack and move list,
// repetition history, opening book, the engine's clock and time settings, the
// overheads kept back from each move, and the last variation's prediction.
// The command loop owns it; the search thread reads it, applies its move and
// keeps the clock, ordered against the loop by the search thread's mutex.

#include <cstdint>
#include <list>
#include <vector>

#include "book/book.hpp"
#include "core/definitions.hpp"
#include "core/position.hpp"
#include "core/time.hpp"
#include "search/pv_move_picker.hpp"
#include "search/seen_positions.hpp"

namespace mode {
enum type {
    force = 0,    // moves are only recorded
    normal = 1,   // the engine plays `self`
    analyze = 2,  // the engine searches the position without limit and plays nothing
};
}

class xboard_state {
public:
    xboard_state();
    xboard_state(xboard_state const&) = delete;
    xboard_state& operator=(xboard_state const&) = delete;

    // A new game at the initial position.
    void reset();

    // Records m, legal in p, as played; claims the draw once 110 reversible
    // plies follow one another.
    void apply(move const& m);

    // Takes back count moves; false, changing nothing, for 0 or more moves
    // than were played.
    bool undo(unsigned int count);

    // Learns the delay between interface and engine from the clock that a
    // "level" command sets against the clock the engine kept itself.
    void update_comm_overhead(duration const& new_remaining);

    position p;
    int32_t clock;  // plies: 1 at the game's start
    seen_positions seen;
    book book_;
    duration time_remaining;
    duration bonus_time;  // saved on the previous move, spent on the next
    mode::type mode_;
    color::type self;
    uint64_t time_control;  // moves per period; 0 for the whole game
    duration time_increment;
    duration fixed_move_time;  // from "st"; 0 when none
    std::list<position> history;
    std::vector<move> move_history_;
    bool post;
    short last_mate;
    bool started_from_root;  // book moves and queueing need the initial position
    duration internal_overhead;
    duration communication_overhead;
    timestamp last_go_time;
    color::type last_go_color;
    uint32_t moves_between_updates;
    duration level_cmd_differences;
    uint64_t level_cmd_count;
    pv_move_picker pv_move_picker_;

private:
    // The repetition history before each applied move, so that taking moves
    // back restores it exactly, also across captures and pawn moves.
    std::vector<seen_positions> seen_history_;
};

// Reversible plies in a row after which the engine claims the draw.
inline constexpr unsigned int draw_claim_plies = 110;

#endif
