#ifndef VALKORINE_FRONTEND_UCI_VALKORINE_EDITION_HPP
#define VALKORINE_FRONTEND_UCI_VALKORINE_EDITION_HPP

// The few pieces of the UCI engine in which the editions differ; each
// edition has its own valkorine_edition source file.

#include <string>

#include "core/definitions.hpp"
#include "core/position.hpp"
#include "core/time.hpp"
#include "frontend/uci/time_calculation.hpp"

namespace valkorine::uci {

// The name in "id name".
std::string engine_name();

// Reads one word after "position ... moves" as a move of p. A word that is no
// legal move is reported on standard error and false returned.
bool parse_position_move(position const& p, std::string const& word, move& m);

// Books a finished search on the clocks: its wall-clock time since its "go"
// was read, the extra time the search granted itself, and how long of that
// passed before the search started.
void book_search_time(time_calculation& times, duration const& elapsed, duration const& used_extra_time,
                      duration const& waited);

}  // namespace valkorine::uci

#endif
