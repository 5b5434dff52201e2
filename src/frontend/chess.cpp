#include "frontend/chess.hpp"

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/logger.hpp"
#include "core/magic.hpp"
#include "core/random.hpp"
#include "core/unix.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "frontend/uci/runner.hpp"
#include "frontend/xboard.hpp"
#include "search/calc.hpp"
#include "search/hash.hpp"
#include "search/seen_positions.hpp"
#include "search/statistics.hpp"
#include "tuning/perft.hpp"
#include "tuning/selftest.hpp"
#include "tuning/tweak.hpp"
#include "tuning/tweak_tuner.hpp"

namespace {

// No command word: the mode comes from the first line of standard input.
void run_from_first_line() {
    std::string line;
    if (!std::getline(std::cin, line)) {
        logger::err() << "Could not read command";
        return;
    }
    // The first line chooses the mode: "uci" and "test" start theirs, any
    // other line starts the xboard mode with that line as its first command.
    if (line == "uci") {
        valkorine::uci::run_uci(true);
        return;
    }
    if (line == "test") {
        selftest();
        return;
    }
    xboard(line);
}

void run_xboard() { xboard(""); }

// The GUI's "uci" is still to come.
void run_uci_mode() { valkorine::uci::run_uci(false); }

// Counts the move trees of the initial position; perft caps the depth at 8.
void run_perft() {
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
    perft<false>(999999);
}

// Ends self-play with status 1 (a draw by the move limit, or a move the rules refuse); the
// workers are stopped and the streams put back first.
[[noreturn]] void end_auto_play(std::unique_ptr<calc_manager>& cmgr) {
    cmgr.reset();
    logger::cleanup();
    std::exit(1);
}

// The engine plays itself from the initial position: the game record on standard output, the
// search's diagnostics on standard error.
void auto_play() {
    if (conf.depth == -1) conf.depth = 8;
    transposition_table.init(conf.memory);
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));

    timestamp const start;
    position p;
    int i = 1;
    seen_positions seen(get_zobrist_hash(p));
    short last_mate = 0;
    auto cmgr = std::make_unique<calc_manager>();

    for (;;) {
        do_abort.store(false, std::memory_order_relaxed);
        calc_result const result =
            cmgr->calc(p, TIME_LIMIT, TIME_LIMIT, i, seen, last_mate, default_new_best_move_callback);
        if (result.best_move.piece == pieces::none) break;

        bool const white_moved = p.c == color::white;
        std::ostringstream line;
        if (white_moved) line << std::setw(3) << i << ".";
        if (result.forecast > search_values::mate_bound) last_mate = result.forecast;
        line << " " << move_to_string(result.best_move, true);
        logger::out() << line.str();
        if (!white_moved) {
            logger::out();
            ++i;
            if (conf.max_moves != 0 && static_cast<uint32_t>(i) > conf.max_moves) break;
        }

        if (!validate_move(p, result.best_move)) {
            logger::err();
            logger::err() << "NOT A VALID MOVE";
            end_auto_play(cmgr);
        }
        apply_move(p, result.best_move);
        logger::err() << "Base evaluation (for white): " << p.base_eval.mg() << " " << p.base_eval.eg()
                      << " centipawns";

        seen.record_root_move(result.best_move, get_zobrist_hash(p));
        // 111 half-moves in a row without a pawn move or a capture.
        if (seen.root_position() > 110) {
            logger::err() << "DRAW";
            end_auto_play(cmgr);
        }
    }

    logger::err();
    logger::err() << "Runtime: " << (timestamp() - start).milliseconds() << " ms ";
    stats.print_total();
}

struct mode_entry {
    std::string_view word;
    void (*run)();
};

// Exact, case-sensitive command words; the first match runs. A mode joins by
// adding its word and entry function here.
constexpr mode_entry modes[] = {
    {"auto", &auto_play},
    {"perft", &run_perft},
    {"test", [] { selftest(); }},
    {"tweakgen", &generate_test_positions},
    {"tweak", &tweak_evaluation},
    {"xboard", &run_xboard},
    {"uci", &run_uci_mode},
    {"", &run_from_first_line},
};

void seed_random() {
    if (conf.random_seed == -1) {
        uint64_t const seed = get_time();
        init_random(seed);
        logger::err() << "Random seed is " << seed;
    } else {
        init_random(static_cast<unsigned long long>(static_cast<long long>(conf.random_seed)));
    }
}

}  // namespace

int run_program(int argc, char const** argv) {
    console_init();
    std::string const command = conf.init(argc, argv);
    logger::init(conf.logfile);
    logger::err() << "Valkorine";
    logger::err();

    init_magic();
    init_pst();
    eval_values::init();

    seed_random();

    // The keys come from the generator's fixed initial state, so hashes do
    // not depend on the seed.
    init_zobrist_tables();

    for (mode_entry const& mode : modes) {
        if (mode.word == command) {
            mode.run();
            logger::cleanup();
            return 0;
        }
    }
    logger::err() << "Unknown command: " << command;
    logger::cleanup();
    return 1;
}
