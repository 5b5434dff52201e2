#include "tuning/tweak_data.hpp"

#include <fstream>
#include <sstream>

#include "tuning/tweak.hpp"
#include "tuning/tweak_samples.hpp"
#include "tuning/tweak_tuner.hpp"

namespace tuner {

namespace {

// The forecast at the start of the line. A sample without one gets its smallest reference value,
// which lies inside its range, so it is judged by the reference values alone.
short read_forecast(std::string const& line, reference_data const& sample) {
    std::istringstream in(line);
    short forecast = 0;
    return in >> forecast ? forecast : sample.min_eval;
}

}  // namespace

std::vector<reference_data> load_data(std::istream& positions, std::istream& data, std::istream& forecasts) {
    // A shorter forecast file reads as empty lines from its end on.
    return load_samples(positions, data, [&forecasts](reference_data& sample) {
        std::string line;
        std::getline(forecasts, line);
        sample.forecast = read_forecast(line, sample);
    });
}

std::vector<reference_data> load_data() {
    std::ifstream positions(test_positions_path);
    std::ifstream data("test/data.txt");
    std::ifstream forecasts("test/forecast.txt");
    return load_data(positions, data, forecasts);
}

int penalty(reference_data const& sample, short e) {
    int const mn = sample.min_eval;
    int const mx = sample.max_eval;
    int const fc = sample.forecast;
    int d = reference_distance(sample, e);

    // An evaluation on the far side of the range from the forecast costs double, one beyond the range
    // on the forecast's side half.
    if (fc > mx) {
        if (e < mn) d *= 2;
        if (e > mx) d /= 2;
    } else if (fc < mn) {
        if (e > mx) d *= 2;
        if (e < mn) d /= 2;
    }
    return with_sign_rule(sample, e, d);
}

void first_population(population& pop, seen_set& seen, std::vector<reference_data> const& data) {
    add_random(pop, seen, data, 50);
}

}  // namespace tuner
