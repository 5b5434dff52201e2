#include "frontend/xboard.hpp"

#include <algorithm>
#include <iostream>
#include <limits>
#include <sstream>
#include <string_view>

#include "core/config.hpp"
#include "core/detect_check.hpp"
#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/moves.hpp"
#include "core/random.hpp"
#include "core/string.hpp"
#include "core/unix.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/eval.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "frontend/book_choice.hpp"

namespace {

// Texts that end their own lines go out as one block without the last line end.
std::string without_last_newline(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A move chosen without a search (book, prepared recapture): played at once.
void play_at_once(xboard_state& state, move const& m) {
    logger::out() << xboard_move_line(m);
    state.apply(m);
    duration const elapsed = timestamp() - state.last_go_time;
    state.time_remaining -= elapsed;
    logger::err() << "Elapsed: " << elapsed.milliseconds() << " ms";
}

// Reads a number as to_int does: white space skipped, base by prefix.
template <typename T>
bool read_number(std::istream& in, T& value) {
    in.flags(std::ios::skipws);
    return static_cast<bool>(in >> value);
}

// A signed count read as read_number does. A count beyond the 64-bit range
// is taken as the limit on its side, where the stream leaves it, so that such
// a clock clamps like any other out of range, rather than being refused.
bool read_clock_count(std::istream& in, int64_t& count) {
    count = 0;
    if (read_number(in, count)) return true;
    return count == std::numeric_limits<int64_t>::max() || count == std::numeric_limits<int64_t>::min();
}

// count times unit, at most max_clock.
duration clamped_clock(uint64_t count, duration const& unit) {
    if (count >= static_cast<uint64_t>(max_clock.ticks() / unit.ticks())) return max_clock;
    return unit * static_cast<int64_t>(count);
}

// What a command can change; a search that a command stopped goes on when
// the command left all of it alone.
struct game_snapshot {
    mode::type mode_;
    color::type self;
    color::type to_move;
    int32_t clock;
    uint64_t hash;
    std::size_t moves;

    explicit game_snapshot(xboard_state const& s)
        : mode_(s.mode_),
          self(s.self),
          to_move(s.p.c),
          clock(s.clock),
          hash(get_zobrist_hash(s.p)),
          moves(s.move_history_.size()) {}
    bool operator==(game_snapshot const&) const = default;
};

// A timed search that a command paused goes on with what is left of its
// move's time, not with a new share.
void resume(xboard_state& state, xboard_thread& thread, search_kind::type kind, move const& best) {
    bool const still_thinking =
        kind == search_kind::timed && state.mode_ == mode::normal && state.p.c == state.self;
    bool const still_pondering_or_analysing =
        kind == search_kind::unlimited &&
        (state.mode_ == mode::analyze ||
         (state.mode_ == mode::normal && conf.ponder && state.p.c != state.self));
    if (still_thinking || still_pondering_or_analysing) thread.resume(best);
}

struct session {
    xboard_state& state;
    xboard_thread& thread;
    std::string const& line;
    std::string const& args;
    timestamp const& recv;
    move stopped_best;  // the best move of the search this command stopped
    bool quit = false;
};

void error_not_legal_now(std::string const& word) {
    logger::out() << "Error (command not legal now): " << word;
}

void cmd_xboard(session&) { logger::out(); }

void cmd_quit(session& s) { s.quit = true; }

// Plays the stopped search's best move, but only where it still is a move:
// the engine's turn in normal mode, and legal in the current position (a
// pondering search's move is the opponent's, an old search's may be stale).
// A timed search stopped before it knew a move searches again for the least
// time a move gets, and plays what it finds.
void cmd_move_now(session& s) {
    move const m = s.stopped_best;
    bool const engine_to_move = s.state.mode_ == mode::normal && s.state.p.c == s.state.self;
    if (m.empty() && engine_to_move && s.thread.resume_to_move_now()) return;
    if (m.empty() || !engine_to_move || !validate_move(s.state.p, m)) {
        error_not_legal_now("?");
        return;
    }
    logger::out() << xboard_move_line(m);
    s.state.apply(m);
}

void cmd_protover(session&) {
    logger::out() << "feature analyze=1\n"
                     "feature myname=\"Valkorine\"\n"
                     "feature setboard=1\n"
                     "feature sigint=0\n"
                     "feature variants=\"normal\"\n"
                     "feature memory=1\n"
                     "feature smp=1\n"
                     "feature done=1";
}

void cmd_nothing(session&) {}

void cmd_new(session& s) {
    bool const analyzing = s.state.mode_ == mode::analyze;
    s.state.reset();
    // The GUI has had its chance to send "memory": the tables are built while it sets up the game.
    s.thread.tables.build();
    if (analyzing) {
        s.state.mode_ = mode::analyze;
        s.thread.start(true);
    }
}

void cmd_force(session& s) { s.state.mode_ = mode::force; }
void cmd_post(session& s) { s.state.post = true; }
void cmd_nopost(session& s) { s.state.post = false; }

// Hands the move to the other side. The en-passant square belonged to the
// side that was to move, and a side not to move must not stand in check, or
// the move generator would offer the capture of its king.
void set_side_to_move(session& s, color::type c, std::string const& word) {
    position p = s.state.p;
    if (p.c != c) p.can_en_passant = 0;
    p.c = c;
    if (detect_check(p, opponent(c))) {
        error_not_legal_now(word);
        return;
    }
    s.state.p = p;
    s.state.self = opponent(c);
}

void cmd_white(session& s) { set_side_to_move(s, color::white, "white"); }
void cmd_black(session& s) { set_side_to_move(s, color::black, "black"); }

void take_back(session& s, unsigned int count, std::string const& word) {
    if (!s.state.undo(count)) {
        error_not_legal_now(word);
        return;
    }
    if (s.state.mode_ == mode::analyze) s.thread.start(true);
}

void cmd_undo(session& s) { take_back(s, 1, "undo"); }
void cmd_remove(session& s) { take_back(s, 2, "remove"); }

void cmd_time(session& s) {
    duration remaining;
    if (!parse_time(s.args, remaining)) {
        logger::out() << "Error (bad command): Not a valid time command";
        return;
    }
    s.state.time_remaining = remaining;
}

void cmd_level(session& s) {
    level_settings level;
    if (!parse_level(s.args, level)) {
        logger::out() << "Error (bad command): Not a valid level command";
        return;
    }
    s.state.update_comm_overhead(level.base);
    s.state.fixed_move_time.clear();
    s.state.time_control = static_cast<uint64_t>(static_cast<int64_t>(level.moves));
    s.state.time_remaining = level.base;
    s.state.time_increment = duration::seconds(level.increment_seconds);
}

void cmd_go(session& s) {
    s.state.mode_ = mode::normal;
    s.state.self = s.state.p.c;
    go(s.thread, s.state, s.recv);
}

void cmd_analyze(session& s) {
    s.state.mode_ = mode::analyze;
    s.thread.start(true);
}

void cmd_exit(session& s) {
    s.state.mode_ = mode::normal;
    s.state.moves_between_updates = 0;
}

void cmd_moves(session& s) {
    check_map const check(s.state.p);
    move_info moves[max_moves] = {};
    move_info* end = moves;
    calculate_moves(s.state.p, end, check);
    std::string text = "Possible moves:";
    for (move_info const* m = moves; m != end; ++m) text += "\n " + move_to_string(m->m, true);
    logger::out() << text;
}

void cmd_fen(session& s) { logger::out() << position_to_fen_noclock(s.state.p); }

void cmd_setboard(session& s) {
    std::string error;
    if (!parse_setboard(s.state, s.thread, s.args, error)) {
        logger::out() << "Error (bad command): Not a valid FEN position: " << error;
    }
}

// The evaluation needs only the pawn cache: it uses what is written of it,
// and a build goes on beside it.
void cmd_score(session& s) {
    s.thread.tables.build();
    bool const in_use = s.thread.tables.begin_search(1);
    if (pawn_hash_table.used_size() != 0) logger::out() << without_last_newline(explain_eval(s.state.p));
    if (in_use) s.thread.tables.end_search();
}
void cmd_hash(session& s) { logger::out() << get_zobrist_hash(s.state.p); }
void cmd_see(session& s) { handle_see(s.state, s.args, s.line); }

// "memory" and "cores" share the text of "st".
void bad_number() { logger::out() << "Error (bad command): Not a valid st command"; }

void cmd_st(session& s) {
    long long seconds;
    if (!to_int(s.args, seconds, 1LL, 2147483647LL)) return bad_number();
    s.state.fixed_move_time = duration::seconds(seconds);
}

void cmd_memory(session& s) {
    unsigned int mb;
    if (!to_int(s.args, mb, 4U, 4294967295U)) return bad_number();
    conf.memory = mb;
    s.thread.tables.build();
}

void cmd_cores(session& s) {
    unsigned int cores;
    if (!to_int(s.args, cores, 1U, std::max(get_cpu_count(), 1U))) return bad_number();
    conf.thread_count = cores;
}

struct command {
    std::string_view word;
    void (*run)(session&);
};

// In the order in which they are tested; "hard", "easy" and "." are handled
// before, as they leave a running search alone.
constexpr command commands[] = {
    {"xboard", cmd_xboard},     {"quit", cmd_quit},         {"?", cmd_move_now},
    {"protover", cmd_protover}, {"result", cmd_nothing},    {"new", cmd_new},
    {"force", cmd_force},       {"random", cmd_nothing},    {"post", cmd_post},
    {"nopost", cmd_nopost},     {"accepted", cmd_nothing},  {"rejected", cmd_nothing},
    {"computer", cmd_nothing},  {"white", cmd_white},       {"black", cmd_black},
    {"undo", cmd_undo},         {"remove", cmd_remove},     {"otim", cmd_nothing},
    {"time", cmd_time},         {"level", cmd_level},       {"go", cmd_go},
    {"analyze", cmd_analyze},   {"exit", cmd_exit},         {"~moves", cmd_moves},
    {"~fen", cmd_fen},          {"setboard", cmd_setboard}, {"~score", cmd_score},
    {"~hash", cmd_hash},        {"~see", cmd_see},          {"st", cmd_st},
    {"memory", cmd_memory},     {"cores", cmd_cores},
};

// Handles one line; false when the mode ends.
bool handle_line(xboard_state& state, xboard_thread& thread, std::string const& line, timestamp const& recv) {
    std::string args;
    std::string const word = split(line, args);
    logger::log_input(line);

    if (word == "hard" || word == "easy") {
        scoped_lock lock(thread.mtx);
        conf.ponder = word == "hard";
        return true;
    }
    if (word == ".") {
        scoped_lock lock(thread.mtx);
        logger::out() << "Error (unknown command): .";
        return true;
    }

    session s{state, thread, line, args, recv, thread.stop()};
    search_kind::type const stopped = thread.stopped_kind();
    game_snapshot const before(state);
    scoped_lock lock(thread.mtx);
    command const* found = std::find_if(std::begin(commands), std::end(commands),
                                        [&](command const& c) { return c.word == word; });
    if (found != std::end(commands)) {
        found->run(s);
    } else {
        handle_move_line(state, thread, line, recv);
    }
    if (s.quit) return false;
    // A command that left the game as it was (a draw offer, "post", "time"
    // while the engine thinks) must not leave the engine without its search.
    if (!thread.spawned() && word != "result" && game_snapshot(state) == before)
        resume(state, thread, stopped, s.stopped_best);
    return true;
}

}  // namespace

bool parse_time(std::string const& args, duration& remaining) {
    std::istringstream in(args);
    int64_t centiseconds;
    if (!read_clock_count(in, centiseconds)) return false;
    // A clock below zero (the engine's flag has fallen) leaves no time, so the
    // move gets the floor of its share rather than an endless one.
    uint64_t const left = centiseconds < 0 ? 0 : static_cast<uint64_t>(centiseconds);
    remaining = clamped_clock(left, duration::milliseconds(10));
    return true;
}

bool parse_level(std::string const& args, level_settings& level) {
    std::istringstream in(args);
    int32_t moves;
    std::string base_word;
    int32_t increment;
    if (!read_number(in, moves) || !(in >> base_word) || !read_number(in, increment)) return false;

    std::istringstream base(base_word);
    uint64_t minutes;
    uint64_t seconds = 0;
    if (!(base >> minutes)) return false;
    char separator;
    if (base >> separator && (separator != ':' || !(base >> seconds))) return false;

    duration const from_minutes = clamped_clock(minutes, duration::minutes(1));
    duration const from_seconds = clamped_clock(seconds, duration::seconds(1));
    level.moves = moves;
    level.base = std::min(from_minutes + from_seconds, max_clock);
    level.increment_seconds = increment;
    return true;
}

std::size_t choose_book_entry(std::vector<book_entry> const& entries, uint64_t r) {
    return static_cast<std::size_t>(r % count_book_candidates(entries));
}

void go(xboard_thread& thread, xboard_state& state, timestamp const& cmd_recv_time) {
    ++state.moves_between_updates;
    state.last_go_time = cmd_recv_time;
    state.last_go_color = state.p.c;

    if (conf.use_book && state.book_.is_open() && state.clock <= 29 && state.started_from_root) {
        std::vector<book_entry> const entries = state.book_.get_entries(state.p, state.move_history_, true);
        if (!entries.empty()) {
            logger::err() << "Entries from book: \n"
                          << without_last_newline(entries_to_string(state.p, entries));
            move const m = entries[choose_book_entry(entries, get_random_unsigned_long_long())].m;
            if (validate_move(state.p, m)) {
                play_at_once(state, m);
                return;
            }
        } else if (state.book_.is_open()) {  // else the lookup failed and closed the book
            logger::err() << "Current position not in book";
        }
    }
    if (state.clock <= 21 && state.started_from_root) state.book_.mark_for_processing(state.move_history_);

    move const prepared = state.pv_move_picker_.can_use_move_from_pv(state.p);
    if (!prepared.empty() && validate_move(state.p, prepared)) {
        play_at_once(state, prepared);
        return;
    }
    thread.start(false);
}

bool parse_setboard(xboard_state& state, xboard_thread& thread, std::string const& args, std::string& error) {
    position p;
    if (!parse_fen_noclock(args, p, &error)) return false;
    bool const analyzing = state.mode_ == mode::analyze;
    state.reset();
    state.p = p;
    state.seen.reset_root(get_zobrist_hash(p));
    state.started_from_root = false;
    if (analyzing) {
        state.mode_ = mode::analyze;
        thread.start(true);
    } else {
        state.mode_ = mode::normal;
    }
    return true;
}

void play_move_line_move(xboard_state& state, xboard_thread& thread, move const& m,
                         timestamp const& cmd_recv_time) {
    state.apply(m);
    if (state.mode_ == mode::normal) {
        if (state.self == state.p.c) go(thread, state, cmd_recv_time);
    } else if (state.mode_ == mode::analyze) {
        thread.start(true);
    }
}

void xboard(std::string line) {
    xboard_state state;
    xboard_thread thread(state);
    if (conf.depth == -1) conf.depth = 40;

    bool have_line = !line.empty();
    for (;;) {
        if (!have_line) std::getline(std::cin, line);
        have_line = false;
        timestamp const recv;
        if (std::cin.fail()) {
            logger::err() << "EOF";
            return;
        }
        if (line.empty()) continue;
        if (!handle_line(state, thread, line, recv)) return;
    }
}
