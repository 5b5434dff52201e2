/*
 * Converts moves to text and reads typed text back into a move. The output forms are a padded or
 * plain coordinate form, long algebraic (e7e8q) and short algebraic, which inspects the position
 * for rival pieces. Reading strips one check mark and handles castling words directly. Otherwise
 * it fills a move_pattern from the text and matches that pattern against every legal move from
 * calculate_moves. Exactly one match is found, and none or several return an error status with a
 * diagnostic.
 */
#include "core/notation.hpp"

#include "core/detect_check.hpp"
#include "core/magic.hpp"
#include "core/moves.hpp"
#include "core/platform.hpp"
#include "core/tables.hpp"
#include "core/util.hpp"

namespace {

// Seven entries indexed by pieces::type up to the king; callers check the range before indexing.
constexpr char const* piece_letters[] = {"", "", "N", "B", "R", "Q", "K"};
// The king entry is empty, so a promotion value equal to the king adds no suffix.
constexpr char const* promotion_suffixes[] = {"", "", "=N", "=B", "=R", "=Q", ""};
// Lower-case letters for the fifth character of long algebraic text, as in e7e8q.
constexpr char const* long_algebraic_promotions[] = {"", "", "n", "b", "r", "q", ""};

// One bit on each a-file square; shifting it left by a file number gives that file.
constexpr uint64_t file_a = 0x0101010101010101ULL;

bool valid_piece(pieces::type t) { return t >= pieces::pawn && t <= pieces::king; }

// Squares run a1 = 0 to h8 = 63, with file = square % 8 and rank = square / 8; square 12 gives 'e'
// and '2'.
char file_letter(int square) { return static_cast<char>('a' + square % 8); }
char rank_digit(int square) { return static_cast<char>('1' + square / 8); }

void append_square(std::string& text, int square) {
    text += file_letter(square);
    text += rank_digit(square);
}

// Castles are stored as king moves; only king-side ones land on g1 (6) or g8 (62), so any other
// castle target counts as queen side.
bool is_king_side_castle(move const& m) { return m.target == 6 || m.target == 62; }

bool captures(move const& m) { return m.captured_piece != pieces::none; }

char const* promotion_suffix(move const& m) {
    // The range test keeps the index inside the seven-entry table.
    pieces::type const t = m.promotion();
    return t <= pieces::king ? promotion_suffixes[t] : "";
}

// File or rank, or both, of the moving piece when another piece of its kind also reaches the
// target (pins not considered), then the capture mark and the target. The counts take every own
// piece of the kind on that file or rank, reachable or not, so the text may say more than needed
// but never names two moves.
void add_disambiguation(position const& p, move const& m, uint64_t possible_moves, std::string& ret) {
    // possible_moves is computed from the target square, so ANDed with these pieces it gives the
    // rivals of this kind that reach the target.
    uint64_t const own = p.bitboards[p.c].b[m.piece];
    if (popcount(possible_moves & own) > 1) {
        uint64_t const file = file_a << (m.source % 8);
        uint64_t const rank = 0xffULL << (m.source / 8 * 8);
        // Example: knights on b1 and f3 both reach d2; only one knight stands on the b-file,
        // giving Nbd2. With knights on b1 and b3 the file is shared, but b1 is alone on rank 1,
        // giving N1d2.
        if (popcount(own & file) == 1) {
            ret += file_letter(m.source);
        } else if (popcount(own & rank) == 1) {
            ret += rank_digit(m.source);
        } else {
            append_square(ret, m.source);
        }
    }
    // The capture mark goes after any disambiguation, as in Nbxd2.
    if (captures(m)) ret += 'x';
    append_square(ret, m.target);
}

std::string pawn_san(position const& p, move const& m) {
    std::string ret;
    // A pawn move without capture is only its target plus any promotion: e4 or e8=Q.
    if (!captures(m)) {
        append_square(ret, m.target);
        return ret + promotion_suffix(m);
    }
    // The colour comes from whose piece stands on the source square, not from p.c.
    color::type const c = (p.bitboards[color::white].b[0] >> m.source) & 1 ? color::white : color::black;
    ret += file_letter(m.source);
    ret += 'x';
    ret += file_letter(m.target);
    // "exd" names the capture unless two enemy pieces on that file are within reach of our pawns.
    uint64_t const contested =
        p.bitboards[opponent(c)].b[0] & (file_a << (m.target % 8)) & p.bitboards[c].b[7];
    // With more than one such piece the rank digit is added, so exd becomes exd5.
    if (popcount(contested) > 1) ret += rank_digit(m.target);
    return ret + promotion_suffix(m);
}

// Candidate test of read_move_text: every part that the text fixes must agree.
struct move_pattern {
    // A field left at none or -1 places no constraint on a candidate.
    pieces::type piece = pieces::none;
    pieces::type promotion = pieces::none;
    int source_file = -1;
    int source_rank = -1;
    int target_file = -1;
    int target_rank = -1;
    // separator records any of x, : or -; only x also sets capture, so - and : accept captures
    // without requiring one.
    bool separator = false;
    bool capture = false;

