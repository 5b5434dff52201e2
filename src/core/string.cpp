/*
 * Text helpers built on std::string and istringstream: splitting at one separator, tokenizing at
 * white space, parsing clamped integers and parsing booleans.
 */
#include "core/string.hpp"

#include <sstream>

std::string split(std::string const& str, std::string& args, char c) {
    std::string::size_type const pos = str.find(c);
    if (pos == std::string::npos) {
        // The word is copied before args is cleared, since str and args may be the same object.
        std::string word = str;
        args.clear();
        return word;
    }
    std::string word = str.substr(0, pos);
    args = str.substr(pos + 1);
    return word;
}

std::vector<std::string> tokenize(std::string const& str) {
    std::vector<std::string> words;
    std::istringstream in(str);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

template <typename T>
bool to_int(std::string const& str, T& target, T min, T max) {
    std::istringstream in(str);
    // Only skipws: with no base flag set, the prefix chooses the base.
    in.flags(std::ios::skipws);
    T value;
    in >> value;
    if (in.fail()) return false;
    // With min 1 and max 16, "40" is read as 40 and stored as 16.
    if (value < min) value = min;
    if (value > max) value = max;
    target = value;
    return true;
}

// Only these two instantiations exist, so other types fail to link.
template bool to_int<unsigned int>(std::string const&, unsigned int&, unsigned int, unsigned int);
template bool to_int<long long>(std::string const&, long long&, long long, long long);

bool to_bool(std::string const& s, bool& b) {
    if (s == "true" || s == "TRUE" || s == "True" || s == "1") {
        b = true;
        return true;
    }
    if (s == "false" || s == "FALSE" || s == "False" || s == "0") {
        b = false;
        return true;
    }
    return false;
}
