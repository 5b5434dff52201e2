/*
 * Checks get_entries against rows a plain path lookup does not find or that do not fit the
 * position: the same position reached by another move order, a foreign row sharing its hash, an
 * analysed position with no moves, and rows of the wrong size or count. Each test seeds rows
 * through the fixture's writer, opens a book on that directory, and compares the returned entries
 * and the exact stderr text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.hpp"
#include "book_test_fixture.hpp"

// How the standard edition's lookups treat rows that do not fit the position,
// and announce a transposition (book_rows.cpp).

namespace {

using namespace book_fixture;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class book_rows : public book_test {};

TEST_F(book_rows, another_move_order_is_found_by_hash) {
    writer.add_position("d2d4 g8f6 c2c4 e7e6", {{"b1c3", {15, 9, 8}}});
    game const other = play("c2c4 e7e6 d2d4 g8f6");
    book b(dir.path());

    CaptureStderr();
    // Without the hash search (last argument false) a different move order finds nothing, and
    // silently.
    EXPECT_TRUE(b.get_entries(other.p, other.history, false).empty());
    EXPECT_EQ(GetCapturedStderr(), "");

    CaptureStderr();
    auto const entries = b.get_entries(other.p, other.history, true);
    EXPECT_EQ(GetCapturedStderr(), "Found entry by transposition\n");
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(texts(entries)[0], "b1c3 15@9/8");
}

TEST_F(book_rows, a_row_that_does_not_fit_the_hash_is_a_collision) {
    game const e4 = play("e2e4");
    path_info const info = describe_path("e2e4");
    writer.add_row("zz", info.hash, encode_records({{50, 5, 8}, {40, 5, 8}}));
    writer.add_position("e2e4", {{"c7c5", {-20, 11, 8}}});
    book b(dir.path());
    CaptureStderr();
    // The foreign row under the same hash is passed over with a warning, and the lookup goes on to
    // e2e4's own row.
    auto const entries = b.get_entries(e4.p);
    EXPECT_EQ(GetCapturedStderr(), "Possible hash collision\nFound entry by transposition\n");
    ASSERT_EQ(entries.size(), 20u);
    EXPECT_EQ(texts(entries)[0], "c7c5 -20@11/8");
}

TEST_F(book_rows, a_position_without_moves_takes_an_empty_record_set) {
    // Fool's mate: no legal move is left.
    game const mate = play("f2f3 e7e5 g2g4 d8h4");
    path_info const info = describe_path("f2f3 e7e5 g2g4 d8h4");
    writer.add_row(info.key, info.hash, std::vector<unsigned char>{});
    book b(dir.path());
    CaptureStderr();
    // An empty row is a valid answer for zero legal moves: the path lookup is silent, and the hash
    // lookup adds only the transposition line.
    EXPECT_TRUE(b.get_entries(mate.p, mate.history, false).empty());
    EXPECT_TRUE(b.get_entries(mate.p).empty());
    EXPECT_EQ(GetCapturedStderr(), "Found entry by transposition\n");
}

// The lookup that meets such a row closes the book, by path or by hash; the
// lookup by path then does not go on by hash.
TEST_F(book_rows, a_corrupt_row_closes_the_book) {
    path_info const e4 = describe_path("e2e4");
    game const g = play("e2e4");
    std::string const by_path = "pos = 'mC'";
    std::string const by_hash = "hash=" + std::to_string(e4.hash);
    struct case_t {
        std::string name;
        std::vector<unsigned char> data;
        std::string message;
        bool by_hash;
    };
    std::vector<unsigned char> const two_records = encode_records({{1, 1, 8}, {2, 2, 8}});
    case_t const cases[] = {
        {"size by path", {1, 2, 3, 4, 5, 6}, "Wrong data size not multiple of 4: 6\n", false},
        {"size by hash", {1, 2, 3, 4, 5, 6}, "Wrong data size not multiple of 4: 6\n", true},
        {"count by path", two_records, "Corrupt book entry, expected 20 moves, got 2 moves.\n", false},
    };
    for (case_t const& c : cases) {
        temp_dir d;
        {
            book_writer w(d.path() + "opening_book.db");
            w.add_row(e4.key, e4.hash, c.data);
        }
        book b(d.path());
        CaptureStderr();
        // Each case must leave the book closed and print the query that stopped it.
        EXPECT_TRUE((c.by_hash ? b.get_entries(g.p) : b.get_entries(g.p, g.history, true)).empty()) << c.name;
        EXPECT_EQ(GetCapturedStderr(), c.message + stopped_and_disabled(c.by_hash ? by_hash : by_path))
            << c.name;
        EXPECT_FALSE(b.is_open()) << c.name;
    }
}

}  // namespace
