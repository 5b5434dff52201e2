#include "frontend/uci/go_parameters.hpp"

#include "core/string.hpp"

namespace valkorine::uci {

// This edition plans every clock for the same number of moves: "movestogo" is
// no keyword here, so it and its number are skipped like any unknown word.
calculate_mode::type parse_go(std::string const& params, position_time& t) {
    std::vector<std::string> const words = tokenize(params);
    bool ok = true;
    for (std::size_t i = 0; ok && i < words.size(); ++i) read_clock_word(words, i, t, ok);
    return params.find("infinite") != std::string::npos ? calculate_mode::infinite : calculate_mode::normal;
}

}  // namespace valkorine::uci
