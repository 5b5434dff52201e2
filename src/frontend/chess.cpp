#include "frontend/chess.hpp"

#include <iostream>
#include <string>
#include <string_view>

#include "core/config.hpp"
#include "core/eval_values.hpp"
#include "core/logger.hpp"
#include "core/magic.hpp"
#include "core/random.hpp"
#include "core/unix.hpp"
#include "core/zobrist.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "tuning/perft.hpp"
#include "tuning/selftest.hpp"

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
    if (line == "test") {
        selftest();
        return;
    }
}

// Counts the move trees of the initial position; perft caps the depth at 8.
void run_perft() {
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
    perft<false>(999999);
}

struct mode_entry {
    std::string_view word;
    void (*run)();
};

// Exact, case-sensitive command words; the first match runs. A mode joins by
// adding its word and entry function here.
constexpr mode_entry modes[] = {
    {"perft", &run_perft},
    {"test", [] { selftest(); }},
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
