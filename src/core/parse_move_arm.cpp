#include "core/logger.hpp"
#include "core/notation.hpp"

namespace {

// The error reply that xboard expects, then the explanation, if any.
void report(move_text_status status, std::string const& line, std::string const& diagnostic) {
    if (status == move_text_status::corrupt_state) {
        // Ends its line, unlike the old revision: a GUI would read the next reply as part of it.
        logger::out() << move_text_error(status);
        return;
    }
    logger::out() << move_text_error(status) << ": " << line;
    if (!diagnostic.empty()) logger::err() << diagnostic;
}

}  // namespace

// This revision's callers keep the side to move beside the position, so the colour passed in
// decides whose moves are read, whatever the position says.
bool parse_move(position const& p, color::type c, std::string const& line, move& m, bool print_failures) {
    position side = p;
    side.c = c;
    std::string diagnostic;
    move_text_status const status = read_move_text(side, line, m, diagnostic);
    if (status == move_text_status::found) return true;
    if (print_failures) report(status, line, diagnostic);
    return false;
}

bool parse_move_or_report(position const& p, std::string const& line, move& m,
                          std::function<void(std::string const& reason)> const&) {
    return parse_move(p, p.c, line, m, true);
}
