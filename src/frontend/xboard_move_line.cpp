#include "core/logger.hpp"
#include "core/util.hpp"
#include "frontend/xboard.hpp"
#include "search/see.hpp"

// A line that is no command word is a move, or else a FEN position typed
// without "setboard"; when it is neither, the move reader's reason is shown.
void handle_move_line(xboard_state& state, xboard_thread& thread, std::string const& line,
                      timestamp const& cmd_recv_time) {
    move m;
    std::string error;
    if (parse_move(state.p, line, m, error)) {
        play_move_line_move(state, thread, m, cmd_recv_time);
        return;
    }
    std::string fen_error;
    if (parse_setboard(state, thread, line, fen_error)) return;
    logger::out() << error << ": " << line;
}

void handle_see(xboard_state const& state, std::string const& args, std::string const& line) {
    move m;
    std::string error;
    if (parse_move(state.p, args, m, error)) {
        logger::out() << "See score: " << see(state.p, m);
    } else {
        logger::out() << error << ": " << line;
    }
}
