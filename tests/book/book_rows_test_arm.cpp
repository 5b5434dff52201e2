#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.hpp"
#include "book_test_fixture.hpp"

// The arm edition's lookups: a row that does not fit the position stops the
// query without naming the reason, by key and by hash alike, and a
// transposition is found silently (book_rows_arm.cpp).

namespace {

using namespace book_fixture;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class book_rows : public book_test {};

TEST_F(book_rows, a_transposition_is_found_silently) {
    writer.add_position("d2d4 g8f6 c2c4 e7e6", {{"b1c3", {15, 9, 8}}});
    // Fool's mate: no legal move is left, and no record either.
    path_info const mate = describe_path("f2f3 e7e5 g2g4 d8h4");
    writer.add_row(mate.key, mate.hash, std::vector<unsigned char>{});
    book b(dir.path());

    game const other = play("c2c4 e7e6 d2d4 g8f6");
    game const fools_mate = play("f2f3 e7e5 g2g4 d8h4");
    CaptureStderr();
    auto const entries = b.get_entries(other.p, other.history, true);
    EXPECT_TRUE(b.get_entries(fools_mate.p).empty());
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(texts(entries)[0], "b1c3 15@9/8");
}

// The lookup that meets such a row closes the book.
TEST_F(book_rows, a_row_that_does_not_fit_closes_the_book_unexplained) {
    struct case_t {
        char const* name;
        std::vector<unsigned char> data;
    };
    case_t const cases[] = {
        {"size", {1, 2, 3, 4, 5, 6}},
        {"count", encode_records({{1, 1, 8}, {2, 2, 8}})},
    };
    path_info const e4 = describe_path("e2e4");
    game const g = play("e2e4");
    for (case_t const& c : cases) {
        temp_dir d;
        {
            book_writer w(d.path() + "opening_book.db");
            w.add_row(e4.key, e4.hash, c.data);
        }
        for (bool const by_hash : {false, true}) {
            book b(d.path());
            CaptureStderr();
            EXPECT_TRUE((by_hash ? b.get_entries(g.p) : b.get_entries(g.p, g.history, true)).empty());
            EXPECT_EQ(GetCapturedStderr(),
                      stopped_and_disabled(by_hash ? "hash=" + std::to_string(e4.hash) : "pos = 'mC'"))
                << c.name << " " << by_hash;
            EXPECT_FALSE(b.is_open());
        }
    }
}

// Another position's row under the same hash is no collision to pass over here.
TEST_F(book_rows, a_hash_collision_closes_the_book) {
    path_info const e4 = describe_path("e2e4");
    writer.add_row("zz", e4.hash, encode_records({{50, 5, 8}, {40, 5, 8}}));
    writer.add_position("e2e4", {{"c7c5", {-20, 11, 8}}});
    book b(dir.path());
    game const g = play("e2e4");
    CaptureStderr();
    EXPECT_TRUE(b.get_entries(g.p).empty());
    EXPECT_EQ(GetCapturedStderr(), stopped_and_disabled("hash=" + std::to_string(e4.hash)));
    EXPECT_FALSE(b.is_open());
}

// One book file serves every edition: this one marks its searched records 7,
// and reads those of the others as they are.
TEST_F(book_rows, records_of_any_version_read_back_as_stored) {
    EXPECT_EQ(eval_version, 7);
    writer.add_position("", {{"e2e4", {30, 12, 8}}, {"d2d4", {20, 12, eval_version}}, {"g1f3", {10, 8, 0}}});
    book b(dir.path());
    std::vector<std::string> best = texts(b.get_entries(position(), {}, false));
    best.resize(3);
    EXPECT_EQ(best, (std::vector<std::string>{"e2e4 30@12/8", "d2d4 20@12/7", "g1f3 10@8/0"}));
}

}  // namespace
