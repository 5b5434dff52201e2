#include "core/logger.hpp"
#include "core/notation.hpp"

// Kept in a file of its own: an edition that reports failures differently replaces it whole.
bool parse_move(position const& p, std::string const& line, move& m, std::string& error) {
    std::string diagnostic;
    move_text_status const status = read_move_text(p, line, m, diagnostic);
    if (!diagnostic.empty()) logger::err() << diagnostic;
    if (status == move_text_status::found) return true;
    error = move_text_error(status);
    return false;
}

bool parse_move_or_report(position const& p, std::string const& line, move& m,
                          std::function<void(std::string const& reason)> const& show_reason) {
    std::string error;
    if (parse_move(p, line, m, error)) return true;
    show_reason(error);
    return false;
}
