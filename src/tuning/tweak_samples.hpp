#ifndef VALKORINE_TUNING_TWEAK_SAMPLES_HPP
#define VALKORINE_TUNING_TWEAK_SAMPLES_HPP

// The parts of the tuner data that every edition shares: reading the samples and the distance of an
// evaluation from a sample's reference values. The editions' tweak_data files build on them.

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "tuning/tweak_data.hpp"

namespace tuner {

// Reads line n of positions and data as sample n, drops the samples that load_data drops and
// writes the "Loaded ..." summary. read_extra, when set, is called once per line turn, after the
// reference values and before the position is read, so that a further file stays in step.
std::vector<reference_data> load_samples(std::istream& positions, std::istream& data,
                                         std::function<void(reference_data&)> const& read_extra);

// How far e lies outside the sample's reference range; a clearly won (lost) sample only asks for
// 300 (-300).
int reference_distance(reference_data const& sample, short e);

// An evaluation whose sign contradicts every reference value costs double.
int with_sign_rule(reference_data const& sample, short e, int d);

}  // namespace tuner

#endif
