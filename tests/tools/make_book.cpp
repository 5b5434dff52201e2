// Writes an opening-book file for tests from a plain description; see
// README.md beside this file.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "book_fixture.hpp"
#include "core/logger.hpp"

namespace {

using namespace book_fixture;

// Strips blanks, tabs and carriage returns from both ends, so a description written with CRLF line
// ends reads like one with LF. An all-blank string gives an empty one: "  e2e4 \r" becomes "e2e4",
// "\t \r" becomes "".
std::string trim(std::string const& s) {
    auto const first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// std::stoi throws on text with no leading number; the check on `used` also rejects trailing
// characters ("30x" stops at 2 of 3). The range check keeps each value inside the record field it
// is cast to, so 40000 for a forecast throws instead of wrapping.
int to_number(std::string const& text, int low, int high) {
    std::size_t used = 0;
    int const value = std::stoi(text, &used);
    if (used != text.size() || value < low || value > high)
        throw std::invalid_argument("bad number: " + text);
    return value;
}

// "e2e4 30 12 [8]"
move_record parse_record(std::string const& text) {
    std::istringstream words(text);
    std::string move, forecast, depth, version = "8", extra;
    if (!(words >> move >> forecast >> depth))
        throw std::invalid_argument("expected: move forecast depth [version]");
    // A missing fourth word fails this read and leaves `version` at "8"; the read of `extra` then
    // fails too and throws nothing.
    words >> version;
    if (words >> extra) throw std::invalid_argument("too many words in record: " + text);
    return {move,
            {static_cast<std::int16_t>(to_number(forecast, -32768, 32767)),
             static_cast<std::uint8_t>(to_number(depth, 0, 255)),
             static_cast<std::uint8_t>(to_number(version, 0, 255))}};
}

// Two hex digits make one byte, in order: "00ff" gives {0x00, 0xff}. A pair like "0g" stops
// std::stoul after one digit, so `used` is 1 and the text is rejected.
std::vector<unsigned char> parse_hex(std::string const& hex) {
    if (hex.size() % 2 != 0) throw std::invalid_argument("odd number of hex digits: " + hex);
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        std::size_t used = 0;
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), &used, 16)));
        if (used != 2) throw std::invalid_argument("bad hex digits: " + hex);
    }
    return bytes;
}

// "raw KEY HASH HEX|NULL|EMPTY"
void add_raw(book_writer& writer, std::string const& line) {
    std::istringstream words(line);
    std::string word, key, hash, data;
    if (!(words >> word >> key >> hash >> data)) throw std::invalid_argument("expected: raw key hash data");
    std::optional<std::vector<unsigned char>> bytes;
    // EMPTY stands for a present but zero-length blob, which differs from NULL. It needs a word of
    // its own, because the stream never yields an empty word as hex.
    if (data == "EMPTY")
        bytes.emplace();
    else if (data != "NULL")
        bytes = parse_hex(data);
    // A hash that is not a number makes std::stoll throw; main then adds the line number.
    writer.add_row(key, std::stoll(hash), bytes);
}

void add_line(book_writer& writer, std::string const& line) {
    // rfind with position 0 tests only for the prefix "raw ".
    if (line.rfind("raw ", 0) == 0) return add_raw(writer, line);
    auto const colon = line.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("expected: path : records");
    std::string const path = trim(line.substr(0, colon));
    std::string const rest = trim(line.substr(colon + 1));
    // "queued" writes the position with NULL data and no records.
    if (rest == "queued") return writer.add_queued(path);
    std::vector<move_record> records;
    std::istringstream parts(rest);
    // Records are separated by commas, and empty pieces (a trailing comma) are skipped: "e2e4 30
    // 12, d2d4 20 10" gives two records. No records at all still writes every legal move with
    // default_record.
    for (std::string part; std::getline(parts, part, ',');)
        if (!trim(part).empty()) records.push_back(parse_record(trim(part)));
    writer.add_position(path, records);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        logger::err() << "usage: " << argv[0]
                      << " BOOK_FILE [DESCRIPTION_FILE]  (description on stdin without one)";
        return 2;
    }
    // Replaying a path needs these tables, so they are built before the first line is read.
    init_engine_tables();
    std::ifstream file;
    if (argc == 3) {
        file.open(argv[2]);
        if (!file) {
            logger::err() << "cannot read " << argv[2];
            return 1;
        }
    }
    std::istream& in = argc == 3 ? file : std::cin;
    try {
        bool damaged = false;
        {
            // The file is replaced and given its table even when the description is empty.
            book_writer writer(argv[1]);
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                line = trim(line);
                if (line.empty() || line[0] == '#') continue;
                // "damaged" may appear anywhere; it is applied once, after all rows are written.
                if (line == "damaged") {
                    damaged = true;
                    continue;
                }
                try {
                    add_line(writer, line);
                } catch (std::exception const& e) {
                    throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
                }
            }
        }
        // After the writer has closed the file: every row is in it.
        if (damaged) damage_pages(argv[1]);
    } catch (std::exception const& e) {
        logger::err() << e.what();
        return 1;
    }
    return 0;
}
