/*
 * Implements the text side of UCI: a loop reads lines from a stream, accepts only "uci" until
 * connected, then dispatches each command to the engine through callbacks_. set_engine_interface
 * must have filled callbacks_ before the loop runs. Replies go out through logger::out and
 * complaints through logger::err. connected_ turns true in init and false again in quit_engine,
 * which runs on "quit" and at the end of input.
 */
#include "frontend/uci/minimalistic_uci_protocol.hpp"

#include <cassert>
#include <iostream>
#include <sstream>

#include "core/logger.hpp"
#include "core/string.hpp"
#include "frontend/uci/go_parameters.hpp"
#include "frontend/uci/info.hpp"

namespace valkorine::uci {

namespace {

// Upper bound of the Hash option in megabytes. send_options advertises it as the maximum and
// handle_option enforces it.
constexpr long long max_hash_megabytes = 1024 * 1024;

}  // namespace

// Every handler dereferences callbacks_ without a check, and only init asserts it, so this call
// must come before the first command.
void minimalistic_uci_protocol::set_engine_interface(engine_interface& engine) { callbacks_ = &engine; }

void minimalistic_uci_protocol::tell_best_move(std::string const& move) {
    logger::out() << "bestmove " << move;
}

void minimalistic_uci_protocol::tell_info(info const& line) {
    // One line object is held for all pairs, so they land on the same output line. Each pair is
    // written as key, blank, value, blank, which leaves a trailing blank.
    logger::line out = logger::out();
    out << "info ";
    for (info::pair const& value : line.values()) out << value.first << ' ' << value.second << ' ';
}

void minimalistic_uci_protocol::tell_ready() { logger::out() << "readyok"; }

void minimalistic_uci_protocol::thread_entry_point(bool already_got_init) {
    thread_entry_point(already_got_init, std::cin);
}

void minimalistic_uci_protocol::thread_entry_point(bool already_got_init, std::istream& in) {
    // The caller already consumed "uci", so it is answered here and the loop starts connected.
    if (already_got_init) init();
    std::string line;
    while (std::getline(in, line)) {
        logger::log_input(line);
        // parse_command returns true only for "quit", which has already told the engine to quit,
        // so the call after the loop is skipped.
        if (!connected_) {
            parse_init(line);
        } else if (parse_command(line)) {
            return;
        }
    }
    // Nobody is left to send "stop": a search without a time limit would
    // otherwise keep the engine's destruction waiting for ever.
    quit_engine();
}

void minimalistic_uci_protocol::init() {
    assert(callbacks_ != nullptr);
    identify(callbacks_->name(), callbacks_->author());
    send_options();
    logger::out() << "uciok";
    connected_ = true;
}

void minimalistic_uci_protocol::identify(std::string const& name, std::string const& author) {
    logger::out() << "id name " << name;
    logger::out() << "id author " << author;
}

void minimalistic_uci_protocol::send_options() {
    logger::out() << "option name Hash type spin default " << callbacks_->get_hash_size() << " min "
                  << callbacks_->get_min_hash_size() << " max " << max_hash_megabytes;
    logger::out() << "option name Threads type spin default " << callbacks_->get_threads() << " min 1 max "
                  << callbacks_->get_max_threads();
    logger::out() << "option name OwnBook type check default " << (callbacks_->use_book() ? "true" : "false");
}

void minimalistic_uci_protocol::parse_init(std::string const& line) {
    // A second "uci" after connecting never reaches here; parse_command reports it as unknown.
    if (line == "uci") {
        init();
    } else {
        logger::err() << "unknown command when not connected: " << line;
    }
}

bool minimalistic_uci_protocol::parse_command(std::string const& line) {
    std::string rest;
    // The word before the first blank picks the handler, and rest, the text after it, is what the
    // handler parses.
    std::string const command = split(line, rest, ' ');
    if (command == "isready") {
        // The engine answers once its tables are built; the loop reads on meanwhile, so that a
        // "quit" still ends a long build.
        callbacks_->prepare();
    } else if (command == "quit") {
        quit_engine();
        return true;
    } else if (command == "stop") {
        callbacks_->stop();
    } else if (command == "ucinewgame") {
        callbacks_->new_game();
    } else if (command == "position") {
        handle_position(rest);
    } else if (command == "go") {
        handle_go(rest);
    } else if (command == "setoption") {
        handle_option(rest);
    } else {
        logger::err() << "unknown command when connected: " << line;
    }
    return false;
}

void minimalistic_uci_protocol::quit_engine() {
    // callbacks_ can still be null if the input ends before any engine registered. Afterwards
    // connected() reports false.
    if (callbacks_ != nullptr) callbacks_->quit();
    connected_ = false;
}

void minimalistic_uci_protocol::handle_position(std::string const& params) {
    // The first "moves " anywhere in params marks both the end of the FEN and the start of the
    // move list.
    std::string::size_type const moves_at = params.find("moves ");
    bool const has_moves = moves_at != std::string::npos;
    if (params.compare(0, 3, "fen") == 0) {
        // The FEN starts after "fen" and one blank and ends where "moves " starts.
        constexpr std::string::size_type fen_at = 4;
        std::string::size_type const fen_end = has_moves ? moves_at : params.size();
        // For "fen 8/8/8 w - - 0 1 moves e2e4", fen_end is the index of "moves ", so the FEN keeps
        // its trailing blank. A bare "fen" (size 3, not above 4) gives an empty text.
        std::string const fen = fen_end > fen_at ? params.substr(fen_at, fen_end - fen_at) : std::string();
        if (fen.find_first_not_of(" \t\r\n\v\f") == std::string::npos) {
            // An empty text would read as the initial position to the engine;
            // moves after it would then be played on a position nobody sent.
            logger::err() << "failed to set position";
            return;
        }
        // The moves belong to the refused position, not to the one the engine kept.
        if (!callbacks_->set_position(fen)) return;
    } else if (params.compare(0, 8, "startpos") == 0) {
        // An empty text asks for the initial position. The result is not checked, so the moves
        // below are played either way.
        callbacks_->set_position(std::string());
    } else {
        logger::err() << "unknown parameter with position command: " << params;
    }
    // moves_at + 6 skips "moves " itself. After an unknown parameter the moves still go to
    // whatever position the engine already holds.
    if (has_moves) callbacks_->make_moves(params.substr(moves_at + 6));
}

void minimalistic_uci_protocol::handle_go(std::string const& params) {
    // Made right after the line was read, so by default its received time marks when this move's
    // time starts to count.
    position_time t;
    calculate_mode::type const mode = parse_go(params, t);
    callbacks_->calculate(mode, t);
}

void minimalistic_uci_protocol::handle_option(std::string const& args) {
    std::istringstream words(args);
    std::string name_word, name, value_word, value;
    // Exactly four blank-separated words are read, so a name or value containing blanks is cut at
    // its first blank.
    words >> name_word >> name >> value_word >> value;
    // A malformed line is only reported; the name and value read so far are still applied below.
    if (!words || name_word != "name" || value_word != "value")
        logger::err() << "malformed setoption: " << args;

    bool ok = true;
    if (name == "Hash") {
        long long megabytes = 0;
        // The engine's minimum and max_hash_megabytes are passed as bounds. When ok is false, the
        // hash size stays as it was.
        ok = to_int<long long>(value, megabytes, static_cast<long long>(callbacks_->get_min_hash_size()),
                               max_hash_megabytes);
        if (ok) callbacks_->set_hash_size(static_cast<unsigned long long>(megabytes));
    } else if (name == "Threads") {
        long long count = 0;
        ok = to_int<long long>(value, count, 1, static_cast<long long>(callbacks_->get_max_threads()));
        if (ok) callbacks_->set_threads(static_cast<unsigned int>(count));
    } else if (name == "OwnBook") {
        bool on = false;
        ok = to_bool(value, on);
        if (ok) callbacks_->use_book(on);
    } else {
        logger::err() << "Unknown option: " << args;
    }
    // Only a failed conversion makes ok false; an unknown name was reported above with ok still
    // true.
    if (!ok) logger::err() << "malformed setoption: " << args;
}

}  // namespace valkorine::uci
