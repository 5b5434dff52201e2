/*
 * Runs a genetic search over the gene values. Each individual holds one short per gene, and apply
 * writes them into the shared evaluation values, so each fitness computation applies its own set
 * first. A generation mutates, adds random immigrants, crosses over, sorts by mean penalty and
 * cuts the population back, while seen holds each admitted value vector once. When the front beats
 * the best so far, it is printed and becomes the only member of the next population.
 */
#include "tuning/tweak_tuner.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/config.hpp"
#include "core/eval_values.hpp"
#include "core/fen.hpp"
#include "core/logger.hpp"
#include "eval/eval.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "tuning/tweak.hpp"
#include "tuning/tweak_genes.hpp"

namespace tuner {

namespace {

constexpr std::size_t population_size = 50;
constexpr std::size_t elite_size = 10;
constexpr unsigned immigrants_per_generation = 10;

short random_in_range(gene_t const& gene) {
    // The range is inclusive: with min -100 and max 0 the draw is -100 + rand() % 101, which gives
    // -100..0.
    return static_cast<short>(gene.min_ + std::rand() % (gene.max_ - gene.min_ + 1));
}

std::size_t random_gene() { return static_cast<std::size_t>(std::rand()) % genes.size(); }

void insert_changed(population& pop, seen_set& seen, individual const& parent, std::size_t gene,
                    short value) {
    // The copy carries the parent's fitness. mutate recomputes the fitness of every new child
    // after both rounds.
    auto child = std::make_unique<individual>(parent);
    child->values_[gene] = value;
    insert(pop, seen, std::move(child));
}

// The three single-gene children of one parent: one step down, one step up, one fresh value. The
// draws are made whether or not a child is.
void mutate_one(population& pop, seen_set& seen, individual const& parent) {
    // Stepping down only above the minimum, and up only below the maximum, keeps each stepped
    // value inside its gene's range.
    std::size_t g = random_gene();
    if (parent.values_[g] > genes[g].min_)
        insert_changed(pop, seen, parent, g, static_cast<short>(parent.values_[g] - 1));

    g = random_gene();
    if (parent.values_[g] < genes[g].max_)
        insert_changed(pop, seen, parent, g, static_cast<short>(parent.values_[g] + 1));

    g = random_gene();
    short const v = random_in_range(genes[g]);
    if (v != parent.values_[g]) insert_changed(pop, seen, parent, g, v);
}

}  // namespace

void individual::randomize() {
    values_.clear();
    for (gene_t const& gene : genes) values_.push_back(random_in_range(gene));
}

bool individual::apply() {
    for (std::size_t g = 0; g < genes.size(); ++g) *genes[g].target_ = values_[g];
    eval_values::update_derived();
    bool const sane = eval_values::sane();
    if (sane && eval_values::normalize()) {
        // normalize may change the targets, so the individual takes them back. The stored vector
        // can therefore differ from the one drawn, which is why insert looks up seen only after
        // apply.
        for (std::size_t g = 0; g < genes.size(); ++g) values_[g] = genes[g].value();
    }
    return sane;
}

void individual::calc_fitness(std::vector<reference_data> const& data) {
    apply();
    double total = 0;
    max_diff_ = 0;
    max_diff_pos_ = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Material, base evaluation and the cached pawn terms all follow the values just applied.
        position p = data[i].p;
        p.update_derived();
        pawn_hash_table.clear(p.pawn_hash);
        int const d = penalty(data[i], evaluate_full(p));
        total += d;
        // Held in 16 bits; a larger penalty stays the largest instead of wrapping negative.
        short const held = static_cast<short>(std::min(d, 32767));
        // The strict comparison keeps the first sample with the largest penalty: penalties 40, 90,
        // 90 give index 1.
        if (held > max_diff_) {
            max_diff_ = held;
            max_diff_pos_ = static_cast<int>(i);
        }
    }
    fitness_ = total / static_cast<double>(data.size());
}

bool insert(population& pop, seen_set& seen, std::unique_ptr<individual> i) {
    // apply runs before the lookup, so the duplicate check sees normalized values.
    // Short-circuiting keeps an insane set out of seen.
    if (!i->apply() || !seen.insert(*i).second) return false;
    pop.push_back(std::move(i));
    return true;
}

void add_random(population& pop, seen_set& seen, std::vector<reference_data> const& data, unsigned count) {
    for (unsigned n = 0; n < count; ++n) {
        auto i = std::make_unique<individual>();
        i->randomize();
        i->calc_fitness(data);
        insert(pop, seen, std::move(i));
    }
}

