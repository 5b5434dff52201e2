/*
 * Converts between positions and the first four FEN fields. Parsing splits the string on
 * whitespace and reads side, castling and en passant into a copy of the caller's position, then
 * the placement. It then tests kings, material, touching kings and check on that copy, and the
 * copy replaces the caller's position only after every test passes. Writing walks ranks 8 down to
 * 1 and files a to h, turning runs of empty squares into digits.
 */
#include "core/fen.hpp"

#include <sstream>

#include "core/detect_check.hpp"
#include "core/platform.hpp"
#include "core/tables.hpp"

namespace {

// Indexed by piece type, with a blank at 0 for none, so the same table serves reading and writing.
constexpr char white_letters[] = " PNBRQK";
constexpr char black_letters[] = " pnbrqk";

// Bit rank * 8 + file, so the first rank is bits 0 to 7 and the eighth bits 56 to 63.
constexpr uint64_t rank_1 = 0xffULL;
constexpr uint64_t rank_8 = 0xffULL << 56;

// Always false, so callers can return its result directly.
bool fail(std::string* error, char const* reason) {
    if (error) *error = reason;
    return false;
}

// The piece that a placement letter stands for; none for any other character.
pieces::type piece_of_letter(char ch, color::type& c) {
    // c is set only when a letter matches. For none it is left untouched, and read_placement
    // returns before using it.
    for (int t = pieces::pawn; t <= pieces::king; ++t) {
        if (ch == white_letters[t] || ch == black_letters[t]) {
            c = ch == white_letters[t] ? color::white : color::black;
            return static_cast<pieces::type>(t);
        }
    }
    return pieces::none;
}

bool read_side(std::string const& word, color::type& c) {
    if (word == "w" || word == "W") {
        c = color::white;
    } else if (word == "b" || word == "B") {
        c = color::black;
    } else {
        return false;
    }
    return true;
}

bool read_castling(std::string const& word, short castle[2]) {
    // Both sides are cleared first. A repeated letter only sets its bit again, and any other
    // character, including a '-' among letters, rejects the field.
    castle[color::white] = castle[color::black] = 0;
    if (word == "-") return true;
    for (char ch : word) {
        switch (ch) {
            case 'K':
                castle[color::white] |= castles::kingside;
                break;
            case 'Q':
                castle[color::white] |= castles::queenside;
                break;
            case 'k':
                castle[color::black] |= castles::kingside;
                break;
            case 'q':
                castle[color::black] |= castles::queenside;
                break;
            default:
                return false;
        }
    }
    return true;
}

bool read_en_passant(std::string const& word, unsigned char& square) {
    square = 0;
    if (word == "-") return true;
    if (word.size() != 2) return false;
    char file = word[0];
    // An upper-case file letter is accepted and lowered.
    if (file >= 'A' && file <= 'H') file = static_cast<char>(file - 'A' + 'a');
    char const rank = word[1];
    // Only ranks 3 and 6 can hold an en-passant square, so square 0 stays free to mean none.
    if (file < 'a' || file > 'h' || (rank != '3' && rank != '6')) return false;
    // For example "e3" gives (3 - 1) * 8 + 4 = 20.
    square = static_cast<unsigned char>((rank - '1') * 8 + (file - 'a'));
    return true;
}

// Fills the piece sets from the placement field; the reason of the first fault, or null.
char const* read_placement(std::string const& word, position& q) {
    q.clear_bitboards();
    // Placement starts at the eighth rank (7) on file a and moves down one rank at each '/'.
    int rank = 7;
    int file = 0;
    bool after_digit = false;
    for (char ch : word) {
        // Checked before each character, so a ninth row is caught at its first character, when
        // rank has reached -1.
        if (rank < 0) return "More than eight rows given.";
        if (ch == '/') {
            if (file != 8) return "Less than eight squares specified in a row.";
            --rank;
            file = 0;
            after_digit = false;
            continue;
        }
        if (file >= 8) return "More than eight squares specified in a row.";
        if (ch >= '1' && ch <= '8') {
            // Two digits in a row, such as "44", are rejected even when their sum fits.
            if (after_digit) return "Two concecutive numbers denoting free squares in same row.";
            file += ch - '0';
            // A run of empty squares must not carry the row off the board.
            if (file > 8) return "More than eight squares specified in a row.";
            after_digit = true;
            continue;
        }
        color::type c;
        pieces::type const t = piece_of_letter(ch, c);
        if (t == pieces::none) return "Invalid character in a row.";
        // For example 'k' at file 4 of the first row read sets bit 7 * 8 + 4 = 60.
        q.bitboards[c].b[t] |= 1ULL << (rank * 8 + file);
        ++file;
        after_digit = false;
    }
    return nullptr;
}

// Legal games never exceed these limits; beyond them the evaluation's tables (pawns on the edge
// ranks) and fixed move lists (too many pieces) are overrun.
char const* check_material(position const& q) {
    for (int side = color::white; side <= color::black; ++side) {
        if (q.bitboards[side].b[pieces::pawn] & (rank_1 | rank_8))
            return "Position has a pawn on the first or eighth row.";
    }
    for (int side = color::white; side <= color::black; ++side) {
        if (popcount(q.bitboards[side].b[pieces::pawn]) > 8)
            return "Position has more than eight pawns of one side.";
        uint64_t all = 0;
        // The union of all piece types gives the side's total piece count.
        for (int t = pieces::pawn; t <= pieces::king; ++t) all |= q.bitboards[side].b[t];
        if (popcount(all) > 16) return "Position has more than sixteen pieces of one side.";
    }
    return nullptr;
}

// An en-passant capture lands on its square: one that holds a piece would put two pieces on it.
void drop_occupied_en_passant(position& q) {
    if (q.can_en_passant && q.is_occupied_square(q.can_en_passant)) q.can_en_passant = 0;
}

}  // namespace

