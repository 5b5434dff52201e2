/*
 * Builds the tuner's registry of tunable values. Each evaluation value is bound by pointer into
 * the global genes list together with a range, and a named tweak records which gene indices print
 * it. init_genes clears both lists and registers everything in a fixed order, so a gene's index,
 * which is also the position of its value in a candidate's value vector, follows from that order.
 * The tweaks read the genes' current targets, so they print the values in force as assignment
 * lines.
 */
#include "tuning/tweak_genes.hpp"

#include <iomanip>
#include <sstream>

#include "core/definitions.hpp"
#include "core/eval_values.hpp"

// Only the make_gene family fills these lists, and init_genes empties them. A gene holds a raw
// pointer into the evaluation values, so those values must outlive it.
std::vector<gene_t> genes;
std::vector<std::shared_ptr<tweak_base>> tweaks;

namespace {

// Names are padded so that the printed assignments line up.
std::ostringstream assignment_of(std::string const& name) {
    std::ostringstream line;
    // std::left with setw(31) pads a short name on the right: "double_bishop", 13 characters, gets
    // 18 spaces before " = ". A longer name is printed whole, not cut.
    line << std::left << std::setw(31) << name << " = ";
    return line;
}

int add_gene(short& target, short min, short max) {
    genes.push_back(gene_t{&target, min, max});
    return static_cast<int>(genes.size()) - 1;
}

std::string indexed(std::string const& name, int i) { return name + "[" + std::to_string(i) + "]"; }

// A pawn table by file: its edge-file amount may move further than the three steps toward the
// centre that are added to it.
void make_pawn_base_genes(score (&s)[4], std::string const& name) {
    // Element 0 gets the range 0..50, and elements 1 to 3 get the narrower 0..20 through
    // make_genes with offset 1.
    make_gene(s[0], 0, 50, indexed(name, 0));
    make_genes(s, 0, 20, name, 3, 1);
}

// Both rows of a table kept apart for opposed and unopposed pawns, row 0 first.
void make_pawn_base_genes(score (&s)[2][4], std::string const& name) {
    for (int row = 0; row < 2; ++row) make_pawn_base_genes(s[row], indexed(name, row));
}

}  // namespace

std::string tweak_score::to_string() const {
    std::ostringstream line = assignment_of(name_);
    // Expects two gene indices, middle game then end game, as make_gene(score&) stores them.
    // value() reads the target, so this prints what was last applied, not the values of any
    // particular candidate.
    line << "score( " << genes[genes_[0]].value() << ", " << genes[genes_[1]].value() << " );\n";
    return line.str();
}

std::string tweak_short::to_string() const {
    std::ostringstream line = assignment_of(name_);
    line << genes[genes_[0]].value() << ";\n";
    return line.str();
}

void make_gene(short& s, short min, short max, std::string const& name) {
    int const index = add_gene(s, min, max);
    tweaks.push_back(std::make_shared<tweak_short>(name, std::vector<int>{index}));
}

void make_gene(score& s, short min, short max, std::string const& name) {
    // The mg gene is pushed right before the eg gene, so the two get adjacent indices in that
    // order, which is the order tweak_score reads them.
    int const mg = add_gene(s.mg(), min, max);
    int const eg = add_gene(s.eg(), min, max);
    tweaks.push_back(std::make_shared<tweak_score>(name, std::vector<int>{mg, eg}));
}

void make_genes(score* s, short min, short max, std::string const& name, int count, int offset) {
    // Indices run from offset to offset + count - 1, and s is a bare pointer, so the caller must
    // keep them inside the array. For example, count 5 with offset 1 registers name[1] to name[5].
    for (int i = offset; i < offset + count; ++i) make_gene(s[i], min, max, indexed(name, i));
}

void make_genes(short* s, short min, short max, std::string const& name, int count, int offset) {
    for (int i = offset; i < offset + count; ++i) make_gene(s[i], min, max, indexed(name, i));
}

