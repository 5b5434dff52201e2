/*
 * Reads the "go" words left to right: clock words go to read_clock_word, "movestogo" to
 * read_moves_to_go, and anything else is skipped. The first unreadable number stops the loop.
 */
#include "frontend/uci/go_parameters.hpp"

#include "core/string.hpp"

namespace valkorine::uci {

namespace {

bool read_moves_to_go(std::vector<std::string> const& words, std::size_t& i, position_time& t) {
    unsigned long long n = 0;
    bool const ok = ++i < words.size() && read_move_count(words[i], n);
    t.set_moves_to_go(n);
    return ok;
}

}  // namespace

calculate_mode::type parse_go(std::string const& params, position_time& t) {
    std::vector<std::string> const words = tokenize(params);
    bool ok = true;
    for (std::size_t i = 0; ok && i < words.size(); ++i) {
        // read_clock_word may move i onto its number, so the loop's ++i then steps past that
        // number.
        if (!read_clock_word(words, i, t, ok) && words[i] == "movestogo") ok = read_moves_to_go(words, i, t);
    }
    return params.find("infinite") != std::string::npos ? calculate_mode::infinite : calculate_mode::normal;
}

}  // namespace valkorine::uci
