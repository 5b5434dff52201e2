/*
 * Counts the leaves of the initial position's move tree depth by depth and checks each count
 * against a table of known values, with each node's moves made either all at once or as captures
 * followed by quiet moves. The recursive counter shares one perft_ctx move stack across all plies:
 * each call appends its moves at move_ptr, recurses into each move, and winds move_ptr back before
 * it returns.
 */
#include "tuning/perft.hpp"

#include <cassert>
#include <iomanip>
#include <memory>
#include <sstream>

#include "core/config.hpp"
#include "core/detect_check.hpp"
#include "core/logger.hpp"
#include "core/moves.hpp"
#include "core/moves_captures.hpp"
#include "core/moves_noncaptures.hpp"
#include "core/time.hpp"
#include "core/util.hpp"

namespace {

constexpr unsigned int known_depths = 8;

// Leaf counts of the initial position, by depth minus 1.
constexpr unsigned long long known_counts[known_depths] = {
    20ULL, 400ULL, 8902ULL, 197281ULL, 4865609ULL, 119060324ULL, 3195901860ULL, 84998978956ULL,
};

// Gives the mean time per counted leaf to one decimal of a nanosecond: 12345 ps per move gives
// 12345 / 1000 = 12 and (12345 / 100) % 10 = 3, so "12.3 ns". It divides by n, and its only caller
// passes n > 0.
std::string time_per_move(duration const& elapsed, unsigned long long n) {
    long long const picoseconds = elapsed.picoseconds() / static_cast<long long>(n);
    std::ostringstream text;
    text << "Time/move: " << picoseconds / 1000 << "." << std::setw(1) << std::setfill('0')
         << (picoseconds / 100) % 10 << " ns";
    return text.str();
}

}  // namespace

perft_ctx::perft_ctx() : move_ptr(moves), killers() {
    for (move_info& entry : moves) {
        entry.m.u = 0;
    }
}

template <bool split_generators>
void perft(perft_ctx& ctx, int depth, position const& p, unsigned long long& n) {
    if (conf.depth == -1) {
        conf.depth = 8;
    }
    move_info* const start = ctx.move_ptr;
    // There must be room for a full list of max_moves entries behind the lists of the plies above.
    assert(start + max_moves <= ctx.moves + perft_ctx::size);
    check_map const check(p);
    if constexpr (split_generators) {
        calculate_moves_captures(p, ctx.move_ptr, check);
        calculate_moves_noncaptures<false>(p, ctx.move_ptr, check);
    } else {
        calculate_moves(p, ctx.move_ptr, check);
    }
    move_info* const end = ctx.move_ptr;
    if (depth == 1) {
        n += static_cast<unsigned long long>(end - start);
    } else {
        for (move_info const* it = start; it != end; ++it) {
            position child = p;
            apply_move(child, it->m);
            perft<split_generators>(ctx, depth - 1, child, n);
        }
    }
    // Children write their lists behind this node's list, because move_ptr stays at its end during
    // the loop; resetting it to start hands the space back to the next sibling.
    ctx.move_ptr = start;
}

template <bool split_generators>
bool perft(unsigned int max_depth) {
    // Depths beyond the table cannot be checked, so at most 8 are run; 0 runs none and passes.
    unsigned int const limit = max_depth < known_depths ? max_depth : known_depths;
    if (limit == 0) {
        return true;
    }
    // The context lives on the heap, which keeps its 8000 move entries off the stack.
    auto const ctx = std::make_unique<perft_ctx>();
    for (unsigned int i = 1; i <= limit; ++i) {
        ctx->move_ptr = ctx->moves;
        logger::err() << "Calculating number of possible moves in " << i << " plies:";

        position const p;
        unsigned long long n = 0;
        timestamp const start;
        perft<split_generators>(*ctx, static_cast<int>(i), p, n);
        timestamp const stop;
        duration const elapsed = stop - start;

        logger::err() << "Moves: " << n;
        logger::err() << "Took:  " << elapsed.milliseconds() << " ms";
        if (n) {
            logger::err() << time_per_move(elapsed, n);
        }
        // Depth i is checked against entry i - 1, so depth 3 must give 8902.
        if (n != known_counts[i - 1]) {
            logger::err() << "FAIL! Expected " << known_counts[i - 1] << " moves.";
            return false;
        }
        logger::err() << "PASS";
        logger::err();
    }
    return true;
}

template bool perft<false>(unsigned int);
template bool perft<true>(unsigned int);
template void perft<false>(perft_ctx&, int, position const&, unsigned long long&);
template void perft<true>(perft_ctx&, int, position const&, unsigned long long&);