void init_genes() {
    using namespace eval_values;
    // Clearing first lets a second call rebuild the lists instead of appending another copy of
    // every gene and tweak.
    genes.clear();
    tweaks.clear();

    // The order below fixes every gene index. Reordering changes which value each slot of an
    // individual's values_ stands for.
    make_gene(material_values[pieces::pawn], 45, 110, "material_values[pieces::pawn]");
    make_gene(material_values[pieces::knight], 260, 460, "material_values[pieces::knight]");
    make_gene(material_values[pieces::bishop], 260, 460, "material_values[pieces::bishop]");
    make_gene(material_values[pieces::rook], 400, 680, "material_values[pieces::rook]");
    make_gene(material_values[pieces::queen], 870, 1500, "material_values[pieces::queen]");
    make_gene(double_bishop, 0, 100, "double_bishop");
    make_gene(passed_pawn_advance_power, 100, 210, "passed_pawn_advance_power");
    make_genes(passed_pawn_king_distance, 0, 10, "passed_pawn_king_distance", 2, 0);
    // passed_pawn_base[0] is registered on its own with range 0..100, then elements 1 to 3 with
    // 0..20.
    make_gene(passed_pawn_base[0], 0, 100, "passed_pawn_base[0]");
    make_genes(passed_pawn_base, 0, 20, "passed_pawn_base", 3, 1);
    make_pawn_base_genes(doubled_pawn_base, "doubled_pawn_base");
    make_pawn_base_genes(backward_pawn_base, "backward_pawn_base");
    make_pawn_base_genes(isolated_pawn_base, "isolated_pawn_base");
    make_pawn_base_genes(connected_pawn_base, "connected_pawn_base");
    make_pawn_base_genes(candidate_passed_pawn_base, "candidate_passed_pawn_base");
    make_genes(pawn_shield, 0, 100, "pawn_shield", 3, 0);
    make_genes(pawn_shield_attack, 0, 100, "pawn_shield_attack", 3, 0);
    // Offset 1 with count 5 covers elements 1 to 5, so absolute_pin[0] gets no gene and keeps its
    // value.
    make_genes(absolute_pin, 0, 100, "absolute_pin", 5, 1);
    make_gene(rooks_on_open_file, 0, 100, "rooks_on_open_file");
    make_gene(rooks_on_half_open_file, 0, 100, "rooks_on_half_open_file");
    make_gene(connected_rooks, 0, 500, "connected_rooks");
    make_genes(tropism, 0, 50, "tropism", 5, 1);
    make_genes(king_attack_by_piece, 0, 100, "king_attack_by_piece", 5, 1);
    // Offset 2 leaves elements 0 and 1 of king_check_by_piece untuned.
    make_genes(king_check_by_piece, 0, 100, "king_check_by_piece", 4, 2);
    make_gene(king_melee_attack_by_rook, 0, 100, "king_melee_attack_by_rook");
    make_gene(king_melee_attack_by_queen, 0, 100, "king_melee_attack_by_queen");
    make_genes(king_attack_min, 0, 1000, "king_attack_min", 2, 0);
    make_genes(king_attack_max, 100, 1500, "king_attack_max", 2, 0);
    make_genes(king_attack_rise, 1, 30, "king_attack_rise", 2, 0);
    make_genes(king_attack_exponent, 100, 300, "king_attack_exponent", 2, 0);
    make_genes(king_attack_offset, 0, 100, "king_attack_offset", 2, 0);
    make_gene(king_attack_pawn_shield, 1, 100, "king_attack_pawn_shield");
    make_gene(center_control, 0, 500, "center_control");
    make_gene(rule_of_the_square, 0, 100, "rule_of_the_square");
    make_gene(passed_pawn_unhindered, 0, 100, "passed_pawn_unhindered");
    make_genes(defended_by_pawn, 0, 100, "defended_by_pawn", 5, 1);
    make_genes(attacked_piece, 0, 100, "attacked_piece", 5, 1);
    make_genes(hanging_piece, 0, 100, "hanging_piece", 5, 1);
    make_gene(mobility_knight_min, -100, 0, "mobility_knight_min");
    make_gene(mobility_knight_max, 0, 100, "mobility_knight_max");
    make_gene(mobility_knight_rise, 1, 50, "mobility_knight_rise");
    make_gene(mobility_knight_offset, 0, 4, "mobility_knight_offset");
    make_gene(mobility_bishop_min, -100, 0, "mobility_bishop_min");
    make_gene(mobility_bishop_max, 0, 100, "mobility_bishop_max");
    make_gene(mobility_bishop_rise, 1, 50, "mobility_bishop_rise");
    make_gene(mobility_bishop_offset, 0, 7, "mobility_bishop_offset");
    make_gene(mobility_rook_min, -100, 0, "mobility_rook_min");
    make_gene(mobility_rook_max, 0, 100, "mobility_rook_max");
    make_gene(mobility_rook_rise, 1, 50, "mobility_rook_rise");
    make_gene(mobility_rook_offset, 0, 7, "mobility_rook_offset");
    make_gene(mobility_queen_min, -100, 0, "mobility_queen_min");
    make_gene(mobility_queen_max, 0, 100, "mobility_queen_max");
    make_gene(mobility_queen_rise, 1, 50, "mobility_queen_rise");
    make_gene(mobility_queen_offset, 0, 14, "mobility_queen_offset");
    make_gene(side_to_move, 0, 100, "side_to_move");
    make_gene(rooks_on_rank_7, 0, 100, "rooks_on_rank_7");
    make_genes(knight_outposts, 0, 100, "knight_outposts", 2, 0);
    make_genes(bishop_outposts, 0, 100, "bishop_outposts", 2, 0);
    // Only the middle-game halves of the trapped rook are tuned.
    make_gene(trapped_rook[0].mg(), -100, 0, "trapped_rook[0].mg()");
    make_gene(trapped_rook[1].mg(), -100, 0, "trapped_rook[1].mg()");
    make_gene(trapped_bishop, -100, 0, "trapped_bishop");
}
