#ifndef VALKORINE_TUNING_TWEAK_GENES_HPP
#define VALKORINE_TUNING_TWEAK_GENES_HPP

// The tuner's view of the evaluation values: a flat list of 16-bit genes, each bound to one
// tunable value (one half of a score, or a plain short) with the inclusive range the tuner may
// move it in, grouped into named tweaks that print the value as an assignment line.

#include <memory>
#include <string>
#include <vector>

#include "core/score.hpp"

struct gene_t {
    short* target_;
    short min_;
    short max_;

    short value() const { return *target_; }
};

class tweak_base {
public:
    tweak_base(std::string name, std::vector<int> genes) : name_(std::move(name)), genes_(std::move(genes)) {}
    tweak_base(tweak_base const&) = default;
    tweak_base& operator=(tweak_base const&) = default;

    // The value's current setting, e.g. "double_bishop ... = score( 39, 36 );", with a line feed.
    virtual std::string to_string() const = 0;

    std::string name_;
    std::vector<int> genes_;  // indices into genes, in order

protected:
    // Tweaks are owned only through shared_ptrs made from the concrete class, which destroy the
    // concrete object; a protected destructor keeps it that way.
    ~tweak_base() = default;
};

class tweak_score final : public tweak_base {
public:
    using tweak_base::tweak_base;
    std::string to_string() const override;
};

class tweak_short final : public tweak_base {
public:
    using tweak_base::tweak_base;
    std::string to_string() const override;
};

// Registration order; a gene's index is its place here.
extern std::vector<gene_t> genes;
extern std::vector<std::shared_ptr<tweak_base>> tweaks;

void make_gene(short& s, short min, short max, std::string const& name);
// The middle-game half's gene first, then the end-game half's, both with the same range.
void make_gene(score& s, short min, short max, std::string const& name);
// One tweak per element offset .. offset + count - 1, named name[i].
void make_genes(score* s, short min, short max, std::string const& name, int count, int offset);
void make_genes(short* s, short min, short max, std::string const& name, int count, int offset);

// Registers every tunable evaluation value, replacing whatever the tables held.
void init_genes();

#endif
