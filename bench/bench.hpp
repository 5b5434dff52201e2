#ifndef VALKORINE_BENCH_BENCH_HPP
#define VALKORINE_BENCH_BENCH_HPP

#include <string_view>

// A measurement registers itself with a file-level registrar:
//
//     bench::registrar const perft_start("perft", &run_perft);
//
// The benchmark program runs every registered measurement in name order, or
// only those named on its command line, after the start-up tables are built.
namespace bench {

using function = void (*)();

struct registrar {
    registrar(std::string_view name, function run);
};

}  // namespace bench

#endif
