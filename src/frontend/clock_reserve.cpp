#include "frontend/clock_reserve.hpp"

#include <algorithm>

duration less_overhead(duration const& share, duration const& overhead) {
    return share > overhead ? share - overhead : duration();
}

duration spendable_time(duration const& clock, duration const& overhead) {
    if (clock.negative() || clock.empty()) return duration();
    duration const reserve = std::max(clock / 10, overhead);
    return reserve >= clock ? duration() : clock - reserve;
}

duration within_reserve(duration const& planned, duration const& clock, duration const& overhead) {
    return std::max(std::min(planned, spendable_time(clock, overhead)), min_move_time);
}

duration control_cap(duration const& clock, uint64_t moves_to_control) {
    if (moves_to_control <= 1 || !(clock > duration())) return clock;
    // clock / 2 + clock / (2N), each half rounded down: never more than the
    // exact cap, and no product that a long clock or a huge N could carry past
    // the 64-bit range.
    duration const half = clock / 2;
    bool const beyond_any_clock = moves_to_control > static_cast<uint64_t>(INT64_MAX);
    duration const half_share = beyond_any_clock ? duration() : half / static_cast<int64_t>(moves_to_control);
    return half + half_share;
}

duration move_deadline(duration const& clock, uint64_t moves_to_control, duration const& overhead) {
    return within_reserve(control_cap(clock, moves_to_control), clock, overhead);
}

duration left_after(duration const& share, duration const& spent) {
    if (share == duration::infinity() || !(spent > duration())) return share;
    return std::max(share - spent, min_move_time);
}
