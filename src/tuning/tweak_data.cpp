#include "tuning/tweak_data.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/platform.hpp"
#include "eval/endgame.hpp"
#include "tuning/tweak.hpp"
#include "tuning/tweak_tuner.hpp"

namespace tuner {

namespace {

// Pawns to centipawns, truncated toward zero. Values beyond the 16-bit range stop at its bounds
// rather than wrap into the opposite sign.
short to_centipawns(double pawns) {
    double const centipawns = std::clamp(pawns * 100.0, -32768.0, 32767.0);
    return static_cast<short>(centipawns);
}

// Reads the reference values of one data line into the sample; returns how many it found.
int read_references(std::string const& line, reference_data& sample) {
    std::istringstream in(line);
    int count = 0;
    long sum = 0;
    for (double pawns; in >> pawns;) {
        short const v = to_centipawns(pawns);
        ++count;
        sum += v;
        sample.min_eval = std::min(sample.min_eval, v);
        sample.max_eval = std::max(sample.max_eval, v);
    }
    if (count > 0) sample.avg_eval = static_cast<double>(sum / count);
    return count;
}

// The forecast at the start of the line. A sample without one gets its smallest reference value,
// which lies inside its range, so it is judged by the reference values alone.
short read_forecast(std::string const& line, reference_data const& sample) {
    std::istringstream in(line);
    short forecast = 0;
    return in >> forecast ? forecast : sample.min_eval;
}

bool is_marginal(reference_data const& sample) { return sample.min_eval > 300 || sample.max_eval < -300; }

}  // namespace

std::vector<reference_data> load_data(std::istream& positions, std::istream& data, std::istream& forecasts) {
    std::vector<reference_data> samples;
    int known_endgames = 0;
    int unknown_endgames = 0;
    int marginal = 0;

    for (std::string fen; std::getline(positions, fen);) {
        // A shorter data or forecast file reads as empty lines from its end on.
        std::string references;
        std::string forecast;
        std::getline(data, references);
        std::getline(forecasts, forecast);

        reference_data sample;
        if (read_references(references, sample) == 0) continue;
        sample.forecast = read_forecast(forecast, sample);

        if (!parse_fen_noclock(fen, sample.p, nullptr)) std::abort();
        short endgame_value = 0;
        if (evaluate_endgame(sample.p, endgame_value)) {
            ++known_endgames;
            continue;
        }
        if (popcount(sample.p.occupancy()) <= 7) {
            ++unknown_endgames;
            continue;
        }
        if (is_marginal(sample)) ++marginal;
        sample.fen = fen;
        samples.push_back(sample);
    }

    logger::out() << "Loaded " << samples.size() << " test positions of which " << marginal
                  << " are marginal. Removed " << known_endgames << " known and " << unknown_endgames
                  << " unknown endgames.";
    return samples;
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

    // A clearly won (lost) sample only asks the evaluation to reach 300 (-300).
    int d;
    if (mn > 300) {
        d = e < 300 ? 300 - e : 0;
    } else if (mx < -300) {
        d = e > -300 ? e + 300 : 0;
    } else {
        d = e < mn ? mn - e : (e > mx ? e - mx : 0);
    }

    // An evaluation on the far side of the range from the forecast costs double, one beyond the range
    // on the forecast's side half.
    if (fc > mx) {
        if (e < mn) d *= 2;
        if (e > mx) d /= 2;
    } else if (fc < mn) {
        if (e > mx) d *= 2;
        if (e < mn) d /= 2;
    }

    if ((e < 0 && mn > 0) || (e > 0 && mx < 0)) d *= 2;
    return d;
}

void first_population(population& pop, seen_set& seen, std::vector<reference_data> const& data) {
    add_random(pop, seen, data, 50);
}

}  // namespace tuner
