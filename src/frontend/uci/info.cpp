#include "frontend/uci/info.hpp"

#include <sstream>

namespace valkorine::uci {

namespace {

// Search values: a side mated ply half-moves from the root scores ply - 31000,
// and anything beyond 30000 in size is a mate.
constexpr int mate_value = 31000;
constexpr int mate_threshold = 30000;

}  // namespace

template <typename T>
void info::set_value(std::string const& key, T const& value) {
    std::ostringstream text;
    text << value;
    values_.emplace_back(key, text.str());
}

template void info::set_value<std::string>(std::string const&, std::string const&);
template void info::set_value<int>(std::string const&, int const&);
template void info::set_value<long long>(std::string const&, long long const&);
template void info::set_value<unsigned long long>(std::string const&, unsigned long long const&);

void info::depth(unsigned long long plies) { set_value("depth", plies); }

void info::selective_depth(unsigned long long plies) { set_value("seldepth", plies); }

void info::node_count(unsigned long long nodes) { set_value("nodes", nodes); }

void info::score(int centipawns) { set_value("score cp", centipawns); }

void info::mate_in_n_moves(int moves) { set_value("score mate", moves); }

void info::time_spent(duration const& elapsed) {
    set_value("time", static_cast<long long>(elapsed.milliseconds()));
}

void info::nodes_per_second(unsigned long long nps) { set_value("nps", nps); }

void info::principal_variation(std::string const& pv) { set_value("pv", pv); }

void info::score_from_evaluation(int evaluation) {
    if (evaluation > mate_threshold) {
        // Own moves up to and including the mating one: a mate with the next
        // move (ply 1) is "mate 1".
        mate_in_n_moves((mate_value - evaluation + 1) / 2);
    } else if (evaluation < -mate_threshold) {
        mate_in_n_moves((-mate_value - evaluation) / 2);
    } else {
        score(evaluation);
    }
}

}  // namespace valkorine::uci
