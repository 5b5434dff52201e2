#ifndef VALKORINE_SEARCH_PVLIST_HPP
#define VALKORINE_SEARCH_PVLIST_HPP

#include <string>

#include "core/definitions.hpp"
#include "core/position.hpp"

// A principal variation: a singly linked list of moves, one entry per ply. A variation ends at a
// null next() or at the first entry whose move is empty (piece none). The searches build
// variations bottom-up, one entry per node, so entries are recycled through pools instead of
// being allocated per node.
class pv_entry {
public:
    pv_entry() : best_move_(), next_(nullptr) {}
    pv_entry(pv_entry const&) = delete;
    pv_entry& operator=(pv_entry const&) = delete;

    move const& best_move() const { return best_move_; }
    pv_entry* next() { return next_; }
    pv_entry const* next() const { return next_; }
    bool empty() const { return best_move_.piece == pieces::none; }

private:
    friend class pv_entry_pool;
    friend void extend_pv_from_tt(pv_entry* pv, position p, int max_depth);

    move best_move_;
    pv_entry* next_;
};

// A free list of entries: taken from the front, released to the back. Entries are plain heap
// objects, so one taken from one pool may be released into another; the pool owns only the
// entries on its free list and deletes them when it dies. A pool is used by one thread at a time.
class pv_entry_pool {
public:
    pv_entry_pool() = default;
    ~pv_entry_pool();
    pv_entry_pool(pv_entry_pool const&) = delete;
    pv_entry_pool& operator=(pv_entry_pool const&) = delete;

    // An empty entry: recycled when the free list has one, else new.
    pv_entry* get();
    // Gives pv and the whole list behind it to the free list; nothing for null.
    void release(pv_entry* pv);
    // parent holds m followed by child's list; the list parent linked before is released.
    void append(pv_entry* parent, move const& m, pv_entry* child);
    // pv holds m; the list behind it stays only when pv already held m.
    void set_pv_move(pv_entry* pv, move const& m);
    // pv becomes empty and the list behind it is released.
    void clear_pv_move(pv_entry* pv);
    // A copy of the variation's moves in entries of this pool; null for null.
    pv_entry* clone(pv_entry const* pv);

private:
    pv_entry* first_free_ = nullptr;
    pv_entry* last_free_ = nullptr;
};

// Lengthens the variation with the moves that the transposition table holds for the positions at
// its end, as long as each is legal and the variation is shorter than max_depth. p is the position
// before the variation's first move. New entries are allocated, dropped ones deleted.
void extend_pv_from_tt(pv_entry* pv, position p, int max_depth);

// The variation's moves, each followed by one blank ("e2e4 e7e5 "): in long algebraic notation or
// as the engine's padded move texts. "" for a null or empty variation. p is the position before
// the first move.
std::string pv_to_string(pv_entry const* pv, position const& p, bool long_algebraic);

#endif
