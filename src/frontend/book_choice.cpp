/*
 * Counts how many leading book entries are close enough to the first to be chosen among; the first
 * entry always counts.
 */
#include "frontend/book_choice.hpp"

namespace {

constexpr std::size_t max_book_candidates = 3;
constexpr int book_candidate_margin = 25;
constexpr int worst_book_candidate = -32;

}  // namespace

std::size_t count_book_candidates(std::vector<book_entry> const& entries) {
    if (entries.empty()) return 0;
    std::size_t count = 1;
    int const best = entries.front().forecast;
    for (std::size_t i = 1; i < entries.size() && count < max_book_candidates; ++i) {
        int const forecast = entries[i].forecast;
        // Candidates need not be consecutive: with a best of 10, forecasts 5, -20 and 0 give a
        // count of 3, because -20 is below -15.
        if (forecast >= worst_book_candidate && forecast >= best - book_candidate_margin) ++count;
    }
    return count;
}
