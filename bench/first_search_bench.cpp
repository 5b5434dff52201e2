// The first search that a new user meets: a fresh engine process with its default table sizes,
// driven as a GUI drives it (uci, one thread, isready, position startpos moves e2e4,
// go movetime 2000), against the same session with a 16 MB transposition table. Its nodes per
// second show whether the first search pays for building its tables on its own clock. The runs
// alternate, so that a load change on the machine falls on both sides.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "bench.hpp"
#include "core/logger.hpp"
#include "core/time.hpp"

namespace {

constexpr int rounds = 3;

// The engine as a child process, its standard input and output on pipes, its standard error
// dropped.
class engine_process {
public:
    engine_process() {
        int to_child[2];
        int from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) std::abort();
        pid_ = fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            dup2(to_child[0], STDIN_FILENO);
            dup2(from_child[1], STDOUT_FILENO);
            if (std::FILE* null = std::freopen("/dev/null", "w", stderr); !null) _exit(127);
            close(to_child[0]);
            close(to_child[1]);
            close(from_child[0]);
            close(from_child[1]);
            execl(VALKORINE_ENGINE, VALKORINE_ENGINE, "uci", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        in_ = fdopen(to_child[1], "w");
        out_ = fdopen(from_child[0], "r");
    }

    ~engine_process() {
        send("quit");
        std::fclose(in_);
        std::fclose(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }

    engine_process(engine_process const&) = delete;
    engine_process& operator=(engine_process const&) = delete;

    void send(std::string const& line) {
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
    }

    // The next line of the engine's output; empty at its end.
    std::string read_line() {
        std::string line;
        for (int c = std::fgetc(out_); c != EOF && c != '\n'; c = std::fgetc(out_))
            line += static_cast<char>(c);
        return line;
    }

    // Reads up to and including a line that starts with prefix; returns it.
    std::string read_until(std::string const& prefix, std::string* last_info = nullptr) {
        for (;;) {
            std::string const line = read_line();
            if (line.empty() && std::feof(out_)) return line;
            if (last_info && line.rfind("info ", 0) == 0) *last_info = line;
            if (line.rfind(prefix, 0) == 0) return line;
        }
    }

private:
    pid_t pid_;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
};

struct first_search {
    duration ready_wait;  // from isready to readyok
    double nodes_per_second = 0;
};

// The value after `key ` in an info line; 0 when absent.
unsigned long long info_value(std::string const& line, std::string const& key) {
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (word == key) {
            unsigned long long value = 0;
            words >> value;
            return value;
        }
    }
    return 0;
}

first_search run_session(std::vector<std::string> const& options) {
    engine_process engine;
    engine.send("uci");
    engine.read_until("uciok");
    engine.send("setoption name Threads value 1");
    for (std::string const& option : options) engine.send(option);

    first_search result;
    timestamp const asked;
    engine.send("isready");
    engine.read_until("readyok");
    result.ready_wait = timestamp() - asked;

    engine.send("position startpos moves e2e4");
    engine.send("go movetime 2000");
    std::string last_info;
    engine.read_until("bestmove", &last_info);
    unsigned long long const nodes = info_value(last_info, "nodes");
    unsigned long long const ms = info_value(last_info, "time");
    if (ms > 0) result.nodes_per_second = static_cast<double>(nodes) * 1000.0 / static_cast<double>(ms);
    return result;
}

void print(char const* label, first_search const& s) {
    std::ostringstream line;
    line << "  " << label << ": " << std::fixed << std::setprecision(0) << s.nodes_per_second / 1000
         << " k nodes/s, readyok after " << s.ready_wait.milliseconds() << " ms";
    logger::out() << line.str();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void run() {
    std::vector<double> defaults;
    std::vector<double> small;
    for (int round = 0; round < rounds; ++round) {
        first_search const d = run_session({});
        print("default hash", d);
        first_search const s = run_session({"setoption name Hash value 16"});
        print("16 MB hash  ", s);
        defaults.push_back(d.nodes_per_second);
        small.push_back(s.nodes_per_second);
    }
    double const ratio = median(small) > 0 ? median(defaults) / median(small) : 0;
    std::ostringstream line;
    line << "first search (1 thread, movetime 2000, median of " << rounds << "): default hash " << std::fixed
         << std::setprecision(0) << median(defaults) / 1000 << " k nodes/s, 16 MB hash "
         << median(small) / 1000 << " k nodes/s, ratio " << std::setprecision(2) << ratio;
    logger::out() << line.str();
}

bench::registrar const first_search_registrar("first_search", &run);

}  // namespace
