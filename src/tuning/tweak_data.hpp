#ifndef VALKORINE_TUNING_TWEAK_DATA_HPP
#define VALKORINE_TUNING_TWEAK_DATA_HPP

// The tuner's samples and how an evaluation is judged against them. An edition with older tuner
// data replaces tweak_data.cpp whole (loading, penalty and first population); its samples may
// have no forecast, and then the field stays 0 and the forecast stream is not read.

#include <istream>
#include <string>
#include <vector>

#include "core/position.hpp"

namespace tuner {

// One test position with its reference evaluations, in centipawns from the side to move's view.
struct reference_data {
    position p;
    short min_eval = 31000;
    short max_eval = -31000;
    double avg_eval = 0;  // kept for inspection; the fitness does not read it
    short forecast = 0;  // unused by an edition without forecasts
    std::string fen;
};

// Line n of each stream describes sample n: a FEN without clocks; reference evaluations in pawns
// (read up to the first token that is not a number); a forecast in centipawns. Samples without a
// reference value, recognised endgames and positions of at most seven pieces are dropped. Writes
// the "Loaded ..." summary to standard output. A position line that cannot be read aborts.
std::vector<reference_data> load_data(std::istream& positions, std::istream& data, std::istream& forecasts);

// The same from test/testpositions.txt, test/data.txt and test/forecast.txt in the working
// directory; a file that cannot be opened reads as empty.
std::vector<reference_data> load_data();

// How far the evaluation e misses the sample's reference values.
int penalty(reference_data const& sample, short e);

}  // namespace tuner

#endif