bool parse_fen_noclock(std::string const& fen, position& p, std::string* error) {
    std::istringstream in(fen);
    std::string placement, side, castling, en_passant;
    // All four fields must be present. Anything after them is never read, so clock fields are
    // ignored.
    if (!(in >> placement >> side >> castling >> en_passant))
        return fail(error, "String too short to be a legal FEN.");

    // Every field is read into this copy, so a failure at any step leaves p as it was. The first
    // failing field's reason is the one reported.
    position q = p;
    if (!read_side(side, q.c)) return fail(error, "Invalid side-to-move.");
    if (!read_castling(castling, q.castle)) return fail(error, "Invalid castling rights.");
    if (!read_en_passant(en_passant, q.can_en_passant)) return fail(error, "Invalid en-passant square.");
    if (char const* reason = read_placement(placement, q)) return fail(error, reason);

    if (popcount(q.bitboards[color::white].b[pieces::king]) != 1) {
        return fail(error, "Position needs to include exactly one white king.");
    }
    if (popcount(q.bitboards[color::black].b[pieces::king]) != 1) {
        return fail(error, "Position needs to include exactly one black king.");
    }
    if (char const* reason = check_material(q)) return fail(error, reason);

    q.update_derived();
    // The side not to move, whose king must not be attackable.
    color::type const waiting = q.other();
    // Kings side by side would have the side to move capture a king.
    bool const kings_touch = (possible_king_moves[q.king_pos[color::white]] >> q.king_pos[color::black]) & 1;
    if (kings_touch || detect_check(q, waiting)) return fail(error, "The side not to move is in check.");

    // Runs last, after the placement is known and the position has passed every test.
    drop_occupied_en_passant(q);
    p = q;
    return true;
}

std::string position_to_fen_noclock(position const& p) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int const square = rank * 8 + file;
            pieces::type const white = get_piece_on_square(p, color::white, square);
            pieces::type const black = get_piece_on_square(p, color::black, square);
            if (white == pieces::none && black == pieces::none) {
                ++empty;
                continue;
            }
            // A pending run of empty squares is written as one digit before the piece; a full run
            // is at most 8.
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            // White is looked up first, so if both sides somehow shared a square the white letter
            // would be written.
            fen += white != pieces::none ? white_letters[white] : black_letters[black];
        }
        if (empty) fen += static_cast<char>('0' + empty);
        // Rows are separated by '/' with none after the first rank.
        if (rank) fen += '/';
    }
    fen += p.c == color::white ? " w " : " b ";

    std::string rights;
    if (p.castle[color::white] & castles::kingside) rights += 'K';
    if (p.castle[color::white] & castles::queenside) rights += 'Q';
    if (p.castle[color::black] & castles::kingside) rights += 'k';
    if (p.castle[color::black] & castles::queenside) rights += 'q';
    fen += rights.empty() ? "-" : rights;

    fen += ' ';
    // 0 means no en-passant square, matching how the reader stores "-".
    if (p.can_en_passant) {
        // File from square % 8 and rank from square / 8, so square 20 is written "e3".
        fen += static_cast<char>('a' + p.can_en_passant % 8);
        fen += static_cast<char>('1' + p.can_en_passant / 8);
    } else {
        fen += '-';
    }
    return fen;
}
