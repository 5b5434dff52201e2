/*
 * Covers the book's read side and its on-disk format: how move paths become row keys, how
 * four-byte records decode, the order of moves and entries, the printed table, and how lookups and
 * queueing behave when the file is missing, foreign, read-only, damaged, or refuses a write. The
 * rows helper reads the table through its own read-only SQLite connection, so tests see exactly
 * what the book committed. Engine tables are built once for the whole binary by a global
 * environment.
 */
#include "book/book.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "book/book_lookup.hpp"
#include "book_test_fixture.hpp"

namespace {

using namespace book_fixture;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class core_tables : public ::testing::Environment {
    void SetUp() override { init_engine_tables(); }
};
// Registered during static initialisation, so gtest owns the environment and runs its SetUp before
// the first test.
auto const* const tables = ::testing::AddGlobalTestEnvironment(new core_tables);

// Rows of the book table, read behind the engine's back: key, hash, data
// ("NULL" or the hex bytes).
std::vector<std::string> rows(std::string const& file) {
    sqlite3* db = nullptr;
    // A read-only connection keeps the check from creating or altering the file.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> result;
    // Ordered by key length, then key, so a queued path's parent positions come before it.
    sqlite3_exec(
        db,
        "SELECT pos, hash, CASE WHEN data IS NULL THEN 'NULL' ELSE hex(data) END FROM position ORDER BY "
        "length(pos), pos",
        [](void* out, int, char** t, char**) {
            // Each row becomes key, hash, and either NULL or hex data, separated by spaces.
            static_cast<std::vector<std::string>*>(out)->push_back(std::string(t[0]) + " " + t[1] + " " +
                                                                   t[2]);
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

std::string row(std::string_view path, std::string_view data) {
    path_info const info = describe_path(path);
    return info.key + " " + std::to_string(info.hash) + " " + std::string(data);
}

TEST(book_key, moves_become_source_and_target_characters) {
    EXPECT_EQ(book::history_to_string({}), "");
    EXPECT_EQ(describe_path("e2e4").key, "mC");
    EXPECT_EQ(describe_path("e2e4 e7e5 g1f3").key, "mC0Kgv");
    // Ten moves give twenty characters, two per move; a knight returning to a square reuses that
    // square's character, as in "bq" and "qb".
    EXPECT_EQ(describe_path("g1f3 g8f6 b1a3 h7h6 a3b1 h6h5 b1a3 h8h7 a3b1 h7h8").key, "gv,Tbq3VqbVNbq.3qb3.");

    game const g = play("e2e4 e7e5 g1f3");
    // The iterator overload starts after e2e4, leaving e7e5 and g1f3.
    EXPECT_EQ(book::history_to_string(g.history.begin() + 1, g.history.end()), "0Kgv");

    // The promotion piece is not part of the key.
    for (char piece : std::string("nbrq")) {
        game const promoted = play("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8" + std::string(1, piece));
        // All four promotions on a8 give the same two characters, which is why positions after a
        // promotion cannot be stored or replayed.
        EXPECT_EQ(move_to_book_string(promoted.history.back()), "X4");
    }
}

TEST(book_records, four_bytes_each_little_endian) {
    struct case_t {
        std::vector<unsigned char> bytes;
        std::vector<int> expected;  // forecast, depth, version per record
    };
    // A record is a little-endian int16 forecast, then depth and version bytes: 0x19 0x00 is 25;
    // 0x18 0x79 is 0x7918 = 31000; 0x68 0x86 is 0x8668 = 34408, read signed as -31128.
    case_t const cases[] = {
        {{}, {}},
        {{0x19, 0x00, 12, 8}, {25, 12, 8}},
        {{0xff, 0xff, 255, 0, 0x18, 0x79, 3, 7}, {-1, 255, 0, 31000, 3, 7}},
        {{0x68, 0x86, 1, 8}, {-31128, 1, 8}},
    };
    for (case_t const& c : cases) {
        std::vector<book_entry> entries;
        EXPECT_TRUE(decode_entries(c.bytes.data(), c.bytes.size(), entries));
        std::vector<int> got;
        for (book_entry const& e : entries)
            got.insert(got.end(), {e.forecast, e.search_depth, e.eval_version});
        EXPECT_EQ(got, c.expected);
        // Decoding fills only the numbers; moves stay empty for the caller to pair by index.
        for (book_entry const& e : entries) EXPECT_TRUE(e.m.empty());
    }
    std::vector<book_entry> entries;
    unsigned char const six[6] = {};
    // Six bytes are not a multiple of four, so decoding fails and adds nothing.
    EXPECT_FALSE(decode_entries(six, 6, entries));
    EXPECT_TRUE(entries.empty());
}

TEST(book_order, records_follow_squares_then_promotion_piece) {
    std::vector<move> moves;
    for (char piece : std::string("qrbn")) {
        game const promoted = play("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8" + std::string(1, piece));
        moves.push_back(promoted.history.back());
    }
    moves.push_back(play("e2e4").history.back());
    moves.push_back(play("d2d4").history.back());
    std::sort(moves.begin(), moves.end(), BookMoveSort());
    std::vector<std::string> names;
    for (move const& m : moves) names.push_back(move_text(m));
    // Plain moves sort by squares; the four promotions share squares and then follow n, b, r, q.
    EXPECT_EQ(names, (std::vector<std::string>{"d2d4", "e2e4", "b7a8n", "b7a8b", "b7a8r", "b7a8q"}));

    std::vector<book_entry> entries(4);
    entries[0].forecast = 10;
    entries[1].forecast = 30;
    entries[1].search_depth = 12;
    entries[2].forecast = 30;
    entries[2].search_depth = 9;
    entries[3].forecast = -5;
    std::sort(entries.begin(), entries.end());
    std::vector<int> order;
    for (book_entry const& e : entries) order.insert(order.end(), {e.forecast, e.search_depth});
    // Higher forecast first; of the two 30s the shallower search (9) comes first, the same
    // preference folding shows.
    EXPECT_EQ(order, (std::vector<int>{30, 9, 30, 12, 10, 0, -5, 0}));
}

TEST(book_table, one_line_per_entry_with_folded_ones_marked) {
    std::vector<book_entry> entries(3);
    entries[0] = {play("e2e4").history.back(), 25, 12, 8};
    entries[1] = {play("g1f3").history.back(), -310, 3, 0};
    game const promotion = play("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6");
    entries[2] = {play("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q").history.back(), 31000, 1, 8};
    // Version 0 marks a folded record, shown as yes under In book; moves print in algebraic
    // notation.
    EXPECT_EQ(entries_to_string(position(), {entries[0], entries[1]}),
              "  Move     Forecast   In book\n"
              "    e4     25 @ 12      \n"
              "   Nf3   -310 @  3   yes\n");
    EXPECT_EQ(entries_to_string(promotion.p, {entries[2]}),
              "  Move     Forecast   In book\n"
              " bxa=Q  31000 @  1      \n");
    // The header is printed even when there are no entries.
    EXPECT_EQ(entries_to_string(position(), {}), "  Move     Forecast   In book\n");
}

TEST_F(book_test, a_missing_book_is_closed_and_silent) {
    temp_dir empty;
    CaptureStderr();
    book b(empty.path());
    EXPECT_FALSE(b.is_open());
    EXPECT_TRUE(b.get_entries(position(), {}, true).empty());
    EXPECT_TRUE(b.get_entries(position()).empty());
    b.mark_for_processing(play("e2e4").history);
    EXPECT_EQ(GetCapturedStderr(), "");
    // Opening a missing book creates no file in the directory.
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    EXPECT_FALSE(b.open(empty.path()));
}

TEST_F(book_test, entries_come_best_first_with_their_moves) {
    writer.add_position("", {{"e2e4", {30, 12, 8}}, {"d2d4", {30, 10, 8}}, {"g1f3", {20, 8, 0}}});
    book b(dir.path());
    ASSERT_TRUE(b.is_open());
    CaptureStderr();
    auto const entries = b.get_entries(position(), {}, false);
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_EQ(entries.size(), 20u);
    std::vector<std::string> best = texts(entries);
    best.resize(4);
    // d2d4 precedes e2e4 on the shallower depth; unnamed moves carry the writer's default
    // -1000@1/8 and rank after the named ones.
    EXPECT_EQ(best,
              (std::vector<std::string>{"d2d4 30@10/8", "e2e4 30@12/8", "g1f3 20@8/0", "b1a3 -1000@1/8"}));
    // Whole legal moves, as the generator makes them.
    game const e4 = play("e2e4");
    // The returned move equals the generator's, piece included, not just its squares.
    EXPECT_EQ(entries[1].m, e4.history.back());
    EXPECT_EQ(entries[1].m.piece, pieces::pawn);

    b.close();
    EXPECT_FALSE(b.is_open());
    EXPECT_TRUE(b.get_entries(position(), {}, true).empty());
    // open on the same directory makes the book usable again after close.
    EXPECT_TRUE(b.open(dir.path()));
    EXPECT_EQ(b.get_entries(position(), {}, false).size(), 20u);
}

TEST_F(book_test, queued_positions_are_passed_over) {
    writer.add_queued("e2e4");
    game const e4 = play("e2e4");
    book b(dir.path());
    CaptureStderr();
    // A NULL (queued) row holds no records, so even with the hash search nothing is returned.
    EXPECT_TRUE(b.get_entries(e4.p, e4.history, true).empty());
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(book_test, a_file_without_the_book_table_is_not_used) {
    struct case_t {
        std::string content;  // empty: an SQLite file with another table
        std::string reason;
    };
    case_t const cases[] = {
        {"", "no such table: position"},
        {"not a database, just text that is long enough to look like a header......................",
         "file is not a database"},
    };
    for (case_t const& c : cases) {
        temp_dir d;
        std::string const f = d.path() + "opening_book.db";
        if (c.content.empty()) {
            sqlite3* db = nullptr;
            sqlite3_open(f.c_str(), &db);
            sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        } else {
            std::ofstream(f) << c.content;
        }
        CaptureStderr();
        book b(d.path());
        EXPECT_FALSE(b.is_open());
        EXPECT_TRUE(b.get_entries(position()).empty());
        b.mark_for_processing(play("e2e4").history);
        EXPECT_FALSE(b.open(d.path()));
        std::string const line = "Opening book " + f + " not used: " + c.reason + "\n";
        // The line appears twice, once from the constructor and once from the explicit open; the
        // calls on the closed book in between add nothing.
        EXPECT_EQ(GetCapturedStderr(), line + line);
    }
}

TEST_F(book_test, queueing_adds_each_new_position_once) {
    writer.add_position("e2e4 e7e5 g1f3", {{"b8c6", {10, 6, 8}}});
    std::string const analysed = rows(file)[0];
    book b(dir.path());

    // An empty history queues nothing: the root is not inserted.
    b.mark_for_processing({});
    EXPECT_EQ(rows(file).size(), 1u);

    CaptureStderr();
    b.mark_for_processing(play("e2e4 e7e5 g1f3 b8c6").history);
    EXPECT_EQ(GetCapturedStderr(), "");
    // Every prefix of the game gets a NULL row, except the analysed one, which keeps its data.
    std::vector<std::string> const expected = {row("e2e4", "NULL"), row("e2e4 e7e5", "NULL"), analysed,
                                               row("e2e4 e7e5 g1f3 b8c6", "NULL")};
    EXPECT_EQ(rows(file), expected);

    // Queueing the same game again changes nothing, since each insert ignores an existing key.
    b.mark_for_processing(play("e2e4 e7e5 g1f3 b8c6").history);
    EXPECT_EQ(rows(file), expected);
}

TEST_F(book_test, a_book_that_cannot_be_written_answers_but_queues_nothing) {
#ifdef _WIN32
    // A read-only mode binds no user that can override it, and the tests run
    // under wine as root, with no user to drop to.
    GTEST_SKIP() << "file modes do not bind this user";
#endif
    writer.add_position("", {{"e2e4", {30, 12, 8}}});
    chmod(dir.path().c_str(), 0755);
    chmod(file.c_str(), 0444);
    // Run in a death-test child so drop_root affects only it; the lookup still answers and
    // mark_for_processing leaves the single row.
    EXPECT_EXIT(
        {
            drop_root();
            book b(dir.path());
            b.mark_for_processing(play("e2e4").history);
            bool const ok =
                b.is_open() && b.get_entries(position(), {}, false).size() == 20 && rows(file).size() == 1;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

// The first read of a damaged file closes the book, whichever ask it is;
// the asks after it find a closed book and say nothing.
TEST_F(book_test, a_book_with_damaged_pages_is_closed_by_its_first_read) {
    writer.add_position("", {{"e2e4", {30, 12, 8}}});
    writer.add_position("e2e4", {{"c7c5", {-20, 11, 8}}});
    damage_pages(file);
    game const e4 = play("e2e4");
    std::string const hash = std::to_string(describe_path("e2e4").hash);
    struct case_t {
        char const* name;
        std::string failed_query;
        std::function<void(book&)> ask;
    };
    case_t const cases[] = {
        {"by path, then by hash", "SELECT data FROM position WHERE pos = 'mC'",
         [&](book& b) { EXPECT_TRUE(b.get_entries(e4.p, e4.history, true).empty()); }},
        {"by hash", "SELECT data FROM position WHERE hash=" + hash,
         [&](book& b) { EXPECT_TRUE(b.get_entries(e4.p).empty()); }},
        {"queueing", "INSERT OR IGNORE INTO position (pos, hash) VALUES ('mC', " + hash + ");",
         [&](book& b) { b.mark_for_processing(e4.history); }},
    };
    // A fresh book per case, so each ask is the first read of the damaged file.
    for (case_t const& c : cases) {
        book b(dir.path());
        ASSERT_TRUE(b.is_open());
        CaptureStderr();
        c.ask(b);
        EXPECT_EQ(GetCapturedStderr(),
                  "Database failure\nError code: 11\nError string: database disk image is malformed\n"
                  "Failed query: " +
                      c.failed_query + "\n" + book_disabled)
            << c.name;
        EXPECT_FALSE(b.is_open()) << c.name;

        CaptureStderr();
        // Once closed, no ask touches the file or prints anything.
        for (case_t const& later : cases) later.ask(b);
        EXPECT_EQ(GetCapturedStderr(), "") << c.name;
    }
}

// A game is queued whole or not at all; the failed queueing leaves neither a
// transaction nor a lock behind, so the file can be written at once.
TEST_F(book_test, a_failed_queueing_closes_the_book_and_writes_nothing) {
    writer.add_position("", {{"e2e4", {30, 12, 8}}});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // A second connection installs a trigger that refuses the second move's row, so the first
    // move's insert succeeds and has to be rolled back.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON position WHEN NEW.pos = 'mC0K' "
                           "BEGIN SELECT RAISE(ABORT, 'queue refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<std::string> const before = rows(file);
    book b(dir.path());
    CaptureStderr();
    b.mark_for_processing(play("e2e4 e7e5").history);
    // Error code 19 is SQLite's constraint code, which RAISE(ABORT) produces.
    EXPECT_EQ(GetCapturedStderr(),
              "Database failure\nError code: 19\nError string: queue refused\n"
              "Failed query: INSERT OR IGNORE INTO position (pos, hash) VALUES ('mC0K', " +
                  std::to_string(describe_path("e2e4 e7e5").hash) + ");\n" + book_disabled);
    EXPECT_FALSE(b.is_open());
    // Not even e2e4's row remains: the whole game was queued in one transaction.
    EXPECT_EQ(rows(file), before);
    // BEGIN IMMEDIATE needs the write lock, so its success shows the book did not keep it.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

}  // namespace
