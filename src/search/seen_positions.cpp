#include "search/seen_positions.hpp"

#include <algorithm>

seen_positions::seen_positions(uint64_t root_hash) : pos_(), root_position_(0), null_move_position_(0) {
    pos_[0] = root_hash;
}

void seen_positions::push_root(uint64_t hash) {
    if (root_position_ >= max_root_position) {
        // Drop an even number of the oldest positions so that every index keeps the side to move
        // it had relative to the root.
        constexpr unsigned int dropped = 2;
        std::copy(pos_ + dropped, pos_ + root_position_ + 1, pos_);
        root_position_ -= dropped;
        null_move_position_ = null_move_position_ > dropped ? null_move_position_ - dropped : 0;
    }
    pos_[++root_position_] = hash;
}

void seen_positions::record_root_move(move const& m, uint64_t hash) {
    if (m.piece == pieces::pawn || m.captured_piece != pieces::none) {
        reset_root(hash);
    } else {
        push_root(hash);
    }
}

void seen_positions::reset_root(uint64_t hash) {
    root_position_ = 0;
    pos_[0] = hash;
}

void seen_positions::pop_root(unsigned int count) {
    root_position_ = root_position_ > count ? root_position_ - count : 0;
}
