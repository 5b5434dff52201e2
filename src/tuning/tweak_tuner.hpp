#ifndef VALKORINE_TUNING_TWEAK_TUNER_HPP
#define VALKORINE_TUNING_TWEAK_TUNER_HPP

// Genetic tuning of the evaluation values against reference evaluations of test positions. A
// population of candidate value sets, one value per gene, is bred by mutation, random immigration
// and crossover; the fittest are kept, and every set that beats the best so far is reported.
//
// Besides the shared random source the tuner draws from the C library's rand(), reseeded from the
// clock in whole seconds at every generation.

#include <memory>
#include <set>
#include <vector>

#include "tuning/tweak_data.hpp"

namespace tuner {

class individual {
public:
    std::vector<short> values_;  // one per gene, in gene order
    double fitness_ = 0;         // mean penalty over the samples; lower is better
    short max_diff_ = 0;         // the largest penalty of one sample
    int max_diff_pos_ = 0;       // the first sample with that penalty

    // Lexicographic on the values: the order of the duplicate filter.
    bool operator<(individual const& o) const { return values_ < o.values_; }

    // Values drawn uniformly from the genes' ranges.
    void randomize();
    // Writes the values into the evaluation and updates the derived values; when the set is sane,
    // normalizes it and takes the normalized values back. Returns whether the set is sane.
    bool apply();
    void calc_fitness(std::vector<reference_data> const& data);
};

using population = std::vector<std::unique_ptr<individual>>;
using seen_set = std::set<individual>;

// Admits a sane candidate whose values are not in seen yet; any other is dropped. The fitness is
// left as it is.
bool insert(population& pop, seen_set& seen, std::unique_ptr<individual> i);

// Candidates: random immigrants, single-gene mutations of everyone (two rounds), and one child of
// each individual with a random partner.
void add_random(population& pop, seen_set& seen, std::vector<reference_data> const& data, unsigned count);
void mutate(population& pop, seen_set& seen, std::vector<reference_data> const& data);
void combine(population& pop, seen_set& seen, std::vector<reference_data> const& data);

// Best first.
void sort(population& pop);
// Above 50 individuals: keeps the 10 best and 40 others drawn at random; seen then holds the
// survivors alone.
void select(population& pop, seen_set& seen);

// Ends the line of progress dots, applies the set, prints it (standard error) and its summary
// (standard output), and recomputes its fitness with the normalized values.
void save_new_best(individual& best, std::vector<reference_data> const& data);

// One generation; a new best restarts the population from it alone. best_fitness is the best
// fitness so far.
void run_generation(population& pop, seen_set& seen, std::vector<reference_data> const& data,
                    double& best_fitness);

// The first population (built by the edition's tuner data).
void first_population(population& pop, seen_set& seen, std::vector<reference_data> const& data);

}  // namespace tuner

// The "tweak" mode: loads test/testpositions.txt, test/data.txt and, where the edition's samples
// carry forecasts, test/forecast.txt from the working directory and tunes for ever. Without a single
// usable sample it reports that and ends the process with status 1; a position line that cannot be
// read aborts it.
[[noreturn]] void tweak_evaluation();

#endif
