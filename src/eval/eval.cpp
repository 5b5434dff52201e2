/*
 * Computes the static evaluation for the search and a table of its terms for display.
 * evaluate_full and explain_eval first try evaluate_endgame, then run do_evaluate. do_evaluate
 * fills an eval_results in a fixed order: pawn structure, bishops, pawn shield and side to move,
 * then pieces for both colours, then defence, king attack and centre, which read both colours'
 * attack sets, then passed pawns. Each term passes through add_score into eval of its colour and,
 * in the Explain instantiation, also into a per-term record. The total is White minus Black plus
 * the incrementally kept base_eval, tapered by phase and negated when Black is to move.
 * evaluate_move estimates one move's piece-square and material change without playing it.
 */
#include "eval/eval.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

#include "core/eval_values.hpp"
#include "core/magic.hpp"
#include "core/platform.hpp"
#include "core/tables.hpp"
#include "eval/endgame.hpp"
#include "eval/pawn_structure_hash_table.hpp"

namespace {

namespace ev = eval_values;
using color::black;
using color::white;

constexpr uint64_t outpost_squares = 0x00007E7E7E7E0000ULL;  // files b to g of ranks 3 to 6
// A rook or queen on the seventh rank counts when the enemy king is shut in on its back rank.
constexpr uint64_t trapping_piece[2] = {0x00FF000000000000ULL, 0x000000000000FF00ULL};
// Indexed by the king's colour: White's back rank is squares 0 to 7 and Black's is 56 to 63, the
// ranks just behind the trapping_piece rows of the other colour.
constexpr uint64_t trapped_king[2] = {0x00000000000000FFULL, 0xFF00000000000000ULL};
// Files c to f of ranks 2 to 4 for White and of ranks 5 to 7 for Black.
constexpr uint64_t central_squares[2] = {0x000000003C3C3C00ULL, 0x003C3C3C00000000ULL};
// Weight of a passed pawn's distance terms by its advance (0 on its second rank).
constexpr short advance_bonus[8] = {1, 1, 1, 2, 4, 8, 0, 0};
// Starting value of a king attack by the defender's colour and its king's rank: a king that has
// left its back rank is easier to attack.
constexpr int64_t base_king_attack[2][8] = {{0, 1, 4, 10, 12, 12, 12, 12}, {12, 12, 12, 12, 10, 4, 1, 0}};

// E.g. file_set(3) is the d-file, bits 3, 11, ..., 59.
constexpr uint64_t file_set(int file) { return 0x0101010101010101ULL << file; }
constexpr uint64_t rank_set(int rank) { return 0xFFULL << (8 * rank); }
constexpr bool has(uint64_t set, int square) { return (set >> square) & 1; }

// Returns the lowest square and removes it from set, so loops end when set is empty.
int next_square(uint64_t& set) { return static_cast<int>(bitscan_unset(set)); }
int lowest_square(uint64_t set) { return static_cast<int>(bitscan(set)); }
// E.g. a set holding bits 5 and 40 gives bit_width 41 and so square 40.
int highest_square(uint64_t set) {
    assert(set != 0);
    return std::bit_width(set) - 1;
}
short count(uint64_t set) { return static_cast<short>(popcount(set)); }

// The files on which the set has at least one square, as the bits 0 (file a) to 7.
unsigned occupied_files(uint64_t set) {
    // ORing in the set shifted down by 32, 16 and 8 folds all eight ranks onto the lowest byte,
    // e.g. pawns on 9 and 50 give bits 1 and 2.
    set |= set >> 32;
    set |= set >> 16;
    set |= set >> 8;
    return static_cast<unsigned>(set & 0xFF);
}

// Where the terms go. The search's evaluation records nothing and its recorder is empty, so it
// costs nothing; the explanation's keeps every term by category and colour. Both run the same
// term code, so the explanation always adds up to the evaluation.
template <bool Explain>
struct term_record {
    void add(eval_detail::type, color::type, score) {}
};

template <>
struct term_record<true> {
    // Zero-initialised, so a term that never fires shows as zero for that colour.
    score by_term[eval_detail::max][2]{};
    void add(eval_detail::type term, color::type c, score s) { by_term[term][c] += s; }
};

template <bool Explain>
struct eval_results {
    // Per colour: squares attacked by each piece type; [0] all of them plus the king's moves.
    uint64_t attacks[2][7]{};
    // Stays 0 when the king has left its side of the board, because evaluate_pawn_shield returns
    // before setting it; read by evaluate_king_attack.
    short pawn_shield[2]{};  // middle-game part of the side's shield term
    // Both are filled in evaluate_pieces, one step per piece whose reach touches the enemy king
    // zone, however many squares it hits.
    short count_king_attackers[2]{};
    short king_attacker_sum[2]{};
    // Comes from the pawn hash table or from evaluate_pawn, and is split by colour in
    // evaluate_passed_pawns.
    uint64_t passed_pawns = 0;  // both colours
    score eval[2]{};
    // The empty recorder of the search instantiation takes no storage.
    [[no_unique_address]] term_record<Explain> record;
};

template <eval_detail::type Term, bool Explain>
void add_score(eval_results<Explain>& r, color::type c, score s) {
    r.eval[c] += s;
    if constexpr (Explain) r.record.add(Term, c, s);
}

// The phase is the sum of both sides' middle-game material; scale tapers a score's middle-game and
// end-game parts by it.
short phase(position const& p) { return static_cast<short>(p.material[white].mg() + p.material[black].mg()); }
short scale(position const& p, score s) { return s.scale(phase(p)); }

// One pawn's structure terms for its colour. The weights are indexed by whether an enemy pawn
// stands ahead on its file and by its file. Passed pawns are only marked: their terms depend on
// the pieces and come later.
score evaluate_pawn(color::type c, int s, uint64_t own, uint64_t enemy, uint64_t& passed) {
    color::type const them = opponent(c);
    int const file = s % 8;
    // The same doubled_pawns mask gives opposed when it holds an enemy pawn and doubled when it
    // holds an own pawn; opposed (0 or 1) picks the weight row.
    int const opposed = (enemy & doubled_pawns[c][s]) != 0;
    bool const doubled = own & doubled_pawns[c][s];
    bool const connected = own & connected_pawns[c][s];
    bool const isolated = !(own & isolated_pawns[s]);

    score result;
    if (doubled) result += ev::doubled_pawn[opposed][file];
    if (connected) result += ev::connected_pawn[opposed][file];
    if (isolated) result += ev::isolated_pawn[opposed][file];

    if (!(enemy & passed_pawns[c][s])) {
        if (!doubled) passed |= 1ULL << s;  // only the front pawn of a doubled pair is passed
        return result;
    }
    // Isolated pawns get neither the backward term nor the candidate term.
    if (isolated) return result;

    if (!connected && !(own & forward_pawn_attack[them][s]) && (enemy & forward_pawn_attack[c][s])) {
        // Not isolated, not connected and nothing behind: a neighbour stands ahead.
        uint64_t const own_ahead = own & forward_pawn_attack[c][s];
        uint64_t const enemy_ahead = enemy & forward_pawn_attack[c][s];
        // gap compares the nearest enemy and own pawns ahead on the neighbouring files, e.g. for a
        // White pawn on 10, an own pawn on 27 and an enemy pawn on 35 give 8, so the pawn counts
        // as backward.
        int const gap = c == white ? lowest_square(enemy_ahead) - lowest_square(own_ahead)
                                   : highest_square(own_ahead) - highest_square(enemy_ahead);
        if (gap < 14) return result + ev::backward_pawn[opposed][file];
    }

    // A candidate needs a file with no enemy pawn on it at all.
    if (enemy & file_set(file)) return result;
    int const front = c == white ? s + 8 : s - 8;
    short const sentries = count(enemy & passed_pawns[c][s]);
    // sentries are the enemy pawns in the pawn's passed mask; supporters are the own pawns on the
    // neighbouring files at or behind the square in front. The candidate bonus needs at least as
    // many supporters as sentries.
    short const supporters = count(own & forward_pawn_attack[them][front]);
    if (supporters >= sentries) result += ev::candidate_passed_pawn[file];
    return result;
}

template <bool Explain>
void evaluate_pawns(position const& p, eval_results<Explain>& r) {
    score pawn_scores[2];
    // The table is keyed only by pawn_hash, so every term stored here may depend on pawns alone;
    // that is why the piece-dependent passed-pawn terms wait for evaluate_passed_pawns.
    if (!pawn_hash_table.lookup(p.pawn_hash, pawn_scores, r.passed_pawns)) {
        for (color::type c : {white, black}) {
            uint64_t const own = p.bitboards[c].b[pieces::pawn];
            uint64_t const enemy = p.bitboards[opponent(c)].b[pieces::pawn];
            for (uint64_t set = own; set;)
                pawn_scores[c] += evaluate_pawn(c, next_square(set), own, enemy, r.passed_pawns);
        }
        pawn_hash_table.store(p.pawn_hash, pawn_scores, r.passed_pawns);
    }
    add_score<eval_detail::pawn_structure>(r, white, pawn_scores[white]);
    add_score<eval_detail::pawn_structure>(r, black, pawn_scores[black]);
}

template <bool Explain>
void evaluate_double_bishop(position const& p, eval_results<Explain>& r, color::type c) {
    if (count(p.bitboards[c].b[pieces::bishop]) >= 2)
        add_score<eval_detail::double_bishop>(r, c, ev::double_bishop);
}

// Own pawns on the three files in front of a king that has not left its side of the board, less
// enemy pawns there, by their distance from the king.
template <bool Explain>
void evaluate_pawn_shield(position const& p, eval_results<Explain>& r, color::type c) {
    int const k = p.king_pos[c];
    // Only a White king below square 40 or a Black king above 23 is given a shield.
    if (c == white ? k >= 40 : k <= 23) return;
    uint64_t const shield = passed_pawns[c][k];
    uint64_t const own = p.bitboards[c].b[pieces::pawn] & shield;
    uint64_t const enemy = p.bitboards[opponent(c)].b[pieces::pawn] & shield;
    score term;
    for (int i = 0; i < 3; ++i) {
        // Rows one to three ranks ahead of the king, with weights by distance i.
        uint64_t const row = rank_set(k / 8 + (c == white ? i + 1 : -(i + 1)));
        term += ev::pawn_shield[i] * count(own & row) - ev::pawn_shield_attack[i] * count(enemy & row);
    }
    add_score<eval_detail::pawn_shield>(r, c, term);
    r.pawn_shield[c] = term.mg();
}

// A rook that has few moves, stands beside its uncastled king on the back rank and is walled in
// by the king's own pawns.
template <bool Explain>
void evaluate_trapped_rook(position const& p, eval_results<Explain>& r, color::type c, int s) {
    int const k = p.king_pos[c];
    int const back_rank = c == white ? 0 : 7;
    if (k / 8 != back_rank || s / 8 != back_rank) return;
    int const king_file = k % 8;
    int const rook_file = s % 8;
    unsigned const pawn_files = occupied_files(p.bitboards[c].b[pieces::pawn]);
    if (king_file >= 4 && rook_file > king_file) {
        // walled is the set of files right of the king, e.g. a king on file 6 gives 0x80; an own
        // pawn on each of those files is needed.
        unsigned const walled = 0xFFu & (0xFFu << (king_file + 1));
        if ((pawn_files & walled) != walled) return;
        bool const may_castle = p.castle[c] & (castles::kingside | castles::queenside);
        // A rook that may still castle gets the milder entry 0.
        add_score<eval_detail::trapped_rook>(r, c, ev::trapped_rook[may_castle ? 0 : 1]);
    } else if (king_file <= 3 && rook_file < king_file) {
        // E.g. a king on file 2 gives walled 0b11, the a- and b-files.
        unsigned const walled = (1u << king_file) - 1;
        if ((pawn_files & walled) != walled) return;
        add_score<eval_detail::trapped_rook>(r, c, ev::trapped_rook[1]);
    }
}

// Attack sets, mobility and the terms of single pieces, for one colour.
template <bool Explain>
void evaluate_pieces(position const& p, eval_results<Explain>& r, color::type c) {
    color::type const them = opponent(c);
    bitboard const& own = p.bitboards[c];
    bitboard const& enemy = p.bitboards[them];
    int const ek = p.king_pos[them];
    uint64_t const occupied = own.b[0] | enemy.b[0];
    uint64_t const zone = king_attack_zone[them][ek];
    // Mobility counts squares that are not own-occupied and not attacked by enemy pawns (b[7]).
    uint64_t const safe = ~own.b[0] & ~enemy.b[7];

    // Every piece: its attacks, whether they reach the enemy king zone, and its distance to that king.
    auto const note_attack = [&](pieces::type t, int s, uint64_t attacks, uint64_t reach) {
        r.attacks[c][t] |= attacks;
        if (reach & zone) {
            ++r.count_king_attackers[c];
            r.king_attacker_sum[c] += ev::king_attack_by_piece[t];
        }
        add_score<eval_detail::king_tropism>(r, c, ev::tropism[t] * proximity[s][ek]);
    };
    auto const outpost = [&](int s, score const(&bonus)[2]) {
        // The square must lie in the outpost area and be beyond the reach of any enemy pawn; index
        // 1 of the bonus applies when an own pawn defends it.
        if (has(outpost_squares, s) && !(enemy.b[pieces::pawn] & forward_pawn_attack[c][s])) {
            add_score<eval_detail::outposts>(r, c, bonus[has(own.b[7], s)]);
        }
    };
    // line_attacks: the piece's lines with only its own pieces blocking.
    auto const pin = [&](int s, uint64_t line_attacks) {
        if (!has(line_attacks, ek)) return;
        // Enemy pieces are transparent in line_attacks, so the enemy king is on the line and the
        // squares between must hold exactly one enemy piece; pinned & (pinned - 1) is zero only
        // for a single bit.
        uint64_t const pinned = between_squares[s][ek] & enemy.b[0];
        if (pinned == 0 || (pinned & (pinned - 1)) != 0) return;
        add_score<eval_detail::absolute_pins>(
            r, c, ev::absolute_pin[get_piece_on_square(p, them, bitscan(pinned))]);
    };

    for (uint64_t set = own.b[pieces::pawn]; set;) {
        int const s = next_square(set);
        // A pawn bears on the king zone only where it could capture.
        note_attack(pieces::pawn, s, pawn_control[c][s], pawn_control[c][s] & ~own.b[0]);
    }

    for (uint64_t set = own.b[pieces::knight]; set;) {
        int const s = next_square(set);
        uint64_t const attacks = possible_knight_moves[s];
        note_attack(pieces::knight, s, attacks, attacks);
        // Mobility is the count of attacked squares in safe, the index into the mobility table.
        add_score<eval_detail::mobility>(r, c, ev::mobility_knight[count(attacks & safe)]);
        outpost(s, ev::knight_outposts);
    }

    for (uint64_t set = own.b[pieces::bishop]; set;) {
        int const s = next_square(set);
        uint64_t const attacks =
            bishop_magic(s, occupied & ~own.b[pieces::queen]);  // sees through its queens
        note_attack(pieces::bishop, s, attacks, attacks);
        add_score<eval_detail::mobility>(r, c, ev::mobility_bishop[count(attacks & safe)]);
        pin(s, bishop_magic(s, own.b[0]));
        outpost(s, ev::bishop_outposts);
        uint64_t const trap = trapped_bishop[c][s];
        // An empty trap mask means none for that square; otherwise every square of the mask must
        // hold an enemy pawn.
        if (trap && (trap & enemy.b[pieces::pawn]) == trap) {
            add_score<eval_detail::trapped_bishop>(r, c, ev::trapped_bishop);
        }
    }

    for (uint64_t set = own.b[pieces::rook]; set;) {
        int const s = next_square(set);
        uint64_t const attacks = rook_magic(s, occupied & ~own.b[pieces::rook]);  // sees through its rooks
        note_attack(pieces::rook, s, attacks, attacks);
        // With own rooks transparent, each rook that sees another own rook earns the bonus, so a
        // connected pair scores it twice.
        if (attacks & own.b[pieces::rook]) add_score<eval_detail::connected_rooks>(r, c, ev::connected_rooks);
        short const moves = count(attacks & safe);
        add_score<eval_detail::mobility>(r, c, ev::mobility_rook[moves]);
        // Only rooks with fewer than four safe moves are tested for being trapped.
        if (moves < 4) evaluate_trapped_rook(p, r, c, s);
        pin(s, rook_magic(s, own.b[0]));
        uint64_t const file = file_set(s % 8);
        if (!(own.b[pieces::pawn] & file)) {
            // No own pawn on the file: open if no enemy pawn is there either, half open otherwise.
            bool const half_open = enemy.b[pieces::pawn] & file;
            add_score<eval_detail::rooks_on_open_file>(
                r, c, half_open ? ev::rooks_on_half_open_file : ev::rooks_on_open_file);
        }
    }

    // Given once per side, however many rooks and queens stand on the row.
    if (((own.b[pieces::rook] | own.b[pieces::queen]) & trapping_piece[c]) && has(trapped_king[them], ek)) {
        add_score<eval_detail::rooks_on_7h_rank>(r, c, ev::rooks_on_rank_7);
    }

    for (uint64_t set = own.b[pieces::queen]; set;) {
        int const s = next_square(set);
        // The queen's attacks use the full occupancy, with no pieces seen through.
        uint64_t const attacks = bishop_magic(s, occupied) | rook_magic(s, occupied);
        note_attack(pieces::queen, s, attacks, attacks);
        add_score<eval_detail::mobility>(r, c, ev::mobility_queen[count(attacks & safe)]);
        pin(s, bishop_magic(s, own.b[0]) | rook_magic(s, own.b[0]));
    }

    // attacks[c][0] must be complete for both colours before any evaluate_piece_defense, king
    // attack or centre call, which is why do_evaluate runs evaluate_pieces for both colours first.
    r.attacks[c][0] = r.attacks[c][pieces::pawn] | r.attacks[c][pieces::knight] |
                      r.attacks[c][pieces::bishop] | r.attacks[c][pieces::rook] |
                      r.attacks[c][pieces::queen] | possible_king_moves[p.king_pos[c]];
}

template <bool Explain>
void evaluate_piece_defense(position const& p, eval_results<Explain>& r, color::type c) {
    color::type const them = opponent(c);
    // Enemy pieces on squares only c attacks count as hanging; those on squares both sides attack
    // count as attacked.
    uint64_t const undefended = r.attacks[c][0] & ~r.attacks[them][0];
    uint64_t const defended = r.attacks[c][0] & r.attacks[them][0];
    for (int t = pieces::pawn; t <= pieces::queen; ++t) {
        uint64_t const targets = p.bitboards[them].b[t];
        add_score<eval_detail::hanging_pieces>(r, c, ev::hanging_piece[t] * count(targets & undefended));
        add_score<eval_detail::attacked_pieces>(r, c, ev::attacked_piece[t] * count(targets & defended));
        // c's own pieces that its pawns guard.
        uint64_t const guarded = p.bitboards[c].b[t] & r.attacks[c][pieces::pawn];
        add_score<eval_detail::defended_by_pawn>(r, c, ev::defended_by_pawn[t] * count(guarded));
    }
}

// Attacker c's pressure on the enemy king, once at least two of its pieces bear on the king zone.
template <bool Explain>
void evaluate_king_attack(eval_results<Explain>& r, color::type to_move, color::type c, position const& p) {
    // A lone attacker adds nothing.
    if (r.count_king_attackers[c] <= 1) return;
    color::type const them = opponent(c);
    uint64_t const own = p.bitboards[c].b[0];
    int const ek = p.king_pos[them];
    uint64_t const occupied = own | p.bitboards[them].b[0];
    auto const& a = r.attacks[c];
    auto const& defence = r.attacks[them];

    // secure squares are neither own-occupied nor attacked by any defender.
    uint64_t const secure = ~own & ~defence[0];
    // Lines from the king's square: a piece of that kind attacking a secure square on them could
    // give check from there.
    uint64_t const bishop_lines = bishop_magic(ek, occupied);
    uint64_t const rook_lines = rook_magic(ek, occupied);
    int64_t const checks =
        int64_t{count(a[pieces::knight] & possible_knight_moves[ek] & secure)} *
            ev::king_check_by_piece[pieces::knight] +
        int64_t{count(a[pieces::bishop] & bishop_lines & secure)} * ev::king_check_by_piece[pieces::bishop] +
        int64_t{count(a[pieces::rook] & rook_lines & secure)} * ev::king_check_by_piece[pieces::rook] +
        int64_t{count(a[pieces::queen] & (bishop_lines | rook_lines) & secure)} *
            ev::king_check_by_piece[pieces::queen];

    // Squares next to the king that only the king guards, and that c hits twice.
    uint64_t const undefended = possible_king_moves[ek] & ~own &
                                ~(defence[pieces::pawn] | defence[pieces::knight] | defence[pieces::bishop] |
                                  defence[pieces::rook] | defence[pieces::queen]);
    int64_t const backed_queen =
        count(undefended & a[pieces::queen] &
              (a[pieces::pawn] | a[pieces::knight] | a[pieces::bishop] | a[pieces::rook]));
    // rook_magic(ek, 0) is the king's rank and file on an empty board, which limits these to rook
    // contact squares.
    int64_t const backed_rook =
        count(undefended & a[pieces::rook] & rook_magic(ek, 0) &
              (a[pieces::pawn] | a[pieces::knight] | a[pieces::bishop] | a[pieces::queen]));
    // The side to move doubles its contact terms.
    int64_t const initiative = c == to_move ? 2 : 1;

    // The attack sum is base by king rank plus attacker weights plus checks plus weighted
    // contacts, less the shield's middle-game part scaled by 10 / king_attack_pawn_shield.
    int64_t attack = base_king_attack[them][ek / 8] + r.king_attacker_sum[c] + checks +
                     initiative * (ev::king_melee_attack_by_queen * backed_queen +
                                   ev::king_melee_attack_by_rook * backed_rook) -
                     int64_t{r.pawn_shield[c]} * 10 / ev::king_attack_pawn_shield;
    // The clamp keeps the index within 0 to 199, e.g. a sum of 250 reads king_attack[199].
    attack = std::clamp<int64_t>(attack, 0, 199);
    add_score<eval_detail::king_attack>(r, c, ev::king_attack[attack]);
}

template <bool Explain>
void evaluate_center(position const& p, eval_results<Explain>& r, color::type c) {
    color::type const them = opponent(c);
    // A central square counts if no own pawn stands on it, no enemy pawn attacks it, and the enemy
    // leaves it unattacked or c attacks it too.
    uint64_t const held = central_squares[c] & ~p.bitboards[c].b[pieces::pawn] & ~p.bitboards[them].b[7] &
                          (~r.attacks[them][0] | r.attacks[c][0]);
    add_score<eval_detail::center_control>(r, c, ev::center_control * count(held));
}

template <bool Explain>
void evaluate_passed_pawns(position const& p, eval_results<Explain>& r, color::type c) {
    color::type const them = opponent(c);
    uint64_t passed = r.passed_pawns & p.bitboards[c].b[pieces::pawn];
    if (!passed) return;
    int const k = p.king_pos[c];
    int const ek = p.king_pos[them];
    // The rule-of-the-square mask depends on the enemy king and on who is to move; passed pawns
    // outside it are counted unstoppable.
    uint64_t const unstoppable = passed & ~rule_of_the_square[them][p.c][ek];
    // hindrance is any enemy piece, or any square the enemy attacks and c does not.
    uint64_t const hindrance = p.bitboards[them].b[0] | (r.attacks[them][0] & ~r.attacks[c][0]);
    while (passed) {
        int const s = next_square(passed);
        // E.g. a White pawn on 52 has advance 6 - 1 = 5 and weight 8.
        int const advance = c == white ? s / 8 - 1 : 6 - s / 8;
        assert(advance >= 0 && advance < 6);  // no pawn stands on the first or last rank
        short const w = advance_bonus[advance];
        int const front = c == white ? s + 8 : s - 8;
        // The term rewards distance from the enemy king to the square in front and penalises
        // distance from the own king to it.
        score const distance = ev::passed_pawn_king_distance[0] * king_distance[front][ek] -
                               ev::passed_pawn_king_distance[1] * king_distance[front][k];
        add_score<eval_detail::passed_pawns>(r, c, ev::advanced_passed_pawn[s % 8][advance] + distance * w);
        if (has(unstoppable, s)) add_score<eval_detail::passed_pawns>(r, c, ev::rule_of_the_square * w);
        // The unhindered bonus needs no hindrance on the squares the doubled_pawns mask covers.
        if (!(doubled_pawns[c][s] & hindrance))
            add_score<eval_detail::passed_pawns>(r, c, ev::passed_pawn_unhindered * w);
    }
}

template <bool Explain>
void do_evaluate(position const& p, eval_results<Explain>& r) {
    evaluate_pawns(p, r);
    for (color::type c : {white, black}) evaluate_double_bishop(p, r, c);
    for (color::type c : {white, black}) evaluate_pawn_shield(p, r, c);
    // The side-to-move bonus goes only to p.c.
    add_score<eval_detail::side_to_move>(r, p.c, ev::side_to_move);
    for (color::type c : {white, black}) evaluate_pieces(p, r, c);
    for (color::type c : {white, black}) {
        evaluate_piece_defense(p, r, c);
        evaluate_king_attack(r, p.c, c, p);
        evaluate_center(p, r, c);
    }
    for (color::type c : {white, black}) evaluate_passed_pawns(p, r, c);
}

// The whole evaluation from White's view, before tapering.
template <bool Explain>
score white_total(position const& p, eval_results<Explain> const& r) {
    // base_eval already holds material and piece-square values, White minus Black.
    return r.eval[white] + p.base_eval - r.eval[black];
}

short for_side_to_move(position const& p, short white_value) {
    return p.c == white ? white_value : static_cast<short>(-white_value);
}

// Rows of the explanation: numbers in fields of 5, names in a field of 19.
class explanation {
public:
    explicit explanation(position const& p) : p_(p) {}

