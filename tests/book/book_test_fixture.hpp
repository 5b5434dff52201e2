#ifndef VALKORINE_TESTS_BOOK_BOOK_TEST_FIXTURE_HPP
#define VALKORINE_TESTS_BOOK_BOOK_TEST_FIXTURE_HPP

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "book/book.hpp"
#include "book_fixture.hpp"
#include "support/aborted.hpp"

// What the book's tests share: a fresh book folder whose file a test fills.
namespace book_fixture {

inline auto const aborted = process_aborted();

// Entries as "move forecast@depth/version".
inline std::vector<std::string> texts(std::vector<book_entry> const& entries) {
    std::vector<std::string> result;
    for (book_entry const& e : entries)
        result.push_back(move_text(e.m) + " " + std::to_string(e.forecast) + "@" +
                         std::to_string(e.search_depth) + "/" + std::to_string(e.eval_version));
    return result;
}

class book_test : public ::testing::Test {
protected:
    temp_dir dir;
    std::string const file = dir.path() + "opening_book.db";
    book_writer writer{file};
};

}  // namespace book_fixture

#endif
