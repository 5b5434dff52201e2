#ifndef VALKORINE_FRONTEND_UCI_INFO_HPP
#define VALKORINE_FRONTEND_UCI_INFO_HPP

#include <string>
#include <utility>
#include <vector>

#include "core/time.hpp"

namespace valkorine::uci {

// One info line: key/value pairs in the order in which they were set.
class info {
public:
    using pair = std::pair<std::string, std::string>;

    void depth(unsigned long long plies);
    void selective_depth(unsigned long long plies);
    void node_count(unsigned long long nodes);
    void score(int centipawns);
    void mate_in_n_moves(int moves);
    void time_spent(duration const& elapsed);
    void nodes_per_second(unsigned long long nps);
    void principal_variation(std::string const& pv);

    // An evaluation from the side to move's view, as "score mate" in moves
    // (positive: the engine mates with its n-th move, negative: it is mated
    // after n moves of the opponent) or else as "score cp".
    void score_from_evaluation(int evaluation);

    std::vector<pair> const& values() const { return values_; }

private:
    template <typename T>
    void set_value(std::string const& key, T const& value);

    std::vector<pair> values_;
};

}  // namespace valkorine::uci

#endif
