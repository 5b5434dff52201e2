#ifndef VALKORINE_SEARCH_CONTEXT_HPP
#define VALKORINE_SEARCH_CONTEXT_HPP

#include <cstddef>

#include "core/definitions.hpp"
#include "search/history.hpp"
#include "search/pvlist.hpp"
#include "search/seen_positions.hpp"

// The longest line a worker examines: full-width nodes at plies 1 to 39
// (at ply 40 the search hands over to quiescence), below them quiescence
// nodes with 40 plies to go down to 1 (a node with none left returns before
// it generates a move).
inline constexpr int max_full_width_ply = 39;
inline constexpr int quiescence_plies = 40;

// Every node of such a line stacks at most max_moves entries on its parent's.
inline constexpr std::size_t move_buffer_size =
    static_cast<std::size_t>(max_full_width_ply + quiescence_plies) * max_moves;

// Killers are indexed by ply; the full-width search stores them up to its deepest ply.
inline constexpr int killer_plies = max_full_width_ply + 2;

// One search worker's private state, handed by reference through the search,
// the quiescence search and the move generators. Large (the move buffer), so
// it lives on the heap with its worker; it holds a pointer into itself and is
// never copied.
struct context {
    context();
    context(context const&) = delete;
    context& operator=(context const&) = delete;

    unsigned char clock;    // age stamp of the transposition-table entries written
    pv_entry_pool pv_pool;  // this worker's variation entries
    // One buffer for the moves of every node of the current line; each node's
    // generator takes its region from move_ptr on and gives it back when done.
    move_info moves[move_buffer_size];
    move_info* move_ptr;
    seen_positions seen;  // the game's history, then the positions of the line being searched
    killer_moves killers[2][killer_plies];  // by side to move and ply
    history history_;
};

#endif
