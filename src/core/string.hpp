#ifndef VALKORINE_CORE_STRING_HPP
#define VALKORINE_CORE_STRING_HPP

// Small text helpers of the protocol loops and the self test.

#include <string>
#include <vector>

// The text before the first c; args receives the text after it (only that one
// separator is removed). Without c: the whole text, and args is emptied.
// str and args may be the same object.
std::string split(std::string const& str, std::string& args, char c = ' ');

// The words of the text, split at white space.
std::vector<std::string> tokenize(std::string const& str);

// Reads a number from the start of the text (leading blanks skipped; 0x for
// hexadecimal, a leading 0 for octal; trailing text ignored) and clamps it into
// [min, max]. False, with target untouched, when no number can be read or it
// overflows T. Provided for unsigned int and long long.
template <typename T>
bool to_int(std::string const& str, T& target, T min, T max);

// "true", "TRUE", "True", "1" and "false", "FALSE", "False", "0"; any other
// text returns false and leaves b unchanged.
bool to_bool(std::string const& s, bool& b);

#endif