    void fixed_row(char const* name, score s) {
        // Material-free rows leave both colour columns blank.
        text_ << std::setw(19) << name << " |             |             | ";
        total(s);
    }

    void colour_row(char const* name, score const (&s)[2]) {
        text_ << std::setw(19) << name << " | " << std::setw(5) << s[white].mg() << " " << std::setw(5)
              << s[white].eg() << " | " << std::setw(5) << s[black].mg() << " " << std::setw(5)
              << s[black].eg() << " | ";
        // Colour rows total White minus Black.
        total(s[white] - s[black]);
    }

    // Only terms that are not zero for both colours are shown.
    void term_row(char const* name, score const (&s)[2]) {
        if (s[white] != score() || s[black] != score()) colour_row(name, s);
    }

    void line(char const* text) { text_ << text << "\n"; }
    std::string str() const { return text_.str(); }

private:
    void total(score s) {
        // Prints middle game, end game and the value scaled by the position's phase.
        text_ << std::setw(5) << s.mg() << " " << std::setw(5) << s.eg() << " " << std::setw(5)
              << scale(p_, s) << "\n";
    }

    position const& p_;
    std::ostringstream text_;
};

constexpr char const* separator = "===================================================================";

}  // namespace

short evaluate_full(position const& p) {
    short endgame;
    // Endgame values are from White's view and are turned to the side to move's view here.
    if (evaluate_endgame(p, endgame)) return for_side_to_move(p, endgame);
    eval_results<false> r;
    do_evaluate(p, r);
    return for_side_to_move(p, scale(p, white_total(p, r)));
}

