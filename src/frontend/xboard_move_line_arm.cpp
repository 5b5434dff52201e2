#include "core/logger.hpp"
#include "core/util.hpp"
#include "frontend/xboard.hpp"
#include "search/see.hpp"

// The older revision: a line that is no command word can only be a move, and
// the move reader writes the error reply itself. A FEN position needs
// "setboard".
void handle_move_line(xboard_state& state, xboard_thread& thread, std::string const& line,
                      timestamp const& cmd_recv_time) {
    move m;
    if (parse_move(state.p, state.p.c, line, m, true)) play_move_line_move(state, thread, m, cmd_recv_time);
}

void handle_see(xboard_state const& state, std::string const& args, std::string const&) {
    move m;
    if (parse_move(state.p, state.p.c, args, m, true)) logger::out() << "See score: " << see(state.p, m);
}
