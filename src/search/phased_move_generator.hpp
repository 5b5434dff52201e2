#ifndef VALKORINE_SEARCH_PHASED_MOVE_GENERATOR_HPP
#define VALKORINE_SEARCH_PHASED_MOVE_GENERATOR_HPP

#include "core/definitions.hpp"
#include "core/detect_check.hpp"
#include "core/position.hpp"
#include "search/context.hpp"
#include "search/history.hpp"

// Orders by `sort`, highest first.
struct MoveSort {
    bool operator()(move_info const& a, move_info const& b) const { return a.sort > b.sort; }
};
extern MoveSort const moveSort;

// Swaps the first element with the highest `sort` of the non-empty range to
// `begin`. Selection instead of sorting: a cut usually comes after few moves.
inline void get_best(move_info* begin, move_info* end) {
    move_info* best = begin;
    for (move_info* it = begin + 1; it < end; ++it) {
        if (it->sort > best->sort) {
            best = it;
        }
    }
    move_info const tmp = *begin;
    *begin = *best;
    *best = tmp;
}

// Orders the root moves: captures by most valuable victim, then least
// valuable attacker, each move then by its material and piece-square gain.
void sort_moves(move_info* begin, move_info* end, position const& p);

// What the staged generators share: the node, its region of the context's
// move buffer, and the stage. A region starts at the context's move_ptr when
// the generator is made and is given back when it is destroyed, so the nodes
// of a line stack their regions; generators must end in the reverse order of
// their making (they live on the searching function's stack).
//
// The stage a returned move came from, read by the search through phase():
// 1 hash move, 2 good capture, 4 first killer, 5 second killer, 6 quiet
// move, 7 losing capture; 8 when the moves are used up.
class phased_move_generator_base {
public:
    // Yielded first when it is a legal move here; set by the search after
    // making the generator, before the first next().
    move hash_move;

    int phase() const { return phase_; }

    phased_move_generator_base(phased_move_generator_base const&) = delete;
    phased_move_generator_base& operator=(phased_move_generator_base const&) = delete;

protected:
    phased_move_generator_base(context& ctx, position const& p, check_map const& check);
    ~phased_move_generator_base() { ctx_.move_ptr = begin_; }

    // Phases 0 and 1: the hash move when it is legal here, else (and on the
    // call after it) the captures are generated and null comes back.
    move_info* hash_move_or_captures();
    // The hash move in the region's first slot, or null when there is none
    // or it is not legal here (then it is forgotten, so that no generated
    // move is ever skipped as its duplicate).
    move_info* take_hash_move();
    // The legal captures from the region's start.
    void generate_captures();
    // The best not yet taken move of the current list, or null.
    move_info* select();
    // Phase 2: the next capture that does not lose material; losing ones go
    // to the list at the region's start, or are dropped without keep_losing.
    move_info* next_good_capture(bool keep_losing);
    // Phase 5: quiet moves behind the losing captures, keyed by history.
    template <bool only_checks>
    void generate_quiet_moves();
    // Phase 6 ends: the losing captures come next.
    void start_losing_captures();
    // Phase 7: the losing captures, best exchange first; null when used up.
    move_info* next_losing_capture();

    context& ctx_;
    position const& p_;
    check_map const& check_;
    int phase_;
    move_info* const begin_;          // the region's start
    move_info* cursor_;               // next element of the current list
    move_info* end_;                  // end of the current list
    move_info* losing_captures_end_;  // the losing captures lie in [begin_, losing_captures_end_)
};

// The generator of full-width nodes: hash move, captures that do not lose
// material, the two killers, quiet moves by history, losing captures.
class move_generator : public phased_move_generator_base {
public:
    move_generator(context& ctx, killer_moves const& killers, position const& p, check_map const& check)
        : phased_move_generator_base(ctx, p, check), killers_(killers) {}

    // The next move, or null when the node's moves are used up. The element
    // lies in the context's buffer and stays valid until the next call.
    move_info* next();

    // After a cut by the move just returned: a quiet move's cut teaches the
    // history, counting every quiet move taken before it as tried.
    void update_history();

private:
    bool usable_killer(move const& k) const;

    killer_moves const& killers_;
    move killer1_{};  // the killers actually yielded, skipped among the quiet moves
    move killer2_{};
};

// The generator of quiescence nodes: hash move, captures that do not lose
// material, then (in check, or when checks are included) quiet evasions or
// checking candidates, then losing captures, which are kept only in check or
// at a PV node.
class qsearch_move_generator : public phased_move_generator_base {
public:
    qsearch_move_generator(context& ctx, position const& p, check_map const& check, bool pv_node,
                           bool include_checks)
        : phased_move_generator_base(ctx, p, check), pv_node_(pv_node), include_checks_(include_checks) {}

    move_info* next();

private:
    bool pv_node_;
    bool include_checks_;
};

#endif
