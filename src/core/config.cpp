/*
 * Holds the process's one configuration and fills it from the command line. The defaults come from
 * the processor count and the physical memory. Options are matched against a table whose entries
 * give each option's kind, accepted range and setter. They are read left to right until the first
 * argument not starting with '-', which must be the last and becomes the command.
 * parse_command_line returns problems as text, while init logs them and exits with status 1.
 */
#include "core/config.hpp"

#include <climits>
#include <cstdlib>

#include "core/logger.hpp"
#include "core/unix.hpp"

// Built during static initialisation, so get_cpu_count and get_system_memory run before main.
config conf;

// A count of 0, meaning unknown, falls back to one thread.
uint32_t default_thread_count(uint32_t cpu_count) { return cpu_count == 0 ? 1 : cpu_count; }

config::config()
    : thread_count(default_thread_count(get_cpu_count())),
      memory(default_memory(get_system_memory())),
      max_moves(0),
      depth(-1),
      quiescence_depth(40),
      time_limit(duration::hours(1)),
      random_seed(-1),
      ponder(false),
      use_book(true),
      pawn_hash_table_size(100) {}

// For "/usr/bin/engine" book_dir becomes "/usr/bin/". For a bare "engine" book_dir keeps whatever
// it held.
void config::init_book_dir(std::string const& program_path) {
    std::string::size_type const slash = program_path.rfind('/');
    if (slash != std::string::npos) book_dir = program_path.substr(0, slash + 1);
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads an option value the way atoi does (leading white space, a sign, then
// decimal digits up to the first other character; no digits reads as 0), but
// reports a number outside the range of int instead of making one up.
bool read_number(std::string const& text, long long& value) {
    // For example, "  -12x" gives -12 and "abc" gives 0, and both return true.
    std::string::size_type i = 0;
    while (i < text.size() && is_space(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Stopping past INT_MAX + 1 keeps a long digit string from overflowing long long. The + 1
        // lets "-2147483648" through, and the check below still rejects "2147483648".
        if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
    }
    value = negative ? -magnitude : magnitude;
    return value >= INT_MIN && value <= INT_MAX;
}

enum class option_kind { number, text, flag };

// min and max are checked only for numbers. apply receives the parsed number (0 for text and
// flags) and the raw value text (empty for flags).
struct option_spec {
    char const* name;
    option_kind kind;
    long long min;  // accepted range of a number
    long long max;
    void (*apply)(config& c, long long number, std::string const& text);
};

// In the order in which they are tested.
constexpr option_spec options[] = {
    {"--moves", option_kind::number, 0, INT_MAX,
     [](config& c, long long n, std::string const&) { c.max_moves = static_cast<uint32_t>(n); }},
    {"--threads", option_kind::number, 1, INT_MAX,
     [](config& c, long long n, std::string const&) { c.thread_count = static_cast<uint32_t>(n); }},
    {"--depth", option_kind::number, 1, 40,
     [](config& c, long long n, std::string const&) { c.depth = static_cast<int16_t>(n); }},
    {"--quiescence", option_kind::number, 1, 40,
     [](config& c, long long n, std::string const&) { c.quiescence_depth = static_cast<uint8_t>(n); }},
    {"--memory", option_kind::number, 1, INT_MAX,
     [](config& c, long long n, std::string const&) { c.memory = static_cast<uint32_t>(n); }},
    {"--seed", option_kind::number, -1, INT_MAX,
     [](config& c, long long n, std::string const&) { c.random_seed = static_cast<int32_t>(n); }},
    {"--logfile", option_kind::text, 0, 0,
     [](config& c, long long, std::string const& text) { c.logfile = text; }},
    {"--ponder", option_kind::flag, 0, 0, [](config& c, long long, std::string const&) { c.ponder = true; }},
    {"--nobook", option_kind::flag, 0, 0,
     [](config& c, long long, std::string const&) { c.use_book = false; }},
};

// Exact match only, so "--threads=4" is unknown.
option_spec const* find_option(std::string const& arg) {
    for (option_spec const& option : options) {
        if (arg == option.name) return &option;
    }
    return nullptr;
}

}  // namespace

// The option word is matched first and then its value is taken from the next argument. The value
// is taken even when it starts with '-', so "--seed -1" reads -1.
std::string config::parse_command_line(int argc, char const* const* argv, std::string& command) {
    command.clear();
    if (argc > 0) init_book_dir(argv[0]);

    int i = 1;
    // A lone "-" also enters the loop and is reported as an unknown argument.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        std::string const arg = argv[i];
        option_spec const* const option = find_option(arg);
        if (!option) return "Unknown argument " + arg;

        long long number = 0;
        std::string value;
        if (option->kind != option_kind::flag) {
            if (i + 1 >= argc) return "Missing argument to " + arg;
            value = argv[++i];
        }
        // The range is inclusive: "--depth 40" is accepted and "--depth 41" is invalid.
        if (option->kind == option_kind::number) {
            if (!read_number(value, number) || number < option->min || number > option->max)
                return "Invalid argument to " + arg;
        }
        // Options that come later overwrite earlier ones.
        option->apply(*this, number, value);
    }

    // At most one word may follow the options, and it must be the last argument.
    if (i < argc) {
        if (i != argc - 1) return "Command needs to be passed last on command-line.";
        command = argv[i];
    }
    return {};
}

// Returns only on success.
std::string config::init(int argc, char const** argv) {
    std::string command;
    std::string const error = parse_command_line(argc, argv, command);
    if (!error.empty()) {
        logger::err() << error;
        std::exit(1);
    }
    return command;
}
