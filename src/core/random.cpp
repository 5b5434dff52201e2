/*
 * Draws bytes and 64-bit values from precomputed_random_data through two cursors that share one
 * mutex; push and pop save and restore both cursors as one pair on a stack.
 */
#include "core/random.hpp"

#include <cstdlib>
#include <vector>

#include "core/logger.hpp"
#include "core/unix.hpp"

namespace {

uint64_t random_unsigned_char = 0;
uint64_t random_unsigned_long_long_pos = 0;
mutex m;
std::vector<uint64_t> stack;

}  // namespace

void init_random(unsigned long long seed) {
    random_unsigned_char = seed;
    random_unsigned_long_long_pos = (seed + 3840) % precomputed_random_data_size;
}

uint64_t get_random_unsigned_long_long() {
    scoped_lock lock(m);
    // The cursor moves before the read, so the first draw after init_random starts 8 bytes past
    // the seeded place; past size - 9 it restarts at 0, which keeps all eight bytes inside the
    // table.
    random_unsigned_long_long_pos += 8;
    if (random_unsigned_long_long_pos > precomputed_random_data_size - 9) random_unsigned_long_long_pos = 0;
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | precomputed_random_data[random_unsigned_long_long_pos + i];
    return value;
}

unsigned char get_random_unsigned_char() {
    scoped_lock lock(m);
    ++random_unsigned_char;
    // A seed of 31199 or more makes the first byte draw read index 0.
    if (random_unsigned_char > precomputed_random_data_size - 1) random_unsigned_char = 0;
    return precomputed_random_data[random_unsigned_char];
}

void push_rng_state() {
    scoped_lock lock(m);
    stack.push_back(random_unsigned_char);
    stack.push_back(random_unsigned_long_long_pos);
}

void pop_rng_state() {
    scoped_lock lock(m);
    if (stack.size() < 2) {
        lock.unlock();
        logger::err() << "Cannot pop rng state if empty";
        std::exit(1);
    }
    // Popped in the reverse order of the push, because the 64-bit cursor was pushed last.
    random_unsigned_long_long_pos = stack.back();
    stack.pop_back();
    random_unsigned_char = stack.back();
    stack.pop_back();
}
