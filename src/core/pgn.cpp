/*
 * Reads PGN games one at a time. pgn_reader::next pulls lines, treats tag lines as the start and
 * end marks of a game, and hands movetext lines to a movetext_reader bound to the game being
 * filled. The reader keeps its own position, starting from the initial setup. It walks each word
 * from its front, drops comments, variations, glyphs, check marks and move numbers, and plays what
 * remains on that position while appending it to the game. Comment and variation state carries
 * across the lines of one game, and a result or a fault stops the reader taking moves.
 */
#include "core/pgn.hpp"

#include <sstream>

#include "core/logger.hpp"
#include "core/notation.hpp"
#include "core/util.hpp"

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

bool is_result(std::string const& word) {
    return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "1/2" || word == "*";
}

// The state of one game's movetext across its lines.
class movetext_reader {
public:
    explicit movetext_reader(game& g) : g_(g) {}

    bool accepts_moves() const { return accepting_; }
    bool in_comment() const { return in_comment_; }
    void accept_moves() { accepting_ = true; }

    // The loop also tests accepting_, so a result or a fault ends the line. A false from read_word
    // (a ';' comment, a result, a fault) drops the words after it.
    void read_line(std::string const& line) {
        std::istringstream words(line);
        std::string word;
        while (accepting_ && words >> word) {
            if (!read_word(word, line)) return;
        }
    }

private:
    // Consumes the word from its front; false when the rest of the line is to be dropped.
    bool read_word(std::string word, std::string const& line) {
        // One word may hold several tokens, as in "12.Nf3" or "{note}e4". Each branch strips what
        // it knows from the front, and the loop goes on with the remainder until the word is empty
        // or handed to play.
        while (!word.empty()) {
            if (in_comment_) {
                // A comment may run across words and lines: without a '}' the whole word goes and
                // in_comment_ stays set.
                in_comment_ = !drop_through(word, '}');
            } else if (word[0] == ';') {
                return false;
            } else if (word[0] == '{') {
                word.erase(0, 1);
                in_comment_ = true;
            } else if (word[0] == '(') {
                word.erase(0, 1);
                // Tested before the variation branch, so a '(' inside a variation nests one level
                // deeper, and each ')' found below closes one level.
                ++variation_depth_;
            } else if (variation_depth_ > 0) {
                if (drop_through(word, ')')) --variation_depth_;
            } else if (is_result(word)) {
                accepting_ = false;
                return false;
            } else if (word == "+" || word == "#") {
                word.clear();
            } else if (word[0] == '$') {
                std::size_t digits = 1;
                while (digits < word.size() && is_digit(word[digits])) ++digits;
                // "$14" is dropped whole, while a '$' with no digit after it, such as "$x", is a
                // fault.
                if (digits == 1) return fail("Invalid token: " + word + "\nLine: " + line);
                word.erase(0, digits);
            } else if (is_digit(word[0])) {
                // Example: after 1. e4 e5 2. Nf3 (three plies) the expected prefix is "2...".
                // "2...Nc6" loses it and "Nc6" is played, while "3.Nc6" fails here.
                std::string const expected = expected_move_number();
                if (word.compare(0, expected.size(), expected) != 0) {
                    return fail("Invalid move number token: " + word + "\nExpected: " + expected);
                }
                word.erase(0, expected.size());
            } else {
                // Whatever remains is one move text, so play consumes the rest of the word.
                return play(word, line);
            }
        }
        return true;
    }

    // Drops the word up to and including `close`; whether it was there.
    static bool drop_through(std::string& word, char close) {
        std::size_t const at = word.find(close);
        word.erase(0, at == std::string::npos ? word.size() : at + 1);
        return at != std::string::npos;
    }

    std::string expected_move_number() const {
        bool const white_to_move = g_.moves_.size() % 2 == 0;
        // The number of plies decides the number and the dots: 4 plies give "3.", 5 give "3...".
        return std::to_string(g_.moves_.size() / 2 + 1) + (white_to_move ? "." : "...");
    }

    bool play(std::string const& text, std::string const& line) {
        move m;
        std::string reason;
        // reason is filled only when the edition leaves the report to its caller; otherwise the
        // edition has written its own lines, and the report starts at "Invalid move".
        if (!parse_move_or_report(position_, text, m,
                                  [&reason](std::string const& r) { reason = r + '\n'; })) {
            return fail(reason + "Invalid move: " + text + "\nLine: " + line);
        }
        // The next move text is read against the position after this move.
        apply_move(position_, m);
        g_.moves_.push_back(m);
        return true;
    }

    bool fail(std::string const& report) {
        logger::err() << report;
        // Once accepting_ is cleared, read_line stops, and next skips movetext lines until a tag
        // line turns reading back on.
        accepting_ = false;
        return false;
    }

    game& g_;
    position position_;
    bool in_comment_ = false;
    int variation_depth_ = 0;
    bool accepting_ = true;
};

}  // namespace

bool pgn_reader::open(std::string const& file) {
    // An empty name is reported, but the result still comes from is_open.
    if (file.empty()) logger::err() << "No filename given";
    in_.open(file);
    return in_.is_open();
}

bool pgn_reader::next_line(std::string& line) {
    if (!pushback_.empty()) {
        // The swap hands over the held line without a copy but leaves the caller's old text in
        // pushback_, hence the clear.
        line.swap(pushback_);
        pushback_.clear();
        return true;
    }
    return static_cast<bool>(std::getline(in_, line));
}

bool pgn_reader::next(game& g) {
    g.p_ = position();
    g.moves_.clear();
    // A fresh reader per call starts in the initial position, outside any comment or variation.
    movetext_reader reader(g);
    std::string line;
    while (next_line(line)) {
        bool const started = !g.moves_.empty();
        if (line.empty()) {
            // A blank line ends a game only once it has moves, so blank lines between the tags and
            // the movetext are passed over.
            if (started) return true;
        } else if (line[0] == '[' && !reader.in_comment()) {
            // A tag line opens a game; after moves it belongs to the next one.
            if (started) {
                pushback_ = line;
                return true;
            }
            // This also turns reading back on after a game that failed before its first move. Its
            // moves are still empty, so the next game's moves fill the same g.
            reader.accept_moves();
        } else if (reader.accepts_moves()) {
            reader.read_line(line);
        }
    }
    // At end of file a game in progress still counts; the result is false only when no move was
    // read.
    return !g.moves_.empty();
}
