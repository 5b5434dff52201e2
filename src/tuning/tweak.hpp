#ifndef VALKORINE_TUNING_TWEAK_HPP
#define VALKORINE_TUNING_TWEAK_HPP

#include <cstddef>
#include <string>

// The test positions: one FEN without clocks per line, appended by the
// generator, read by the self test and the tuner. Relative to the working
// directory.
inline constexpr char test_positions_path[] = "test/testpositions.txt";

// Appends lines to a test-position file. The file is opened and closed for
// every line, so a generator stopped from outside leaves only whole lines.
class test_position_file {
public:
    explicit test_position_file(std::string path) : path_(std::move(path)) {}

    // False when the file cannot be opened (a missing "test" directory, as a
    // rule). The first failure says so on standard error; later ones are
    // silent, since the generator goes on playing.
    bool append(std::string const& line);

private:
    std::string path_;
    bool reported_ = false;
};

// An index below n (n > 0) from the shared random source and the C library's
// rand() together, so that neither a fixed seed nor the unseeded C library
// alone repeats the draws.
std::size_t random_index(std::size_t n);

// The "tweakgen" mode: plays short games against itself for ever, ten random
// plies and then the search's moves, and appends each game's final position
// to the test-position file. Ends the process with status 1 when the
// transposition table cannot be had or the search returns an illegal move.
[[noreturn]] void generate_test_positions();

#endif
