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

void book_search_time(time_calculation& times, duration const& elapsed, duration const& used_extra_time) {
    times.after_move_update(elapsed, used_extra_time);
}

}  // namespace valkorine::uci
