// Checks the moves an engine wrote in a UCI session against a model of the
// session's positions; see README.md beside this file.
//
//     valkorine_uci_model word|line INPUT_FILE OUTPUT_FILE
//
// INPUT_FILE holds the lines the GUI sent, OUTPUT_FILE what the engine wrote
// on standard output. "word": the engine was started with the command word
// "uci"; "line": it read the first line ("uci") itself. The input goes
// through the protocol's own reader into a plain model of the engine's game
// (set position, play moves, note each "go"). Then every "go" must have
// exactly one "bestmove", in order: a legal move, or "(none)" when its
// position has no legal move; and the principal variation of every info line
// before it must be a legal line from that position. Exits with 0, or 1 after
// naming each fault on standard error.

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/magic.hpp"
#include "core/moves.hpp"
#include "core/notation.hpp"
#include "core/string.hpp"
#include "core/util.hpp"
#include "frontend/uci/minimalistic_uci_protocol.hpp"

namespace {

using namespace valkorine::uci;

bool has_legal_move(position const& p) {
    move_info moves[max_moves];
    move_info* end = moves;
    calculate_moves(p, end, check_map(p));
    return end != moves;
}

// The legal move of p written as text, if there is one.
bool find_move(position const& p, std::string const& text, move& found) {
    move_info moves[max_moves];
    move_info* end = moves;
    calculate_moves(p, end, check_map(p));
    for (move_info const* m = moves; m != end; ++m) {
        if (move_to_long_algebraic(m->m) == text) {
            found = m->m;
            return true;
        }
    }
    return false;
}

bool find_move_text(position const& p, std::string const& text) {
    move found{};
    return find_move(p, text, found);
}

// The game as the engine should hold it: only what decides the positions.
class model_engine : public engine_interface {
public:
    // The position of every "go", in order.
    std::vector<position> searches;

    void new_game() override { pos_ = position(); }
    bool set_position(std::string const& fen) override {
        position p;
        if (!fen.empty() && !parse_fen_noclock(fen, p, nullptr)) return false;
        pos_ = p;
        return true;
    }
    void make_moves(std::string const& moves) override {
        for (std::string const& word : tokenize(moves)) {
            move m{};
            std::string diagnostic;
            if (read_move_text(pos_, word, m, diagnostic) != move_text_status::found) return;
            apply_move(pos_, m);
        }
    }
    void calculate(calculate_mode::type, position_time const&) override { searches.push_back(pos_); }
    void prepare() override {}
    void stop() override {}
    void quit() override {}
    std::string name() const override { return "model"; }
    std::string author() const override { return "model"; }
    unsigned long long get_hash_size() const override { return 4; }
    unsigned long long get_min_hash_size() const override { return 4; }
    void set_hash_size(unsigned long long) override {}
    unsigned int get_threads() const override { return 1; }
    unsigned int get_max_threads() const override { return 1024; }
    void set_threads(unsigned int) override {}
    bool use_book() const override { return false; }
    void use_book(bool) override {}

private:
    position pos_;
};

// Runs the session's input through the protocol reader; its answers and the
// move parser's diagnostics are not wanted here.
std::vector<position> replay(std::string const& input_file, bool already_got_init) {
    std::ifstream in(input_file, std::ios::binary);
    if (already_got_init) {
        std::string first;
        std::getline(in, first);
    }
    std::ostringstream sink;
    std::streambuf* const old_out = std::cout.rdbuf(sink.rdbuf());
    std::streambuf* const old_err = std::cerr.rdbuf(sink.rdbuf());
    minimalistic_uci_protocol protocol;
    model_engine engine;
    protocol.set_engine_interface(engine);
    protocol.thread_entry_point(already_got_init, in);
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    return engine.searches;
}

class checker {
public:
    explicit checker(std::vector<position> searches) : searches_(std::move(searches)) {}

    void line(std::string const& text) {
        if (text.starts_with("info ")) return info(text);
        if (text.starts_with("bestmove ")) return best_move(text);
    }

    int finish() {
        if (next_ != searches_.size()) fault("no bestmove for go number " + std::to_string(next_ + 1));
        return faults_ == 0 ? 0 : 1;
    }

private:
    void fault(std::string const& what) {
        ++faults_;
        logger::err() << what;
    }

    position const* current(std::string const& text) {
        if (next_ < searches_.size()) return &searches_[next_];
        fault("no go for: " + text);
        return nullptr;
    }

    void info(std::string const& text) {
        position const* root = current(text);
        std::string::size_type const at = text.find(" pv ");
        if (!root || at == std::string::npos) return;
        position p = *root;
        for (std::string const& word : tokenize(text.substr(at + 4))) {
            move m{};
            if (!find_move(p, word, m)) return fault("illegal move " + word + " in: " + text);
            apply_move(p, m);
        }
    }

    void best_move(std::string const& text) {
        position const* root = current(text);
        if (!root) return;
        ++next_;
        std::vector<std::string> const words = tokenize(text);
        // A root without a legal move is answered with "(none)", and only such a root.
        bool const answered = words.size() == 2 && (has_legal_move(*root) ? find_move_text(*root, words[1])
                                                                          : words[1] == "(none)");
        if (!answered) fault("illegal: " + text);
    }

    std::vector<position> searches_;
    std::size_t next_ = 0;
    int faults_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string const mode = argc == 4 ? argv[1] : "";
    if (mode != "word" && mode != "line") {
        logger::err() << "usage: " << argv[0] << " word|line INPUT_FILE OUTPUT_FILE";
        return 2;
    }
    init_magic();
    init_pst();
    eval_values::init();

    checker check(replay(argv[2], mode == "line"));
    std::ifstream out(argv[3], std::ios::binary);
    for (std::string text; std::getline(out, text);) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        check.line(text);
    }
    return check.finish();
}
