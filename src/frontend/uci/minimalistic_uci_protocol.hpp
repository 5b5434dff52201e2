#ifndef VALKORINE_FRONTEND_UCI_MINIMALISTIC_UCI_PROTOCOL_HPP
#define VALKORINE_FRONTEND_UCI_MINIMALISTIC_UCI_PROTOCOL_HPP

#include <iosfwd>
#include <string>

#include "frontend/uci/interface.hpp"

namespace valkorine::uci {

// The text side of the UCI mode: reads the GUI's commands, calls the engine,
// writes the engine's answers. Only the main thread reads and dispatches;
// tell_best_move, tell_info and tell_ready may come from the engine thread.
class minimalistic_uci_protocol : public gui_interface {
public:
    void set_engine_interface(engine_interface& engine) override;
    void tell_best_move(std::string const& move) override;
    void tell_info(info const& line) override;
    void tell_ready() override;

    // The read loop: until "quit" or the end of input. At the end of input
    // the engine is told to quit as on "quit", so no search outlives the loop.
    void thread_entry_point(bool already_got_init, std::istream& in);
    void thread_entry_point(bool already_got_init);

    // Answers "uci": identification, options, "uciok".
    void init();
    void identify(std::string const& name, std::string const& author);
    void send_options();

    // One line before "uci" has been received.
    void parse_init(std::string const& line);
    // One line while connected; true for "quit".
    bool parse_command(std::string const& line);

    void handle_position(std::string const& params);
    void handle_go(std::string const& params);
    void handle_option(std::string const& args);

    bool connected() const { return connected_; }

private:
    void quit_engine();

    engine_interface* callbacks_ = nullptr;
    bool connected_ = false;
};

}  // namespace valkorine::uci

#endif
