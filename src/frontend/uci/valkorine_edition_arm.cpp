#include "frontend/uci/valkorine_edition.hpp"

#include "core/logger.hpp"
#include "core/notation.hpp"

namespace valkorine::uci {

std::string engine_name() { return "Valkorine QX"; }

// The move reader stays silent here: the engine names the word itself.
bool parse_position_move(position const& p, std::string const& word, move& m) {
    if (parse_move(p, p.c, word, m, false)) return true;
    logger::err() << "invalid syntax with moves: " << word;
    return false;
}

// Only the time since the "go" was read is booked; the extra time and the wait
// before the search are not, as there is no overhead to learn.
void book_search_time(time_calculation& times, duration const& elapsed, duration const&, duration const&) {
    times.after_move_update(elapsed, duration(), duration());
}

}  // namespace valkorine::uci
