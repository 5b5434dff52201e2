#ifndef VALKORINE_TESTS_SEARCH_WAIT_FOR_HPP
#define VALKORINE_TESTS_SEARCH_WAIT_FOR_HPP

#include <atomic>
#include <chrono>
#include <thread>

// Waits until `done()` holds, or for ten seconds: long enough to show a wait that never ends.
template <typename condition>
void wait_until(condition done) {
    for (int waited_ms = 0; waited_ms < 10000 && !done(); ++waited_ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until `flag` is set, or for ten seconds.
inline void wait_for(std::atomic<bool> const& flag) {
    wait_until([&] { return flag.load(); });
}

#endif
