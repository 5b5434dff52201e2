// Move ordering speed: whole trees walked through the staged generators
// (captures sorted out by exchange evaluation, killers tried, quiet moves
// keyed by history), quiescence generators drained over many positions, and
// exchange evaluations per second.

#include <memory>
#include <vector>

#include "bench.hpp"
#include "core/detect_check.hpp"
#include "core/logger.hpp"
#include "core/moves_captures.hpp"
#include "core/position.hpp"
#include "core/time.hpp"
#include "core/util.hpp"
#include "search/context.hpp"
#include "search/phased_move_generator.hpp"
#include "search/see.hpp"
#include "support/board_setup.hpp"
#include "support/random_positions.hpp"

namespace {

// Every node of the tree drains its generator; one quiet move in four
// plays the cut, so that killers and the history keep changing.
long long walk(context& ctx, position const& p, int depth, int ply) {
    // The check map is built per node and handed to the generator, which reads it while producing
    // moves.
    check_map const check(p);
    // Killers are kept per side to move and per ply, so sibling nodes at the same ply share and
    // update one slot.
    move_generator g(ctx, ctx.killers[p.c][ply], p, check);
    long long nodes = 1;
    int quiet = 0;
    // The generator is drained to its end (a null result), so every stage of ordering runs at
    // every node.
    while (move_info* const mi = g.next()) {
        // At depth 1 the moves are only counted, not applied, so the leaf ply costs generation
        // alone.
        if (depth > 1) {
            position next = p;
            // Copy-make: the child gets its own copy, leaving p unchanged for the remaining moves
            // of this loop.
            apply_move(next, mi->m);
            nodes += walk(ctx, next, depth - 1, ply + 1);
        } else {
            ++nodes;
        }
        // Because of the short-circuit, quiet counts only non-captures; the 4th, 8th and 12th
        // quiet moves act as cuts, so with 10 quiet moves two become killers.
        if (!mi->m.captured_piece && ++quiet % 4 == 0) {
            killer_moves& k = ctx.killers[p.c][ply];
            // Checking against m1 keeps the two killer slots from holding the same move.
            if (mi->m != k.m1) {
                k.m2 = k.m1;
                k.m1 = mi->m;
            }
            g.update_history();
        }
    }
    return nodes;
}

void measure_tree(char const* name, position const& p, int depth) {
    // A fresh context for each tree, so no measurement inherits another's killers or history.
    auto const ctx = std::make_unique<context>();
    timestamp const start;
    // The root is searched at ply 1, matching the killer slot index used by the recursion.
    long long const nodes = walk(*ctx, p, depth, 1);
    duration const elapsed = timestamp() - start;
    logger::out() << "move_generator " << name << " depth " << depth << ": " << nodes << " moves in "
                  << elapsed.milliseconds() << " ms, " << elapsed.get_items_per_second(nodes) / 1000000
                  << " M moves/s";
}

void measure_quiescence(std::vector<position> const& positions) {
    auto const ctx = std::make_unique<context>();
    int const rounds = 20;
    long long moves = 0;
    timestamp const start;
    for (int round = 0; round < rounds; ++round) {
        for (position const& p : positions) {
            check_map const check(p);
            // The last flag alternates by round, so half the rounds run with each setting over the
            // same positions.
            qsearch_move_generator g(*ctx, p, check, false, round % 2 == 0);
            while (g.next()) ++moves;
        }
    }
    duration const elapsed = timestamp() - start;
    // Each generator drained counts as one node; moves counts what they produced, and the rate is
    // reported per node.
    long long const nodes = static_cast<long long>(positions.size()) * rounds;
    logger::out() << "qsearch_move_generator: " << nodes << " nodes, " << moves << " moves in "
                  << elapsed.milliseconds() << " ms, " << elapsed.get_items_per_second(nodes) / 1000
                  << " k nodes/s";
}

void measure_see(std::vector<position> const& positions) {
    // Captures are gathered before the clock starts, so only the exchange evaluations are timed;
    // the pointers stay valid because positions is const and outlives this vector.
    std::vector<std::pair<position const*, move>> captures;
    for (position const& p : positions) {
        check_map const check(p);
        move_info list[max_moves];
        move_info* end = list;
        // The generator writes from end onward and advances end past the last capture it adds.
        calculate_moves_captures(p, end, check);
        for (move_info* it = list; it != end; ++it) captures.emplace_back(&p, it->m);
    }
    int const rounds = 50;
    long long sum = 0;
    timestamp const start;
    for (int round = 0; round < rounds; ++round) {
        // The sum is printed as a checksum so the results are used.
        for (auto const& [p, m] : captures) sum += see(*p, m);
    }
    duration const elapsed = timestamp() - start;
    long long const count = static_cast<long long>(captures.size()) * rounds;
    logger::out() << "see: " << count << " exchanges in " << elapsed.milliseconds() << " ms, "
                  << elapsed.get_items_per_second(count) / 1000000 << " M exchanges/s (checksum " << sum
                  << ")";
}

void run() {
    measure_tree("initial", position(), 5);
    measure_tree("middlegame",
                 test_support::from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"),
                 4);
    // One set of random positions serves both the quiescence and the exchange measurements.
    std::vector<position> const positions = test_support::random_positions(50, 120);
    measure_quiescence(positions);
    measure_see(positions);
}

bench::registrar const ordering_registrar("ordering", &run);

}  // namespace
