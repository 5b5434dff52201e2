#ifndef VALKORINE_FRONTEND_UCI_VALKORINE_IMPL_HPP
#define VALKORINE_FRONTEND_UCI_VALKORINE_IMPL_HPP

// The engine side of the UCI mode: the game position and its repetition
// history, the search manager, the opening book, the clocks, and one engine
// thread that runs the searches.
//
// Every operation is called on the main thread. The engine thread runs one
// search per "go" and reports through the gui_interface. Operations that
// change the engine's state (position, new game, options, "go") first stop a
// running search and wait for its "bestmove", so the search never sees its
// position, its table or its settings change under it.
//
// The transposition table and the pawn cache are built in the background
// (search/table_builder.hpp) from "setoption name Hash", "isready" or "go" on,
// so that no command waits for a build. Building writes the tables through,
// so that their pages are faulted in before a search runs on the clock.
// "readyok" comes once they are whole, or at once when a "go" comes first or a
// search runs. A search never waits for the build: it begins as soon as the
// tables are allocated, on the part written so far, and the build goes on
// beside it; a move's time counts from the read of its "go". A build ends only
// with "quit" or the end of input, or when a new Hash size replaces it.

#include <memory>
#include <string>
#include <vector>

#include "frontend/uci/interface.hpp"

namespace valkorine::uci {

class valkorine_uci : public engine_interface {
public:
    // Registers itself with gui and starts the engine thread.
    explicit valkorine_uci(std::shared_ptr<gui_interface> const& gui);
    // Waits for a running search to end (a search without a time limit must
    // have been stopped) and ends the engine thread.
    ~valkorine_uci() override;
    valkorine_uci(valkorine_uci const&) = delete;
    valkorine_uci& operator=(valkorine_uci const&) = delete;

    void new_game() override;
    bool set_position(std::string const& fen) override;
    void make_moves(std::string const& moves) override;
    void calculate(calculate_mode::type mode, position_time const& t) override;
    void prepare() override;
    void stop() override;
    void quit() override;
    std::string name() const override;
    std::string author() const override;
    unsigned long long get_hash_size() const override;
    unsigned long long get_min_hash_size() const override;
    void set_hash_size(unsigned long long megabytes) override;
    unsigned int get_threads() const override;
    unsigned int get_max_threads() const override;
    void set_threads(unsigned int count) override;
    bool use_book() const override;
    void use_book(bool on) override;

    // Plays the moves in order; the first one that does not parse is
    // reported and it and the rest are dropped.
    virtual void make_moves(std::vector<std::string> const& moves);

private:
    class impl;
    std::shared_ptr<impl> impl_;
};

}  // namespace valkorine::uci

#endif
