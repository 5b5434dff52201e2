/*
 * Reads paired lines of a position file and a reference-data file into samples. It drops lines
 * with no reference value, recognised endgames and positions of seven or fewer pieces. It also
 * supplies the two distance rules that the editions' penalty functions combine. Each data line's
 * numbers become a min, a max and a truncated average in centipawns.
 */
#include "tuning/tweak_samples.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/platform.hpp"
#include "eval/endgame.hpp"

namespace tuner {

namespace {

// Pawns to centipawns, truncated toward zero. Values beyond the 16-bit range stop at its bounds
// rather than wrap into the opposite sign.
short to_centipawns(double pawns) {
    // The cast truncates toward zero: 1.234 pawns gives 123 and -0.057 gives -5, while 400 pawns
    // gives 40000, which is clamped to 32767.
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
    // sum / count is integer division, so the average is truncated before the conversion: 50 and
    // 25 give 37, not 37.5.
    if (count > 0) sample.avg_eval = static_cast<double>(sum / count);
    return count;
}

bool is_marginal(reference_data const& sample) { return sample.min_eval > 300 || sample.max_eval < -300; }

}  // namespace

std::vector<reference_data> load_samples(std::istream& positions, std::istream& data,
                                         std::function<void(reference_data&)> const& read_extra) {
    std::vector<reference_data> samples;
    int known_endgames = 0;
    int unknown_endgames = 0;
    int marginal = 0;

    for (std::string fen; std::getline(positions, fen);) {
        // A shorter data file reads as empty lines from its end on.
        std::string references;
        std::getline(data, references);

        reference_data sample;
        int const found = read_references(references, sample);
        // This runs before the skip on an empty reference line, so a line without reference values
        // still consumes its line of the further file.
        if (read_extra) read_extra(sample);
        if (found == 0) continue;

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

int reference_distance(reference_data const& sample, short e) {
    int const mn = sample.min_eval;
    int const mx = sample.max_eval;
    // Example: with references 350..500, e = 250 gives 50, and e = 320 gives 0 even though it lies
    // below the smallest reference.
    if (mn > 300) return e < 300 ? 300 - e : 0;
    if (mx < -300) return e > -300 ? e + 300 : 0;
    // Example: with references -20..40, e = 60 gives 20 and e = -50 gives 30.
    return e < mn ? mn - e : (e > mx ? e - mx : 0);
}

int with_sign_rule(reference_data const& sample, short e, int d) {
    // e = 0 is never doubled, while with min_eval 10, e = -5 is doubled.
    bool const wrong_sign = (e < 0 && sample.min_eval > 0) || (e > 0 && sample.max_eval < 0);
    return wrong_sign ? d * 2 : d;
}

}  // namespace tuner
