#include "tuning/tweak.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "core/config.hpp"
#include "core/detect_check.hpp"
#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/moves.hpp"
#include "core/random.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/calc.hpp"
#include "search/hash.hpp"
#include "search/seen_positions.hpp"

namespace {

// The first plies of every game are random, so that the games spread out
// before the search takes over.
constexpr int random_plies = 10;
// Game lengths run from 20 to 89: the positions come from every phase.
constexpr uint64_t shortest_game = 20;
constexpr uint64_t game_length_spread = 70;

test_position_file positions_file(test_positions_path);

[[noreturn]] void end_generation() {
    logger::cleanup();
    std::exit(1);
}

// A game without a legal move ends here; the line says who won, as the
// search says it.
void report_game_end(position const& p, check_map const& check) {
    if (check.check) {
        if (p.c == color::white) {
            logger::err() << "BLACK WINS";
        } else {
            logger::err();
            logger::err() << "WHITE WINS";
        }
    } else {
        if (p.c == color::black) logger::out();
        logger::err() << "DRAW";
    }
}

// A legal move of p picked at random; false when the game has ended.
bool random_move(position const& p, move& m) {
    check_map const check(p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves(p, end, check);
    auto const count = static_cast<std::size_t>(end - moves);
    if (count == 0) {
        report_game_end(p, check);
        return false;
    }
    m = moves[random_index(count)].m;
    return true;
}

// The search's move at once: with no time at all it stops at its first time
// check and plays its best move of that moment. Each ply gets a fresh
// manager, as the games' plies are independent searches.
calc_result searched_move(position& p, int ply, seen_positions& seen, short last_mate) {
    calc_manager manager;
    do_abort.store(false, std::memory_order_relaxed);
    return manager.calc(p, duration(), duration(), ply, seen, last_mate, default_new_best_move_callback);
}

void generate_test_positions_impl() {
    conf.max_moves =
        static_cast<uint32_t>(shortest_game + get_random_unsigned_long_long() % game_length_spread);
    transposition_table.clear_data();
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));

    position p;
    seen_positions seen(get_zobrist_hash(p));
    short last_mate = 0;
    for (int ply = 1; static_cast<uint32_t>(ply) < conf.max_moves; ++ply) {
        move m{};
        short forecast = 0;
        if (ply <= random_plies) {
            if (!random_move(p, m)) return;
        } else {
            calc_result const result = searched_move(p, ply, seen, last_mate);
            // The search has said why there is no move.
            if (result.best_move.piece == pieces::none) return;
            m = result.best_move;
            forecast = result.forecast;
        }
        if (forecast > search_values::mate_bound) last_mate = forecast;

        if (!validate_move(p, m)) {
            logger::err();
            logger::err() << "NOT A VALID MOVE";
            end_generation();
        }
        apply_move(p, m);
        seen.record_root_move(m, get_zobrist_hash(p));
    }
    positions_file.append(position_to_fen_noclock(p));
}

}  // namespace

std::size_t random_index(std::size_t n) {
    uint64_t const shared = get_random_unsigned_long_long();
    int64_t const c_library = std::rand();
    return static_cast<std::size_t>((shared + static_cast<uint64_t>(c_library)) % n);
}

bool test_position_file::append(std::string const& line) {
    std::ofstream file(path_, std::ios::app);
    if (!file) {
        if (!reported_) logger::err() << "Cannot open " << path_ << ": the test positions are not saved";
        reported_ = true;
        return false;
    }
    file << line << '\n' << std::flush;
    return true;
}

void generate_test_positions() {
    if (!transposition_table.init(conf.memory)) {
        logger::err() << "Could not allocate the transposition table of " << conf.memory << " MB";
        end_generation();
    }
    conf.depth = 6;
    for (;;) generate_test_positions_impl();
}
