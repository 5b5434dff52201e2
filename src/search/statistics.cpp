/*
 * Sums the per-shard node counters of the search workers into per-search and run-wide figures, and
 * formats them as reports with locale-grouped numbers. report reads the current search's counts,
 * accumulate folds them into the running totals, and reset clears them. report also reads the
 * transposition table's and the pawn-structure cache's counters with reset, so a second report in
 * a row shows those counters from zero. print and print_total send the texts to logger::err().
 */
#include "search/statistics.hpp"

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "core/logger.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"

statistics stats;

namespace {

// A stream that writes numbers the way the user's locale groups them; the classic locale when the
// environment names one that cannot be made.
void imbue_user_locale(std::ostringstream& text) {
    try {
        // std::locale("") throws std::runtime_error when the environment names a locale that
        // cannot be made; the stream then keeps the locale it already had.
        text.imbue(std::locale(""));
    } catch (std::runtime_error const&) {
    }
}

// " (share%)" of count in all, nothing when all is 0.
void share(std::ostringstream& text, uint64_t count, uint64_t all) {
    // For example, a count of 25 out of 200 writes " (12.5%)".
    if (all != 0) text << " (" << static_cast<double>(count) / static_cast<double>(all) * 100.0 << "%)";
}

// The node counts of both reports, numbers in the given width; no "Max depth" line when max_depth
// is negative. Rates only where there are nodes, and per second only over a span that is not empty.
void node_lines(std::ostringstream& text, int width, uint64_t full, uint64_t quiescence, int max_depth,
                duration const& elapsed) {
    uint64_t const total = full + quiescence;
    text << "\nNode stats:\n";
    text << "  Total:            " << std::setw(width) << total << '\n';
    text << "  Full-width:       " << std::setw(width) << full << '\n';
    if (max_depth >= 0) text << "  Max depth:        " << std::setw(width) << max_depth << '\n';
    text << "  Quiescence:       " << std::setw(width) << quiescence << '\n';
    // Returning here also keeps the time-per-node line below from dividing by zero.
    if (total == 0) return;
    if (!elapsed.empty()) {
        text << "  Nodes per second: " << std::setw(width)
             << elapsed.get_items_per_second(static_cast<long long>(total)) << '\n';
    }
    // Three columns narrower, so that the " ns" suffix ends where the numbers above it end.
    text << "  Time per node:    " << std::setw(width - 3)
         << static_cast<uint64_t>(elapsed.nanoseconds()) / total << " ns\n";
}

// The text without its last line end: the output helper adds one.
void write_block(std::string text) {
    // report ends with "\n\n", so one blank line remains after its text.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    logger::err() << text;
}

}  // namespace

uint64_t statistics::nodes() const {
    uint64_t sum = 0;
    for (int ply = 0; ply < max_ply; ++ply) sum += full_width_nodes(ply);
    return sum;
}

uint64_t statistics::full_width_nodes(int ply) const {
    uint64_t sum = 0;
    for (shard const& s : shards_) sum += s.full_width_nodes[ply].value();
    return sum;
}

uint64_t statistics::quiescence_nodes() const {
    uint64_t sum = 0;
    for (shard const& s : shards_) sum += s.quiescence_nodes.value();
    return sum;
}

int statistics::highest_depth() const {
    int ply = 1;
    while (ply < max_ply && full_width_nodes(ply) != 0) ++ply;
    return ply - 1;
}

void statistics::accumulate(duration const& elapsed) {
    // nodes() sums every ply, ply 0 included.
    total_full_width_nodes_ += nodes();
    total_quiescence_nodes_ += quiescence_nodes();
    total_elapsed_ += elapsed;
}

void statistics::reset(bool total) {
    for (shard& s : shards_) {
        for (relaxed_counter& counter : s.full_width_nodes) counter.clear();
        s.quiescence_nodes.clear();
    }
    if (total) {
        total_full_width_nodes_ = 0;
        total_quiescence_nodes_ = 0;
        total_elapsed_.clear();
    }
}

std::string statistics::report(duration const& elapsed) {
    uint64_t full = 0;
    int max_depth = 0;
    // Unlike highest_depth, max_depth is the highest ply with any nodes, gaps allowed. Counts at
    // plies 1 to 3 and at 7 give 7 here, but 3 from highest_depth.
    for (int ply = 0; ply < max_ply; ++ply) {
        uint64_t const at_ply = full_width_nodes(ply);
        full += at_ply;
        if (at_ply != 0) max_depth = ply;
    }
    uint64_t const quiescence = quiescence_nodes();

    std::ostringstream text;
    imbue_user_locale(text);
    node_lines(text, 11, full, quiescence, max_depth, elapsed);

    hash::stats const tt = transposition_table.get_stats(true);
    // The three outcomes of a lookup share one denominator, so their shares add up to 100%.
    uint64_t const lookups = tt.hits + tt.best_move + tt.misses;
    text << "\nTransposition table stats:\n";
    text << "- Number of entries: " << std::setw(11) << tt.entries << " ("
         << static_cast<double>(tt.entries) * 100.0 /
                static_cast<double>(transposition_table.max_hash_entry_count())
         << "%)\n";
    text << "- Lookup misses:     " << std::setw(11) << tt.misses;
    share(text, tt.misses, lookups);
    text << "\n- Lookup hits:       " << std::setw(11) << tt.hits;
    share(text, tt.hits, lookups);
    text << "\n- Lookup best moves: " << std::setw(11) << tt.best_move;
    share(text, tt.best_move, lookups);
    text << "\n- Index collisions:  " << std::setw(11) << tt.index_collisions << '\n';

    pawn_structure_hash_table::stats const pawns = pawn_hash_table.get_stats(true);
    // Each probe is either a hit or a miss, so the two shares add up to 100%.
    uint64_t const probes = pawns.hits + pawns.misses;
    text << "\nPawn structure hash table stats:\n";
    text << "- Hits:     " << std::setw(11) << pawns.hits;
    share(text, pawns.hits, probes);
    text << "\n- Misses:   " << std::setw(11) << pawns.misses;
    share(text, pawns.misses, probes);
    text << "\n\n";
    return text.str();
}

std::string statistics::total_report() const {
    std::ostringstream text;
    imbue_user_locale(text);
    // Passing -1 leaves out the "Max depth" line, and the wider columns make room for counts
    // summed over many searches.
    node_lines(text, 14, total_full_width_nodes_, total_quiescence_nodes_, -1, total_elapsed_);
    text << '\n';
    return text.str();
}

void statistics::print(duration const& elapsed) { write_block(report(elapsed)); }

void statistics::print_total() const { write_block(total_report()); }
