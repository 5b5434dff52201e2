/*
 * Sets up the initial position and recomputes the data that follows from a position's piece sets.
 * reset places the pieces with init_bitboards, then update_derived fills each side's union set,
 * pawn-control set and king square, followed by material, base evaluation and pawn hash, in that
 * order. verify runs the same recomputation on a copy to compare against the kept values.
 * board_to_string renders the piece sets as a text diagram.
 */
#include "core/position.hpp"

#include <unistd.h>

#include "core/eval_values.hpp"
#include "core/logger.hpp"
#include "core/platform.hpp"
#include "core/tables.hpp"
#include "core/zobrist.hpp"

namespace {

// Back rank from a to h.
constexpr pieces::type back_rank[8] = {pieces::rook, pieces::knight, pieces::bishop, pieces::queen,
                                       pieces::king, pieces::bishop, pieces::knight, pieces::rook};

void report(char const* message) { logger::err() << message; }

}  // namespace

position::position() {
    material[color::white] = material[color::black] = score();
    base_eval = score();
    reset();
}

void position::reset() {
    c = color::white;
    // Both sides start with both castling rights, and neither is marked has_castled.
    castle[color::white] = castle[color::black] = castles::kingside | castles::queenside;
    can_en_passant = 0;
    // The piece sets come first: update_derived rebuilds everything else from them alone.
    init_bitboards();
    update_derived();
}

void position::clear_bitboards() {
    for (bitboard& bb : bitboards) {
        for (uint64_t& set : bb.b) set = 0;
    }
}

void position::init_bitboards() {
    clear_bitboards();
    for (int file = 0; file < 8; ++file) {
        // Squares are numbered rank * 8 + file from a1 = 0, so White's back rank is bits 0 to 7
        // and Black's 56 to 63. The king, fifth in back_rank, lands on 4 (e1) and 60 (e8).
        bitboards[color::white].b[back_rank[file]] |= 1ULL << file;
        bitboards[color::black].b[back_rank[file]] |= 1ULL << (56 + file);
    }
    // 0xff << 8 fills squares 8 to 15 (rank 2); 0xff << 48 fills 48 to 55 (rank 7).
    bitboards[color::white].b[pieces::pawn] = 0xffULL << 8;
    bitboards[color::black].b[pieces::pawn] = 0xffULL << 48;
}

void position::update_derived() {
    for (int side = 0; side < 2; ++side) {
        bitboard& bb = bitboards[side];
        // Slot 0 becomes the union of the pawn to king sets, and slot 7 the union of pawn_control
        // over every pawn of the side. Both are rebuilt from zero, so stale bits cannot survive.
        bb.b[0] = 0;
        for (int t = pieces::pawn; t <= pieces::king; ++t) bb.b[0] |= bb.b[t];
        bb.b[7] = 0;
        for (uint64_t pawns = bb.b[pieces::pawn]; pawns;) bb.b[7] |= pawn_control[side][bitscan_unset(pawns)];
        // bitscan asserts a non-empty set, so a side without a king trips it. With several kings,
        // the lowest square is taken.
        king_pos[side] = static_cast<int>(bitscan(bb.b[pieces::king]));
    }
    // init_eval starts from material, so init_material must run first.
    init_material();
    init_eval();
    init_pawn_hash();
}

void position::init_material() {
    for (int side = 0; side < 2; ++side) {
        material[side] = score();
        // The loop stops before the king, so kings add no material; they still add their
        // piece-square values in init_eval.
        for (int t = pieces::pawn; t < pieces::king; ++t) {
            material[side] +=
                eval_values::material_values[t] * static_cast<short>(popcount(bitboards[side].b[t]));
        }
    }
}

void position::init_eval() {
    // The result is White minus Black, so a positive value favours White. Each piece then adds its
    // value from its own colour's piece-square table, kings included.
    base_eval = material[color::white] - material[color::black];
    for (int t = pieces::pawn; t <= pieces::king; ++t) {
        for (uint64_t set = bitboards[color::white].b[t]; set;)
            base_eval += pst[color::white][t][bitscan_unset(set)];
        for (uint64_t set = bitboards[color::black].b[t]; set;)
            base_eval -= pst[color::black][t][bitscan_unset(set)];
    }
}

void position::init_pawn_hash() {
    pawn_hash = 0;
    for (int side = 0; side < 2; ++side) {
        for (uint64_t pawns = bitboards[side].b[pieces::pawn]; pawns;) {
            // Xor makes the hash independent of the order of the squares, and xoring one pawn's
            // key again takes that pawn back out.
            pawn_hash ^= get_pawn_structure_hash(static_cast<color::type>(side),
                                                 static_cast<unsigned char>(bitscan_unset(pawns)));
        }
    }
}

bool position::verify() const {
    // Only White's slots 0 and 7 are compared among the sets, and castle rights, en passant square
    // and king_pos are not checked.
    position fresh = *this;
    fresh.update_derived();
    if (fresh.base_eval != base_eval) {
        report("FAIL BASE EVAL!");
        return false;
    }
    if (fresh.pawn_hash != pawn_hash) {
        report("PAWN HASH FAIL");
        return false;
    }
    if (fresh.material[color::white] != material[color::white] ||
        fresh.material[color::black] != material[color::black]) {
        report("Material mismatch!");
        return false;
    }
    if (fresh.bitboards[color::white].b[0] != bitboards[color::white].b[0]) {
        report("Bitboard error: Wron all pieces");
        return false;
    }
    if (fresh.bitboards[color::white].b[7] != bitboards[color::white].b[7]) {
        report("Bitboard error: Wrong pawn control!");
        return false;
    }
    return true;
}

std::string board_to_string(position const& p) {
    static char const letters[2][7] = {{'.', 'P', 'N', 'B', 'R', 'Q', 'K'},
                                       {'.', 'p', 'n', 'b', 'r', 'q', 'k'}};
    bool const bold = isatty(STDIN_FILENO);
    std::string const frame = " +-----------------+\n";
    std::string text = frame;
    // Rank 8 is drawn first, so the diagram reads from Black's side down. Each row is the rank
    // digit, "| ", eight cells of a letter and a blank, then "|"; for the initial rank 8 that
    // gives "8| r n b q k b n r |".
    for (int rank = 7; rank >= 0; --rank) {
        text += static_cast<char>('1' + rank);
        text += "| ";
        for (int file = 0; file < 8; ++file) {
            uint64_t const square = static_cast<uint64_t>(rank * 8 + file);
            pieces::type const white = get_piece_on_square(p, color::white, square);
            pieces::type const black = get_piece_on_square(p, color::black, square);
            // White is checked first and only White's letter is wrapped in the bold-on and reset
            // escapes. Any other square takes its entry from the lower-case row.
            if (white != pieces::none) {
                if (bold) text += "\x1b[1m";
                text += letters[color::white][white];
                if (bold) text += "\x1b[0m";
            } else {
                text += letters[color::black][black];
            }
            text += ' ';
        }
        text += "|\n";
    }
    text += frame;
    // The file letters line up under the piece columns, two characters apart.
    text += "   A B C D E F G H \n";
    return text;
}
