#ifndef VALKORINE_TESTS_SEARCH_WAIT_FOR_HPP
#define VALKORINE_TESTS_SEARCH_WAIT_FOR_HPP

#include <atomic>
#include <chrono>
#include <thread>

// Waits until `flag` reads `wanted`, or for ten seconds: long enough to show a wait that never ends.
inline void wait_for(std::atomic<bool> const& flag, bool wanted = true) {
    for (int waited_ms = 0; waited_ms < 10000 && flag.load() != wanted; ++waited_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

#endif
