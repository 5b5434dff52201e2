#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/book.hpp"
#include "book_test_fixture.hpp"

// The arm edition's lookups: a row that does not fit the position stops the
// program without naming the reason, by key and by hash alike, and a
// transposition is found silently (book_rows_arm.cpp).

namespace {

using namespace book_fixture;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class book_rows : public book_test {};

::testing::Matcher<std::string const&> stopped(std::string const& query) {
    return abort_output("^Callback requested query abort\\.\nFailed query: SELECT data FROM position WHERE " +
                        query + "\n$");
}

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

TEST_F(book_rows, a_row_that_does_not_fit_stops_the_program_unexplained) {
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
        book b(d.path());
        EXPECT_EXIT(b.get_entries(g.p, g.history, false), aborted, stopped("pos = 'mC'")) << c.name;
        EXPECT_EXIT(b.get_entries(g.p), aborted, stopped("hash=" + std::to_string(e4.hash))) << c.name;
    }
}

// Another position's row under the same hash is no collision to pass over here.
TEST_F(book_rows, a_hash_collision_stops_the_program) {
    path_info const e4 = describe_path("e2e4");
    writer.add_row("zz", e4.hash, encode_records({{50, 5, 8}, {40, 5, 8}}));
    writer.add_position("e2e4", {{"c7c5", {-20, 11, 8}}});
    book b(dir.path());
    game const g = play("e2e4");
    EXPECT_EXIT(b.get_entries(g.p), aborted, stopped("hash=" + std::to_string(e4.hash)));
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