void mutate(population& pop, seen_set& seen, std::vector<reference_data> const& data) {
    std::size_t const first_child = pop.size();
    for (int round = 0; round < 2; ++round) {
        // parents is taken afresh each round, so the second round also mutates the first round's
        // children. With 10 members and every insert admitted, round one adds 30 and round two
        // mutates all 40.
        std::size_t const parents = pop.size();
        for (std::size_t k = 0; k < parents; ++k) mutate_one(pop, seen, *pop[k]);
    }
    for (std::size_t k = first_child; k < pop.size(); ++k) pop[k]->calc_fitness(data);
}

void combine(population& pop, seen_set& seen, std::vector<reference_data> const& data) {
    std::size_t const parents = pop.size();
    if (parents < 2) return;
    for (std::size_t i = 0; i < parents; ++i) {
        std::size_t partner;
        do {
            partner = random_index(parents);
        } while (partner == i);

        individual const& own = *pop[i];
        individual const& other = *pop[partner];
        auto child = std::make_unique<individual>(own);
        for (std::size_t g = 0; g < genes.size(); ++g) {
            // Each gene draws on its own: 0 takes the mean truncated toward zero (7 and -4 give
            // 1), 1 takes the partner's value, and 2 keeps the own value.
            switch (std::rand() % 3) {
                case 0:
                    child->values_[g] = static_cast<short>((own.values_[g] + other.values_[g]) / 2);
                    break;
                case 1:
                    child->values_[g] = other.values_[g];
                    break;
                default:
                    break;
            }
        }
        individual* const added = child.get();
        if (insert(pop, seen, std::move(child))) added->calc_fitness(data);
    }
}

void sort(population& pop) {
    std::sort(pop.begin(), pop.end(), [](auto const& a, auto const& b) { return a->fitness_ < b->fitness_; });
}

void select(population& pop, seen_set& seen) {
    if (pop.size() <= population_size) return;

    population next;
    // Requires pop sorted and larger than 50, so the first 10 are the best and the pool holds at
    // least the 40 still needed.
    for (std::size_t k = 0; k < elite_size; ++k) next.push_back(std::move(pop[k]));
    population pool(std::make_move_iterator(pop.begin() + elite_size), std::make_move_iterator(pop.end()));
    while (next.size() < population_size) {
        std::size_t const k = random_index(pool.size());
        next.push_back(std::move(pool[k]));
        pool[k] = std::move(pool.back());
        pool.pop_back();
    }
    pop = std::move(next);

    seen.clear();
    for (auto const& i : pop) seen.insert(*i);
}

void save_new_best(individual& best, std::vector<reference_data> const& data) {
    // An empty output line ends the row of progress dots.
    logger::out();
    best.apply();

    // The whole set goes out as one block, one value a line.
    std::string values;
    for (auto const& tweak : tweaks) {
        values += '\t';
        values += tweak->to_string();
    }
    if (!values.empty()) values.pop_back();
    logger::err() << values;

    logger::out() << "New best: " << best.fitness_ << " " << best.max_diff_ << "  "
                  << position_to_fen_noclock(data[static_cast<std::size_t>(best.max_diff_pos_)].p);
    // The fitness is recomputed after printing, and run_generation records this recomputed value
    // as the best.
    best.calc_fitness(data);
}

void run_generation(population& pop, seen_set& seen, std::vector<reference_data> const& data,
                    double& best_fitness) {
    logger::out_raw(".");
    // Reseeding from the clock in whole seconds gives the same rand() sequence to generations that
    // start within the same second.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    mutate(pop, seen, data);
    add_random(pop, seen, data, immigrants_per_generation);
    combine(pop, seen, data);
    sort(pop);
    select(pop, seen);

    // Every candidate so far may have failed the sanity rules; the next generation brings more.
    if (pop.empty() || !(pop.front()->fitness_ < best_fitness)) return;

    save_new_best(*pop.front(), data);
    best_fitness = pop.front()->fitness_;
    pop.resize(1);
    seen.clear();
    seen.insert(*pop.front());
}

}  // namespace tuner

void tweak_evaluation() {
    pawn_hash_table.init(static_cast<uint64_t>(conf.pawn_hash_table_size));
    std::vector<tuner::reference_data> const data = tuner::load_data();
    if (data.empty()) {
        logger::err() << "No test positions to tune on";
        std::exit(1);
    }
    init_genes();

    tuner::population pop;
    tuner::seen_set seen;
    tuner::first_population(pop, seen, data);

    // Any first-generation fitness below 999999 counts as a new best.
    double best_fitness = 999999.0;
    for (;;) tuner::run_generation(pop, seen, data, best_fitness);
}
