#ifndef VALKORINE_CORE_CONFIG_HPP
#define VALKORINE_CORE_CONFIG_HPP

// The process-wide settings: defaults, overwritten from the command line at
// start-up and by the protocol front ends at run time. Not locked: written on
// the main thread only, read by the search while no one writes.

#include <cstdint>
#include <string>

#include "core/time.hpp"

class config {
public:
    config();

    // Reads the command line into this object and returns the command word
    // (empty when there is none). On an error the message goes to standard
    // error and the process ends with status 1.
    std::string init(int argc, char const** argv);

    // As init, but returns the error message instead of ending the process;
    // empty on success.
    std::string parse_command_line(int argc, char const* const* argv, std::string& command);

    // The program path up to and including its last '/'; unchanged without one.
    void init_book_dir(std::string const& program_path);

    uint32_t thread_count;
    uint32_t memory;
    uint32_t max_moves;
    int16_t depth;
    uint8_t quiescence_depth;
    duration time_limit;
    int32_t random_seed;
    std::string logfile;
    bool ponder;
    bool use_book;
    std::string book_dir;
    int32_t pawn_hash_table_size;
};

// The default thread count for a processor count, 0 meaning unknown.
uint32_t default_thread_count(uint32_t cpu_count);

// The default hash memory in MB for the physical memory in MiB.
uint32_t default_memory(int32_t system_memory);

extern config conf;

#endif
