#ifndef VALKORINE_CORE_PGN_HPP
#define VALKORINE_CORE_PGN_HPP

#include <fstream>
#include <string>
#include <vector>

#include "core/definitions.hpp"
#include "core/position.hpp"

// One game of a PGN file: its start position (always the initial position) and its moves.
struct game {
    position p_;
    std::vector<move> moves_;
};

// Reads the games of a PGN file one by one: tag lines are skipped, the movetext is read in SAN
// with move numbers, comments, variations, annotation glyphs and results. A broken game comes
// back with the moves before the fault (reported on standard error), or is skipped when it has
// none.
class pgn_reader {
public:
    bool open(std::string const& file);

    // The line held back for the next game first, then the file's next line; false at its end.
    bool next_line(std::string& line);

    // The next game with at least one move; false when the file holds no more.
    bool next(game& g);

private:
    std::ifstream in_;
    std::string pushback_;
};

#endif
