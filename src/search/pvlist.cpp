/*
 * Keeps principal variations as singly linked move lists whose entries circulate through a pool's
 * free list, so the search reuses them instead of allocating one per node. get hands out detached
 * empty entries from the front, and the editing calls hand whole dropped tails back to the end.
 * extend_pv_from_tt lengthens a variation from the transposition table with plain new and delete,
 * and pv_to_string prints it up to its first empty entry.
 */
#include "search/pvlist.hpp"

#include <cassert>
#include <sstream>

#include "core/detect_check.hpp"
#include "core/notation.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "search/hash.hpp"

// Only entries still on the free list are deleted; entries handed out by get belong to their
// holders.
pv_entry_pool::~pv_entry_pool() {
    while (first_free_) {
        pv_entry* const next = first_free_->next_;
        delete first_free_;
        first_free_ = next;
    }
}

// A recycled entry still links into the rest of the free list and holds an old move, so both are
// cleared. Taking the last free entry also clears last_free_, so release does not append behind
// it.
pv_entry* pv_entry_pool::get() {
    pv_entry* const pv = first_free_;
    if (!pv) return new pv_entry;
    first_free_ = pv->next_;
    if (!first_free_) last_free_ = nullptr;
    pv->best_move_ = move();
    pv->next_ = nullptr;
    return pv;
}

void pv_entry_pool::release(pv_entry* pv) {
    if (!pv) return;
    // The chain is walked to its end so that it can be appended in one piece; releasing costs the
    // chain's length.
    pv_entry* last = pv;
    while (last->next_) last = last->next_;
    if (last_free_) {
        last_free_->next_ = pv;
    } else {
        first_free_ = pv;
    }
    last_free_ = last;
}

void pv_entry_pool::append(pv_entry* parent, move const& m, pv_entry* child) {
    // Linking the list that is about to be released would leave parent pointing into the free
    // list.
    assert(child == nullptr || child != parent->next_);
    release(parent->next_);
    parent->best_move_ = m;
    parent->next_ = child;
}

void pv_entry_pool::set_pv_move(pv_entry* pv, move const& m) {
    if (pv->next_ && pv->best_move_ != m) {
        release(pv->next_);
        pv->next_ = nullptr;
    }
    pv->best_move_ = m;
}

void pv_entry_pool::clear_pv_move(pv_entry* pv) {
    pv->best_move_ = move();
    release(pv->next_);
    pv->next_ = nullptr;
}

pv_entry* pv_entry_pool::clone(pv_entry const* pv) {
    pv_entry* first = nullptr;
    pv_entry* last = nullptr;
    for (; pv; pv = pv->next_) {
        pv_entry* const copy = get();
        // first receives the first copy, and each later copy goes behind the one before it.
        copy->best_move_ = pv->best_move_;
        (last ? last->next_ : first) = copy;
        last = copy;
    }
    return first;
}

namespace {

void delete_list(pv_entry* pv) {
    while (pv) {
        pv_entry* const next = pv->next();
        delete pv;
        pv = next;
    }
}

}  // namespace

void extend_pv_from_tt(pv_entry* pv, position p, int max_depth) {
    if (!pv || pv->empty()) return;

    // p is a copy, so replaying the moves leaves the caller's position alone. count ends as the
    // variation's length and prev at its last non-empty entry, never null because pv is not empty.
    int count = 0;
    pv_entry* prev = nullptr;
    pv_entry* next = pv;
    for (; next && !next->empty(); next = next->next_) {
        apply_move(p, next->best_move_);
        ++count;
        prev = next;
    }

    while (count < max_depth) {
        move m{};
        short eval = 0;
        short full_eval = 0;
        // Deeper than any stored entry: only the move is wanted, never a cut.
        transposition_table.lookup(get_zobrist_hash(p), static_cast<unsigned short>(max_depth + 128 - count),
                                   0, -31000, 31000, eval, m, full_eval);
        // A miss, or a stored move that is not legal in the reached position, ends the extension.
        if (m.piece == pieces::none) break;
        check_map const check(p);
        if (!do_is_valid_move(p, m, check)) break;
        apply_move(p, m);

        // Past the list's end a fresh entry is linked in. An empty entry is reused instead, and a
        // tail behind it that followed a different move no longer fits and is deleted.
        if (!next) {
            next = new pv_entry;
            prev->next_ = next;
        } else if (next->next_ && next->best_move_ != m) {
            delete_list(next->next_);
            next->next_ = nullptr;
        }
        next->best_move_ = m;
        ++count;
        prev = next;
        next = next->next_;
    }
}

std::string pv_to_string(pv_entry const* pv, position const&, bool long_algebraic) {
    // The texts need no position: the move carries its piece and captured piece.
    std::ostringstream text;
    // The walk stops at the first empty entry even when more entries follow it.
    for (; pv && !pv->empty(); pv = pv->next()) {
        text << (long_algebraic ? move_to_long_algebraic(pv->best_move())
                                : move_to_string(pv->best_move(), true))
             << ' ';
    }
    return text.str();
}
