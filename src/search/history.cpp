/*
 * Keeps per-colour, per-piece and per-square counters of tried and cutting quiet moves; each bulk
 * pass walks both tables through one visitor that reaches every counter.
 */
#include "search/history.hpp"

#include <cassert>

namespace {

template <typename Counters, typename Op>
void for_each_counter(Counters& counters, Op op) {
    for (auto& by_piece : counters) {
        for (auto& by_square : by_piece) {
            for (uint64_t& counter : by_square) {
                op(counter);
            }
        }
    }
}

}  // namespace

void history::clear() {
    auto const one = [](uint64_t& x) { x = 1; };
    for_each_counter(cut_, one);
    for_each_counter(all_, one);
}

void history::reduce() {
    // Adding 1 keeps every counter at least 1, for example 1 stays 1 and 5 becomes 3.
    auto const halve = [](uint64_t& x) { x = x / 2 + 1; };
    for_each_counter(cut_, halve);
    for_each_counter(all_, halve);
}

void history::record_cut(move_info const* begin, move_info const* end, color::type c) {
    assert(begin != end);
    for (move_info const* it = begin; it != end; ++it) {
        ++all_[c][it->m.piece][it->m.target];
    }
    // The asserted non-empty range makes end - 1 its last move, the cutting one.
    move const& cutting = (end - 1)->m;
    ++cut_[c][cutting.piece][cutting.target];
}
