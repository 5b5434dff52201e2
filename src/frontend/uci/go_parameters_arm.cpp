#include "frontend/uci/go_parameters.hpp"

#include <cstddef>
#include <vector>

#include "core/string.hpp"

namespace valkorine::uci {

namespace {

// Stores the number after a clock word; false when there is none to read.
bool read_clock(std::vector<std::string> const& words, std::size_t& i, position_time& t,
                void (position_time::*set)(duration const&)) {
    long long ms = 0;
    bool const ok = ++i < words.size() && read_clock_milliseconds(words[i], ms);
    (t.*set)(duration::milliseconds(ms));
    return ok;
}

}  // namespace

// This edition plans every clock for the same number of moves: "movestogo" is
// no keyword here, so it and its number are skipped like any unknown word.
calculate_mode::type parse_go(std::string const& params, position_time& t) {
    std::vector<std::string> const words = tokenize(params);
    bool ok = true;
    for (std::size_t i = 0; ok && i < words.size(); ++i) {
        std::string const& word = words[i];
        if (word == "wtime") {
            ok = read_clock(words, i, t, &position_time::set_white_time);
        } else if (word == "btime") {
            ok = read_clock(words, i, t, &position_time::set_black_time);
        } else if (word == "winc") {
            ok = read_clock(words, i, t, &position_time::set_white_increment);
        } else if (word == "binc") {
            ok = read_clock(words, i, t, &position_time::set_black_increment);
        } else if (word == "movetime") {
            ok = read_clock(words, i, t, &position_time::set_movetime);
        }
    }
    return params.find("infinite") != std::string::npos ? calculate_mode::infinite : calculate_mode::normal;
}

}  // namespace valkorine::uci