std::string explain_eval(position const& p) {
    short endgame;
    // The explanation shows the endgame value from White's view, unconverted.
    if (evaluate_endgame(p, endgame)) return "Endgame: " + std::to_string(endgame) + "\n";
    eval_results<true> r;
    do_evaluate(p, r);
    auto const& terms = r.record.by_term;

    explanation out(p);
    out.line("                    |    White    |    Black    |       Total");
    out.line("         Term       |   MG   EG   |   MG   EG   |   MG   EG  Scaled");
    out.line(separator);
    out.colour_row("Material", p.material);
    // The PST row is base_eval with the material difference taken out.
    out.fixed_row("PST", p.base_eval - (p.material[white] - p.material[black]));
    out.term_row("Pawn structure", terms[eval_detail::pawn_structure]);
    out.term_row("Pawn shield", terms[eval_detail::pawn_shield]);
    out.term_row("Passed pawns", terms[eval_detail::passed_pawns]);
    out.term_row("King attack", terms[eval_detail::king_attack]);
    out.term_row("King tropism", terms[eval_detail::king_tropism]);
    out.term_row("Mobility", terms[eval_detail::mobility]);
    out.term_row("Center control", terms[eval_detail::center_control]);
    out.term_row("Absolute pins", terms[eval_detail::absolute_pins]);
    out.term_row("Defended by pawn", terms[eval_detail::defended_by_pawn]);
    out.term_row("Attacked pieces", terms[eval_detail::attacked_pieces]);
    out.term_row("Hanging pieces", terms[eval_detail::hanging_pieces]);
    out.term_row("Connected rooks", terms[eval_detail::connected_rooks]);
    out.term_row("Rooks on open file", terms[eval_detail::rooks_on_open_file]);
    out.term_row("Rooks on 7th rank", terms[eval_detail::rooks_on_7h_rank]);
    out.term_row("Trapped rook", terms[eval_detail::trapped_rook]);
    out.term_row("Trapped bishop", terms[eval_detail::trapped_bishop]);
    out.term_row("Outposts", terms[eval_detail::outposts]);
    out.term_row("Double bishop", terms[eval_detail::double_bishop]);
    out.term_row("Side to move", terms[eval_detail::side_to_move]);
    out.line(separator);
    // The total row is shown before tapering, with its scaled value beside it.
    out.fixed_row("Total", white_total(p, r));
    return out.str();
}

