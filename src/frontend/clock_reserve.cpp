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

duration left_after(duration const& share, duration const& spent) {
    if (share == duration::infinity() || !(spent > duration())) return share;
    return std::max(share - spent, min_move_time);
}
