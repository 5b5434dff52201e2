#include "tuning/tweak_data.hpp"

#include <fstream>
#include <memory>
#include <sstream>

#include "tuning/tweak.hpp"
#include "tuning/tweak_genes.hpp"
#include "tuning/tweak_samples.hpp"
#include "tuning/tweak_tuner.hpp"

// This edition's samples carry no forecast: the forecast file is not read and a sample's forecast
// stays 0, read by nothing.

namespace tuner {

std::vector<reference_data> load_data(std::istream& positions, std::istream& data, std::istream&) {
    return load_samples(positions, data, nullptr);
}

std::vector<reference_data> load_data() {
    std::ifstream positions(test_positions_path);
    std::ifstream data("test/data.txt");
    std::istringstream no_forecasts;
    return load_data(positions, data, no_forecasts);
}

int penalty(reference_data const& sample, short e) {
    return with_sign_rule(sample, e, reference_distance(sample, e));
}

// Tuning starts from the values in force alone; breeding spreads out from there.
void first_population(population& pop, seen_set& seen, std::vector<reference_data> const& data) {
    auto start = std::make_unique<individual>();
    for (gene_t const& gene : genes) start->values_.push_back(gene.value());
    start->calc_fitness(data);
    seen.insert(*start);
    pop.push_back(std::move(start));
}

}  // namespace tuner