// Mirrors apply_move's delta without playing the move and returns it from the mover's view, scaled
// by the phase before the move.
short evaluate_move(position const& p, move const& m) {
    using eval_values::material_values;
    color::type const c = p.c;
    color::type const them = p.other();
    score delta = -pst[c][m.piece][m.source];

    if (m.flags & move_flags::castle) {
        delta += pst[c][pieces::king][m.target];
        int const back_rank = c == white ? 0 : 56;
        bool const kingside = m.target % 8 == 6;
        int const rook_from = back_rank + (kingside ? 7 : 0);
        int const rook_to = back_rank + (kingside ? 5 : 3);
        delta += pst[c][pieces::rook][rook_to] - pst[c][pieces::rook][rook_from];
        // Castling adds the king's and the rook's piece-square changes only.
        return scale(p, delta);
    }

    if (m.captured_piece != pieces::none) {
        if (m.flags & move_flags::enpassant) {
            int const taken = (m.source & ~7) | (m.target & 7);  // beside the source, not on the target
            delta += pst[them][pieces::pawn][taken] + material_values[pieces::pawn];
        } else {
            delta += pst[them][m.captured_piece][m.target] + material_values[m.captured_piece];
        }
    }
    pieces::type const promotion = m.promotion();
    if (promotion == pieces::none) {
        delta += pst[c][m.piece][m.target];
    } else {
        assert(promotion >= pieces::knight && promotion <= pieces::queen);
        // The promoted piece's piece-square value and its material value minus a pawn replace the
        // pawn's arrival value.
        delta += pst[c][promotion][m.target] + material_values[promotion] - material_values[pieces::pawn];
    }
    return scale(p, delta);
}
