/*
 * Builds the start-up tables with a fixed random seed, then runs each registered measurement in
 * name order, or only those whose name equals a command-line argument; several measurements under
 * one name all run.
 */
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "bench.hpp"
#include "core/eval_values.hpp"
#include "core/logger.hpp"
#include "core/magic.hpp"
#include "core/random.hpp"
#include "core/zobrist.hpp"

namespace {

// A function-local static is built on first use, so registrars constructed during other files'
// static initialisation find it ready.
std::multimap<std::string, bench::function>& registry() {
    static std::multimap<std::string, bench::function> entries;
    return entries;
}

}  // namespace

bench::registrar::registrar(std::string_view name, function run) { registry().emplace(name, run); }

int main(int argc, char const** argv) {
    init_magic();
    init_pst();
    eval_values::init();
    init_random(1);
    init_zobrist_tables();

    for (auto const& [name, run] : registry()) {
        bool const wanted =
            argc < 2 || std::any_of(argv + 1, argv + argc, [&](char const* a) { return name == a; });
        if (wanted) {
            run();
        }
    }
    return 0;
}
