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

// The line with which a lookup or the queueing of a game closes a book that
// failed it.
inline std::string const book_disabled = "Opening book disabled after an error; searching without it\n";

// The lines of a query that a row callback stopped, then the closing line.
inline std::string stopped_and_disabled(std::string const& query) {
    return "Callback requested query abort.\nFailed query: SELECT data FROM position WHERE " + query + "\n" +
           book_disabled;
}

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
