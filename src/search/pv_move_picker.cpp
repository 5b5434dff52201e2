/*
 * Keeps, from a principal variation, the hash of the position after its first two moves along with
 * its second and third moves; the lookup returns the third only for a matching hash and a capture
 * then recapture on one square.
 */
#include "search/pv_move_picker.hpp"

#include "core/detect_check.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"

// p is a copy, so applying moves leaves the caller's position unchanged.
void pv_move_picker::update_pv(position p, pv_entry const* pv) {
    if (!pv || pv->empty()) return;
    pv_entry const* const reply = pv->next();
    if (!reply || reply->empty()) return;
    pv_entry const* const answer = reply->next();
    if (!answer || answer->empty()) return;

    apply_move(p, pv->best_move());
    apply_move(p, reply->best_move());
    hash_ = get_zobrist_hash(p);
    previous_ = reply->best_move();
    next_ = answer->best_move();
}

move pv_move_picker::can_use_move_from_pv(position const& p) const {
    bool const expected = get_zobrist_hash(p) == hash_ && previous_.captured_piece != pieces::none &&
                          next_.captured_piece != pieces::none && next_.target == previous_.target;
    // The move is played without a search: make sure it is legal here, even after a hash collision.
    if (!expected || !do_is_valid_move(p, next_, check_map(p))) return move{};
    return next_;
}