    bool any_coordinate() const {
        return source_file >= 0 || source_rank >= 0 || target_file >= 0 || target_rank >= 0;
    }
    bool all_coordinates() const {
        return source_file >= 0 && source_rank >= 0 && target_file >= 0 && target_rank >= 0;
    }

    // Example: Nbd2 holds knight, source_file 1, target_file 3 and target_rank 1, and matches a
    // knight move from any b-file square to d2.
    bool matches(move const& m) const {
        return (piece == pieces::none || m.piece == piece) && (!capture || captures(m)) &&
               (source_file < 0 || m.source % 8 == source_file) &&
               (source_rank < 0 || m.source / 8 == source_rank) &&
               (target_file < 0 || m.target % 8 == target_file) &&
               (target_rank < 0 || m.target / 8 == target_rank) &&
               (promotion == pieces::none || m.promotion() == promotion);
    }

    // Builds the not_valid diagnostic; files print as letters but ranks as their 0-based index, so
    // rank 4 shows as 3.
    std::string describe() const {
        std::string text = "Parsed:";
        auto add = [&text](char const* name, std::string const& value) {
            text += name;
            text += value;
        };
        if (source_file >= 0) add(" source_file=", std::string(1, static_cast<char>('a' + source_file)));
        if (source_rank >= 0) add(" source_rank=", std::to_string(source_rank));
        if (target_file >= 0) add(" target_file=", std::string(1, static_cast<char>('a' + target_file)));
        if (target_rank >= 0) add(" target_rank=", std::to_string(target_rank));
        if (promotion != pieces::none) add(" promotion=", std::to_string(promotion) + "\n");
        add(" capture=", capture ? "1" : "0");
        return text;
    }
};

// Lower-case b is left out so that a trailing b stays a file; take_promotion decides the bishop
// cases by position.
pieces::type promotion_of_letter(char ch) {
    switch (ch) {
        case 'q':
        case 'Q':
            return pieces::queen;
        case 'r':
        case 'R':
            return pieces::rook;
        case 'B':
            return pieces::bishop;
        case 'n':
        case 'N':
            return pieces::knight;
        default:
            return pieces::none;
    }
}

// Only upper-case letters name pieces, so a leading lower-case b is read as a file.
pieces::type piece_of_letter(char ch) {
    switch (ch) {
        case 'B':
            return pieces::bishop;
        case 'K':
            return pieces::king;
        case 'N':
            return pieces::knight;
        case 'P':
            return pieces::pawn;
        case 'Q':
            return pieces::queen;
        case 'R':
            return pieces::rook;
        default:
            return pieces::none;
    }
}

bool is_file_letter(char ch) { return ch >= 'a' && ch <= 'h'; }

// Takes a promotion off the end of the text. A lower-case "b" is a file everywhere except after
// "=" and as the fifth character of long algebraic text (a7b8b).
pieces::type take_promotion(std::string& text) {
    if (text.empty()) return pieces::none;
    char const last = text.back();
    // The test treats pieces::none as false. An optional '=' before the letter is dropped too, so
    // e8=Q and e8Q both leave e8.
    if (pieces::type const t = promotion_of_letter(last)) {
        text.pop_back();
        if (!text.empty() && text.back() == '=') text.pop_back();
        return t;
    }
    // For e8=b, a lower-case b after '=' is a bishop, and both characters are removed.
    if (text.size() > 2 && last == 'b' && text[text.size() - 2] == '=') {
        text.resize(text.size() - 2);
        return pieces::bishop;
    }
    // For a7b8b, a five-character text starting with a file letter has a bishop promotion as its
    // fifth character. A shorter text such as axb keeps its b as a file.
    if (text.size() == 5 && is_file_letter(text[0]) && last == 'b') {
        text.pop_back();
        return pieces::bishop;
    }
    return pieces::none;
}

// Reads the coordinates and marks left after the piece letter; false on text that names no move.
bool read_coordinates(std::string const& text, std::size_t from, move_pattern& pattern) {
    // Each character must be a separator, a file letter or a rank digit; any other character
    // rejects the text.
    for (std::size_t i = from; i < text.size(); ++i) {
        char const ch = text[i];
        if (ch == 'x' || ch == ':' || ch == '-') {
            // A second separator names no move.
            if (pattern.separator) return false;
            pattern.separator = true;
            pattern.capture = pattern.capture || ch == 'x';
        } else if (is_file_letter(ch)) {
            // A file letter fills the source only before any separator, source file or source
            // rank. In e2e4 the second e goes to the target; in R1e2 the e goes to the target
            // because rank 1 came first.
            if (pattern.target_file >= 0) return false;
            bool const source = !pattern.separator && pattern.source_file < 0 && pattern.source_rank < 0;
            (source ? pattern.source_file : pattern.target_file) = ch - 'a';
        } else if (ch >= '1' && ch <= '8') {
            // Digits follow the same rule, except that a target file already read sends the digit
            // to the target: in Nbd2 the d makes 2 the target rank.
            if (pattern.target_rank >= 0) return false;
            bool const source = !pattern.separator && pattern.source_rank < 0 && pattern.target_file < 0;
            (source ? pattern.source_rank : pattern.target_rank) = ch - '1';
        } else {
            return false;
        }
    }
    // A lone square read into the source is moved to the target by the caller.
    return true;
}

move_text_status read_castling(position const& p, bool king_side, move& m) {
    // Value-initialised, so every field not set below is zero.
    move castle{};
    castle.flags = move_flags::castle;
    castle.piece = pieces::king;
    // The king starts on e1 (4) or e8 (60) and moves two squares toward the g-file or the c-file.
    castle.source = p.c == color::white ? 4 : 60;
    castle.target = static_cast<unsigned char>(king_side ? castle.source + 2 : castle.source - 2);
    // Rights, empty squares and attacked squares are left to validate_move; m is written only when
    // it accepts.
    if (!validate_move(p, castle)) return move_text_status::not_valid;
    m = castle;
    return move_text_status::found;
}

}  // namespace

