/*
 * Supplies this edition's engine name, its reading of move words after "position ... moves", and
 * its booking of finished searches on the clocks.
 */
#include "frontend/uci/valkorine_edition.hpp"

#include "core/logger.hpp"
#include "core/notation.hpp"

namespace valkorine::uci {

std::string engine_name() { return "Valkorine"; }

bool parse_position_move(position const& p, std::string const& word, move& m) {
    std::string error;
    if (parse_move(p, word, m, error)) return true;
    // The move reader's own error text comes first, then the refused word.
    logger::err() << error << ": " << word;
    return false;
}

void book_search_time(time_calculation& times, duration const& elapsed, duration const& used_extra_time,
                      duration const& waited) {
    // All three durations are passed on unchanged.
    times.after_move_update(elapsed, used_extra_time, waited);
}

}  // namespace valkorine::uci
