#include "frontend/clock_reserve.hpp"

#include <algorithm>

duration spendable_time(duration const& clock, duration const& overhead) {
    if (clock.negative() || clock.empty()) return duration();
    duration const reserve = std::max(clock / 10, overhead);
    return reserve >= clock ? duration() : clock - reserve;
}
