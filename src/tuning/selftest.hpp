#ifndef VALKORINE_TUNING_SELFTEST_HPP
#define VALKORINE_TUNING_SELFTEST_HPP

// The "test" mode: fixed checks of the bit helpers, exchange evaluation, move
// notation, square tables, move generation, hashing and evaluation, then
// perft. Writes "Self test passed" and returns true; at the first failure it
// says what it found on standard error and aborts the process.
bool selftest();

#endif
