#include "search/phased_move_generator.hpp"

#include <algorithm>
#include <cassert>
#include <climits>

#include "core/eval_values.hpp"
#include "core/moves_captures.hpp"
#include "core/moves_noncaptures.hpp"
#include "core/util.hpp"
#include "eval/eval.hpp"
#include "search/see.hpp"

MoveSort const moveSort{};

void sort_moves(move_info* begin, move_info* end, position const& p) {
    for (move_info* it = begin; it != end; ++it) {
        move const& m = it->m;
        long long key = evaluate_move(p, m);
        if (m.captured_piece) {
            // Victim first, by a margin no attacker and no positional gain can
            // bridge; the attacker's value only breaks ties among victims.
            key += 1000000LL * eval_values::material_values[m.captured_piece].mg() -
                   eval_values::material_values[m.piece].mg();
        }
        // Tuned piece values could push a queen's key past the key's range.
        it->sort = static_cast<int>(std::clamp<long long>(key, INT_MIN, INT_MAX));
    }
    std::sort(begin, end, moveSort);
}

phased_move_generator_base::phased_move_generator_base(context& ctx, position const& p,
                                                       check_map const& check)
    : hash_move(),
      ctx_(ctx),
      p_(p),
      check_(check),
      phase_(0),
      begin_(ctx.move_ptr),
      cursor_(ctx.move_ptr),
      end_(ctx.move_ptr),
      losing_captures_end_(ctx.move_ptr) {
    // No node has more than max_moves legal moves, and its lists never
    // outgrow them: this keeps every region of a line inside the buffer.
    assert(begin_ + max_moves <= ctx.moves + move_buffer_size);
}

move_info* phased_move_generator_base::take_hash_move() {
    // The table may hand over another position's move (two keys that agree
    // on the bits it checks): only a move that is legal here may be made.
    if (hash_move.empty() || !is_valid_move(p_, hash_move, check_)) {
        hash_move = move();
        return nullptr;
    }
    begin_->m = hash_move;
    begin_->sort = 0;
    ctx_.move_ptr = begin_ + 1;
    return begin_;
}

void phased_move_generator_base::generate_captures() {
    move_info* end = begin_;
    calculate_moves_captures(p_, end, check_);
    cursor_ = begin_;
    end_ = end;
    ctx_.move_ptr = end;
    phase_ = 2;
}

move_info* phased_move_generator_base::hash_move_or_captures() {
    if (phase_ == 0) {
        phase_ = 1;
        if (move_info* const m = take_hash_move()) {
            return m;
        }
    }
    generate_captures();
    return nullptr;
}

move_info* phased_move_generator_base::select() {
    if (cursor_ == end_) {
        return nullptr;
    }
    get_best(cursor_, end_);
    return cursor_++;
}

move_info* phased_move_generator_base::next_good_capture(bool keep_losing) {
    while (move_info* const candidate = select()) {
        move const& m = candidate->m;
        if (m == hash_move) {
            continue;
        }
        // Taking a piece of the same or a higher type never loses material
        // before the recapture; only the others need the exchange.
        if (m.captured_piece >= m.piece) {
            return candidate;
        }
        int const exchange = see(p_, m);
        if (exchange >= 0) {
            return candidate;
        }
        if (keep_losing) {
            // Compacted in place: the losing list always stays behind the cursor.
            losing_captures_end_->m = m;
            losing_captures_end_->sort = exchange;
            ++losing_captures_end_;
        }
    }
    return nullptr;
}

template <bool only_checks>
void phased_move_generator_base::generate_quiet_moves() {
    move_info* end = losing_captures_end_;
    calculate_moves_noncaptures<only_checks>(p_, end, check_);
    history const& h = ctx_.history_;
    for (move_info* it = losing_captures_end_; it != end; ++it) {
        it->sort = static_cast<int>(h.get_value(it->m, p_.c));
    }
    cursor_ = losing_captures_end_;
    end_ = end;
    ctx_.move_ptr = end;
    phase_ = 6;
}

void phased_move_generator_base::start_losing_captures() {
    phase_ = 7;
    cursor_ = begin_;
    end_ = losing_captures_end_;
    ctx_.move_ptr = losing_captures_end_;
}

move_info* phased_move_generator_base::next_losing_capture() {
    move_info* const m = select();
    if (!m) {
        phase_ = 8;
    }
    return m;
}

bool move_generator::usable_killer(move const& k) const {
    // Killers are quiet moves; a capture among them would come twice, since
    // every capture comes out of the capture phases.
    return !k.empty() && k.captured_piece == pieces::none && k != hash_move && is_valid_move(p_, k, check_);
}

move_info* move_generator::next() {
    switch (phase_) {
        case 0:
        case 1:
            if (move_info* const m = hash_move_or_captures()) {
                return m;
            }
            [[fallthrough]];
        case 2:
            if (move_info* const m = next_good_capture(true)) {
                return m;
            }
            // One free slot behind the losing captures holds a killer.
            ctx_.move_ptr = losing_captures_end_ + 1;
            phase_ = 4;
            if (usable_killer(killers_.m1)) {
                killer1_ = killers_.m1;
                losing_captures_end_->m = killer1_;
                losing_captures_end_->sort = 0;
                return losing_captures_end_;
            }
            [[fallthrough]];
        case 4:
            phase_ = 5;
            if (killers_.m2 != killers_.m1 && usable_killer(killers_.m2)) {
                killer2_ = killers_.m2;
                losing_captures_end_->m = killer2_;
                losing_captures_end_->sort = 0;
                return losing_captures_end_;
            }
            [[fallthrough]];
        case 5:
            generate_quiet_moves<false>();
            [[fallthrough]];
        case 6:
            while (move_info* const candidate = select()) {
                move const& m = candidate->m;
                if (m != hash_move && m != killer1_ && m != killer2_) {
                    return candidate;
                }
            }
            start_losing_captures();
            [[fallthrough]];
        case 7:
            return next_losing_capture();
        default:
            return nullptr;
    }
}

void move_generator::update_history() {
    if (phase_ == 6) {
        // The quiet list starts behind the losing captures; [start, cursor_)
        // holds every quiet move taken so far, the cutting one last.
        ctx_.history_.record_cut(losing_captures_end_, cursor_, p_.c);
    }
}

move_info* qsearch_move_generator::next() {
    switch (phase_) {
        case 0:
        case 1:
            if (move_info* const m = hash_move_or_captures()) {
                return m;
            }
            [[fallthrough]];
        case 2:
            if (move_info* const m = next_good_capture(check_.check || pv_node_)) {
                return m;
            }
            if (!check_.check && !include_checks_) {
                phase_ = 8;
                return nullptr;
            }
            phase_ = 5;
            [[fallthrough]];
        case 5:
            if (check_.check) {
                generate_quiet_moves<false>();
            } else {
                generate_quiet_moves<true>();
            }
            [[fallthrough]];
        case 6:
            while (move_info* const candidate = select()) {
                move const& m = candidate->m;
                if (m == hash_move) {
                    continue;
                }
                // Outside check and PV nodes a check that loses material is
                // not worth a quiescence node.
                if (check_.check || pv_node_ || see(p_, m) >= 0) {
                    return candidate;
                }
            }
            start_losing_captures();
            [[fallthrough]];
        case 7:
            return next_losing_capture();
        default:
            return nullptr;
    }
}