// With padding every result is eight characters wide. Castles are padded, pawn moves get a space
// where a piece letter would be, and moves without promotion get two trailing spaces where =Q
// would be: " e2-e4  " and "Ng1-f3  ".
std::string move_to_string(move const& m, bool padding) {
    if (m.flags & move_flags::castle) {
        if (is_king_side_castle(m)) return padding ? "   O-O  " : "O-O";
        return padding ? " O-O-O  " : "O-O-O";
    }
    std::string text;
    if (m.piece == pieces::pawn) {
        if (padding) text += ' ';
    } else if (valid_piece(m.piece)) {
        text += piece_letters[m.piece];
    }
    append_square(text, m.source);
    // 'x' whenever captured_piece is set, en passant included; '-' otherwise.
    text += captures(m) ? 'x' : '-';
    append_square(text, m.target);
    if (m.promotion() != pieces::none) {
        text += promotion_suffix(m);
    } else if (padding) {
        text += "  ";
    }
    return text;
}

std::string move_to_long_algebraic(move const& m) {
    std::string text;
    append_square(text, m.source);
    append_square(text, m.target);
    pieces::type const t = m.promotion();
    // Only values up to the king index the table; a move without promotion adds nothing, so e2e4
    // stays four characters.
    if (t <= pieces::king) text += long_algebraic_promotions[t];
    return text;
}

