#ifndef VALKORINE_FRONTEND_UCI_INTERFACE_HPP
#define VALKORINE_FRONTEND_UCI_INTERFACE_HPP

// The two sides of the UCI mode meet only here: the protocol object knows no
// chess, the engine object no protocol text.

#include <string>

#include "core/time.hpp"

namespace valkorine::uci {

class info;
class engine_interface;

namespace calculate_mode {
enum type { normal = 0, infinite = 1 };
}

// Clock values of one "go" command, all zero unless the command gives them,
// and when the command was read: the move's time counts from then. The
// protocol makes this object right after reading the line, so by default it
// holds the moment it was made.
class position_time {
public:
    timestamp received() const { return received_; }
    duration white_left() const { return white_left_; }
    duration black_left() const { return black_left_; }
    duration white_increment() const { return white_inc_; }
    duration black_increment() const { return black_inc_; }
    duration movetime() const { return movetime_; }
    unsigned long long moves_to_go() const { return moves_to_go_; }

    void set_white_time(duration const& d) { white_left_ = d; }
    void set_black_time(duration const& d) { black_left_ = d; }
    void set_white_increment(duration const& d) { white_inc_ = d; }
    void set_black_increment(duration const& d) { black_inc_ = d; }
    void set_movetime(duration const& d) { movetime_ = d; }
    void set_moves_to_go(unsigned long long n) { moves_to_go_ = n; }
    void set_received(timestamp const& t) { received_ = t; }

private:
    duration white_left_;
    duration black_left_;
    duration white_inc_;
    duration black_inc_;
    duration movetime_;
    unsigned long long moves_to_go_ = 0;
    timestamp received_;
};

// What the engine calls to talk to the GUI. tell_best_move, tell_info and
// tell_ready may be called from the engine thread while the main thread reads
// commands.
class gui_interface {
public:
    virtual void set_engine_interface(engine_interface& engine) = 0;
    virtual void tell_best_move(std::string const& move) = 0;
    virtual void tell_info(info const& line) = 0;
    // "readyok": the engine is ready to search.
    virtual void tell_ready() = 0;
    virtual ~gui_interface() = default;
};

// What the protocol calls, always on the main thread.
class engine_interface {
public:
    virtual void new_game() = 0;
    // An empty text means the initial position. False when the engine refused
    // the text and kept its position: the moves that came with it are dropped.
    virtual bool set_position(std::string const& fen) = 0;
    // Long algebraic moves separated by blanks.
    virtual void make_moves(std::string const& moves) = 0;
    virtual void calculate(calculate_mode::type mode, position_time const& t) = 0;
    // "isready": builds what a search needs (the tables, at their configured
    // sizes) without keeping the caller waiting, then answers tell_ready; at
    // once while a search runs. quit() cuts a build short.
    virtual void prepare() = 0;
    virtual void stop() = 0;
    // Ends any running search: after "quit" or the end of input nothing waits
    // for a search that nobody will stop.
    virtual void quit() = 0;
    virtual std::string name() const = 0;
    virtual std::string author() const = 0;
    // Hash memory in megabytes.
    virtual unsigned long long get_hash_size() const = 0;
    virtual unsigned long long get_min_hash_size() const = 0;
    virtual void set_hash_size(unsigned long long megabytes) = 0;
    virtual unsigned int get_threads() const = 0;
    virtual unsigned int get_max_threads() const = 0;
    virtual void set_threads(unsigned int count) = 0;
    virtual bool use_book() const = 0;
    virtual void use_book(bool on) = 0;
    virtual ~engine_interface() = default;
};

}  // namespace valkorine::uci

#endif