std::string move_to_san(position const& p, move const& m) {
    // Castling is tested before the piece switch because castles are stored as king moves.
    if (m.flags & move_flags::castle) return is_king_side_castle(m) ? "O-O" : "O-O-O";
    // Pieces of both colours block the slider lookups below.
    uint64_t const occupancy = p.bitboards[color::white].b[0] | p.bitboards[color::black].b[0];
    std::string ret;
    switch (m.piece) {
        case pieces::pawn:
            return pawn_san(p, m);
        case pieces::knight:
            ret = "N";
            // Looked up from the target square, these sets hold every square from which a piece of
            // that kind reaches the target, which is what add_disambiguation counts against.
            add_disambiguation(p, m, possible_knight_moves[m.target], ret);
            return ret;
        case pieces::bishop:
            ret = "B";
            add_disambiguation(p, m, bishop_magic(m.target, occupancy), ret);
            return ret;
        case pieces::rook:
            ret = "R";
            add_disambiguation(p, m, rook_magic(m.target, occupancy), ret);
            return ret;
        case pieces::queen:
            ret = "Q";
            add_disambiguation(p, m, rook_magic(m.target, occupancy) | bishop_magic(m.target, occupancy),
                               ret);
            return ret;
        case pieces::king:
            // The king gets no disambiguation.
            ret = "K";
            if (captures(m)) ret += 'x';
            append_square(ret, m.target);
            return ret;
        // Any other piece value yields an empty string.
        default:
            return ret;
    }
}

// unknown_command and any unlisted status share the last message.
char const* move_text_error(move_text_status status) {
    switch (status) {
        case move_text_status::not_valid:
            return "Illegal move (not valid)";
        case move_text_status::ambiguous:
            return "Illegal move (ambigious)";
        case move_text_status::corrupt_state:
            return "Error (corrupt internal state): Got a move that does not have a source piece.";
        case move_text_status::unknown_command:
        default:
            return "Error (unknown command)";
    }
}

move_text_status read_move_text(position const& p, std::string const& line, move& m,
                                std::string& diagnostic) {
    diagnostic.clear();
    std::string text = line;
    // Only one trailing '+' or '#' is removed, so Qh5+ reads as Qh5.
    if (!text.empty() && (text.back() == '#' || text.back() == '+')) text.pop_back();

    // Castling words are tried before pattern parsing, spelled with either the digit zero or the
    // letter O.
    if (text == "0-0" || text == "O-O") return read_castling(p, true, m);
    if (text == "0-0-0" || text == "O-O-O") return read_castling(p, false, m);

    move_pattern pattern;
    pattern.promotion = take_promotion(text);
    // A promotion implies a pawn, so a leading piece letter after one makes the text unknown.
    if (pattern.promotion != pieces::none) pattern.piece = pieces::pawn;

    std::size_t coordinates_from = 0;
    if (!text.empty()) {
        if (pieces::type const t = piece_of_letter(text[0])) {
            if (pattern.piece != pieces::none) return move_text_status::unknown_command;
            pattern.piece = t;
            coordinates_from = 1;
        }
    }
    if (!read_coordinates(text, coordinates_from, pattern)) return move_text_status::unknown_command;

    // Only a full source and target may name a piece without its letter (e2e4, e1g1).
    if (pattern.piece == pieces::none && !pattern.all_coordinates()) pattern.piece = pieces::pawn;
    // Without a separator, a lone square is the target: e4, Nf3.
    if (!pattern.separator && pattern.target_file < 0 && pattern.target_rank < 0) {
        // For e4 the square read as source becomes the target, and the source is cleared so that
        // any pawn reaching e4 matches.
        pattern.target_file = pattern.source_file;
        pattern.target_rank = pattern.source_rank;
        pattern.source_file = pattern.source_rank = -1;
    }
    // Empty text, or a piece letter without a square, names no move.
    if (!pattern.any_coordinate()) return move_text_status::unknown_command;

    move_info moves[max_moves] = {};
    move_info* end = moves;
    // Matching only legal moves means the text can never select an illegal one.
    calculate_moves(p, end, check_map(p));

    move candidates[max_moves];
    std::size_t count = 0;
    for (move_info const* it = moves; it != end; ++it) {
        // One generated move with a piece outside pawn to king ends the whole search with
        // corrupt_state.
        if (!valid_piece(it->m.piece)) return move_text_status::corrupt_state;
        if (pattern.matches(it->m)) candidates[count++] = it->m;
    }
    if (count == 0) {
        // No match: the diagnostic lists what the text fixed.
        diagnostic = pattern.describe();
        return move_text_status::not_valid;
    }
    // Several matches, such as Nd2 with knights on b1 and f3: each candidate is listed in the
    // padded form.
    if (count > 1) {
        diagnostic = "Candiates:";
        for (std::size_t i = 0; i < count; ++i) {
            diagnostic += '\n';
            diagnostic += move_to_string(candidates[i], true);
        }
        return move_text_status::ambiguous;
    }
    m = candidates[0];
    return move_text_status::found;
}
