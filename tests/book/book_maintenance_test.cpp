/*
 * Exercises the book's maintenance side against a real database file: entries written by
 * add_entries and update_entry, folding of values up the tree, hash rewriting, the listings of
 * queued and analysed positions, statistics, and the refusals and aborts each of these meets. Each
 * test seeds rows through book_writer, opens a book on the same directory, calls maintenance
 * methods, and checks the outcome through the book's own lookups and through rows read straight
 * from the file with read_rows and decode_entries. A folded record carries version 0 and a depth
 * one deeper than the child search it came from, which the expected strings encode. stderr is
 * captured around calls because the book reports refusals there with fixed wording.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.hpp"
#include "book/book_lookup.hpp"
#include "book_fixture.hpp"
#include "support/aborted.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"

namespace {

using namespace book_fixture;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

using record_map = std::map<std::string, std::string>;  // move -> "forecast@depth/version"

// Renders a record in the form the expected maps use, e.g. text(-20, 14, 7) gives "-20@14/7".
std::string text(int forecast, int depth, int version) {
    return std::to_string(forecast) + "@" + std::to_string(depth) + "/" + std::to_string(version);
}

// One entry per legal move of the position after `path`: the named ones as
// given, every other one with a value of its own, so that a record stored
// against the wrong move shows. Reversed, since the writers sort; the
// entries' versions are not the writers' to store.
std::vector<book_entry> entries_for(std::string_view path, std::vector<move_record> const& named = {}) {
    std::vector<book_entry> entries;
    for (move const& m : legal_moves(play(path).p)) {
        // Unnamed moves get a forecast that differs per move, -100 for the first generated, -101
        // for the second and so on, at depth 2, so two records swapped in storage give different
        // maps.
        record r{static_cast<std::int16_t>(-100 - static_cast<int>(entries.size())), 2, 0};
        for (move_record const& n : named)
            if (n.move == move_text(m)) r = n.value;
        // Every entry carries version 99 while as_searched expects eval_version, so a writer that
        // stored the caller's version would fail the comparison.
        entries.push_back({m, r.forecast, r.search_depth, 99});
    }
    // A writer that kept the caller's order instead of sorting would pair records with the wrong
    // moves, and the comparison would show it.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// The entries as a searched position's records hold them.
record_map as_searched(std::vector<book_entry> const& entries) {
    record_map result;
    for (book_entry const& e : entries)
        result[move_text(e.m)] = text(e.forecast, e.search_depth, eval_version);
    return result;
}

record_map as_map(std::vector<book_entry> const& entries) {
    record_map result;
    for (book_entry const& e : entries)
        result[move_text(e.m)] = text(e.forecast, e.search_depth, e.eval_version);
    return result;
}

// Scans every row for the key of `path` and returns nullopt when none matches, so callers that
// dereference the result rely on the row existing.
std::optional<stored_row> find_row(std::string const& file, std::string_view path) {
    std::string const key = describe_path(path).key;
    for (stored_row& r : read_rows(file))
        if (r.key == key) return r;
    return std::nullopt;
}

// The records of the position after `path` read straight from the file,
// record i against the i-th legal move in the book's order.
record_map stored(std::string const& file, std::string_view path) {
    auto const row = find_row(file, path);
    std::vector<move> const moves = legal_moves(play(path).p);
    // A missing row, a NULL (queued) row, or a record count other than the legal move count fails
    // the test and yields an empty map; at four bytes per record, 20 moves need 80 bytes.
    if (!row || !row->data || row->data->size() != 4 * moves.size()) {
        ADD_FAILURE() << "no row of " << moves.size() << " records for '" << path << "'";
        return {};
    }
    std::vector<book_entry> entries;
    decode_entries(row->data->data(), row->data->size(), entries);
    // Decoded records carry no move, so they are paired by index with the generated moves; a
    // record stored at the wrong index then shows up under the wrong move.
    for (std::size_t i = 0; i < moves.size(); ++i) entries[i].m = moves[i];
    return as_map(entries);
}

// Keys, hashes and data of every row, to show that nothing changed.
std::string snapshot(std::string const& file) {
    std::ostringstream s;
    for (stored_row const& r : read_rows(file)) {
        s << r.key << ' ' << r.hash << ' ';
        // NULL data prints the marker and no bytes, while an empty record set prints nothing after
        // the hash, so a queued row and an analysed position without moves stay distinct.
        if (!r.data) s << "NULL";
        for (unsigned char byte : r.data.value_or(std::vector<unsigned char>{})) s << int(byte) << ',';
        s << '\n';
    }
    return s.str();
}

std::string read_file(std::string const& name) {
    std::ifstream in(name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class maintenance_test : public ::testing::Test {
protected:
    // Engine tables are built before the test body plays any position.
    void SetUp() override { init_engine_tables(); }

    // Members initialise in declaration order: file reads dir's path and writer opens file, so
    // this order must be kept.
    temp_dir dir;
    std::string const file = dir.path() + "opening_book.db";
    book_writer writer{file};
};

TEST_F(maintenance_test, written_records_read_back_and_fold_up_the_tree) {
    book b(dir.path());
    std::string const log = dir.path() + "inserts.sql";
    // While a log is set, each successful add_entries appends its statement text, which the end of
    // the test compares.
    ASSERT_TRUE(b.set_insert_logfile(log));
    CaptureStderr();

    // The best reply occurs twice: the shallower search counts.
    auto const e4 = entries_for("e2e4", {{"e7e5", {25, 7, 0}}, {"c7c5", {25, 9, 0}}});
    ASSERT_TRUE(b.add_entries(play("e2e4").history, e4));
    EXPECT_EQ(stored(file, "e2e4"), as_searched(e4));
    // The stored hash is the one describe_path computes for the same path.
    EXPECT_EQ(find_row(file, "e2e4")->hash, describe_path("e2e4").hash);
    game const after_e4 = play("e2e4");
    EXPECT_EQ(as_map(b.get_entries(after_e4.p, after_e4.history, false)), as_searched(e4));

    // A parent written after its child takes over the child's value...
    auto const root = entries_for("", {{"e2e4", {40, 12, 0}}, {"g1f3", {10, 3, 0}}});
    ASSERT_TRUE(b.add_entries({}, root));
    record_map expected = as_searched(root);
    // The child's best is 25, reached at depths 7 and 9; the shallower one is taken, negated and
    // deepened by one, giving -25@8/0 and discarding the 40@12 passed in for e2e4.
    expected["e2e4"] = "-25@8/0";
    EXPECT_EQ(stored(file, ""), expected);

    // ... and a child written after its parent passes its value up.
    ASSERT_TRUE(b.add_entries(play("d2d4").history, entries_for("d2d4", {{"d7d5", {-15, 10, 0}}})));
    // d7d5 at -15@10 beats every filler record (-100 and below), so the root's d2d4 becomes
    // 15@11/0.
    expected["d2d4"] = "15@11/0";
    EXPECT_EQ(stored(file, ""), expected);
    // The book's own lookup returns the folded values, not only the raw rows.
    EXPECT_EQ(as_map(b.get_entries(position(), {}, false)), expected);
    EXPECT_EQ(GetCapturedStderr(), "");

    // Builds the text logged per add_entries: BEGIN TRANSACTION, then the INSERT OR REPLACE for
    // that position's key and hash with the data bound as :1.
    auto const insert = [](std::string_view path) {
        path_info const info = describe_path(path);
        return "BEGIN TRANSACTION;INSERT OR REPLACE INTO position (pos, hash, data) VALUES ('" + info.key +
               "', " + std::to_string(info.hash) + ", :1);";
    };
    EXPECT_EQ(read_file(log), insert("e2e4") + insert("") + insert("d2d4"));
    // An empty name returns false and stops logging: the g1f3 write below leaves the log
    // unchanged.
    EXPECT_FALSE(b.set_insert_logfile(""));
    ASSERT_TRUE(b.add_entries(play("g1f3").history, entries_for("g1f3")));
    EXPECT_EQ(read_file(log), insert("e2e4") + insert("") + insert("d2d4"));
}

TEST_F(maintenance_test, a_position_without_moves_folds_as_mate_or_stalemate) {
    struct case_t {
        std::string parent;
        std::string last;
        std::string folded;
    };
    case_t const cases[] = {
        {"f2f3 e7e5 g2g4", "d8h4", "31000@1/0"},
        {"e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6", "c8e6",
         "0@1/0"},
    };
    // Each case gets its own directory, so the previous case's rows cannot affect it.
    for (case_t const& c : cases) {
        temp_dir d;
        book_writer w(d.path() + "opening_book.db");
        // The parent is seeded so that writing the final position has a parent row to fold its
        // value into.
        w.add_position(c.parent, {});
        book b(d.path());
        std::string const path = c.parent + " " + c.last;
        // An empty entry list fits a position with no legal moves and is accepted.
        ASSERT_TRUE(b.add_entries(play(path).history, {})) << c.last;
        // An empty record set, not NULL: the position is analysed, not queued.
        auto const row = find_row(d.path() + "opening_book.db", path);
        ASSERT_TRUE(row && row->data) << c.last;
        EXPECT_TRUE(row->data->empty());
        // Mate folds into the mating move as 31000@1/0; the stalemate case folds to 0@1/0.
        EXPECT_EQ(stored(d.path() + "opening_book.db", c.parent)[c.last], c.folded);
        // Nothing is queued: the final position's row holds an empty set, not NULL.
        EXPECT_EQ(b.stats().total_queued, 0u);
    }
}

TEST_F(maintenance_test, entries_that_do_not_fit_the_position_write_nothing) {
    std::string const promotion = "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q";
    auto missing = entries_for("e2e4");
    // 19 entries for a position with 20 legal moves.
    missing.pop_back();
    auto doubled = entries_for("e2e4");
    // The count stays 20 but one move appears twice and another not at all.
    doubled[0] = doubled[1];
    std::vector<move> illegal = play("e2e4").history;
    // Repeating e2e4 as the second move is illegal, since the e2 pawn has already moved.
    illegal.push_back(illegal[0]);

    struct case_t {
        std::vector<move> history;
        std::vector<book_entry> entries;
        std::string message;
    };
    // The root's entries match the count after e2e4 (20 each) but name other moves, so only a
    // check of the moves themselves refuses them; the promotion path is refused because its key
    // cannot name the piece.
    case_t const cases[] = {
        {play("e2e4").history, missing, "Entries do not match the position's legal moves"},
        {play("e2e4").history, doubled, "Entries do not match the position's legal moves"},
        {play("e2e4").history, entries_for(""), "Entries do not match the position's legal moves"},
        {illegal, {}, "Move history holds an illegal move"},
        {play(promotion).history, entries_for(promotion), "Cannot store a position after a promotion"},
    };
    book b(dir.path());
    for (case_t const& c : cases) {
        CaptureStderr();
        EXPECT_FALSE(b.add_entries(c.history, c.entries));
        EXPECT_EQ(GetCapturedStderr(), c.message + "\n");
    }
    // A size of 0 shows that no refused call left any row behind.
    EXPECT_EQ(b.size(), 0u);
}

TEST_F(maintenance_test, update_entry_replaces_a_searched_record_and_folds) {
    writer.add_position("", {{"e2e4", {30, 12, 0}}});
    writer.add_position("e2e4", {{"e7e5", {-30, 11, 8}}});
    writer.add_position("e2e4 c7c5", {{"g1f3", {5, 6, 8}}});
    // The position after e2e4 e7e5 stays NULL, so updating one of its moves is refused as empty.
    writer.add_queued("e2e4 e7e5");
    // Two records where 20 legal moves exist, for the wrong-count refusal below.
    writer.add_row(describe_path("d2d4").key, describe_path("d2d4").hash,
                   encode_records({{1, 1, 8}, {2, 2, 8}}));
    book b(dir.path());
    // Plays `m` after `path` to obtain the generated move; the version is 0 whatever the caller
    // intends.
    auto const entry = [](std::string_view path, std::string_view m, std::int16_t forecast,
                          std::uint8_t depth) {
        game const g = play(std::string(path) + " " + std::string(m));
        return book_entry{g.history.back(), forecast, depth, 0};
    };

    CaptureStderr();
    ASSERT_TRUE(b.update_entry(play("e2e4").history, entry("e2e4", "e7e5", -20, 14)));
    EXPECT_EQ(stored(file, "e2e4")["e7e5"], text(-20, 14, eval_version));
    // The new -20@14 is now Black's best after e2e4, so the root's e2e4 becomes 20@15/0.
    EXPECT_EQ(stored(file, "")["e2e4"], "20@15/0");
    // The position after the move has records: its value wins.
    ASSERT_TRUE(b.update_entry(play("e2e4").history, entry("e2e4", "c7c5", 50, 9)));
    // The given 50@9 is overridden: the position after c7c5 has g1f3 at 5@6, so c7c5 becomes
    // -5@7/0.
    EXPECT_EQ(stored(file, "e2e4")["c7c5"], "-5@7/0");
    EXPECT_EQ(GetCapturedStderr(), "");

    struct case_t {
        std::string path;
        book_entry entry;
        std::string message;
    };
    // One rule per case: a NULL or absent row, a version-0 (folded) record at the root, a move not
    // legal in the given position, and a stored count differing from the legal moves (20 expected,
    // 2 stored).
    case_t const refused[] = {
        {"e2e4 e7e5", entry("e2e4 e7e5", "g1f3", 1, 1), "Cannot update empty entry"},
        {"g1f3", entry("g1f3", "g8f6", 1, 1), "Cannot update empty entry"},
        {"", entry("", "e2e4", 1, 1), "Cannot update folded entry"},
        {"", entry("e2e4", "e7e5", 1, 1), "Target move not found in all valid moves"},
        {"d2d4", entry("d2d4", "d7d5", 1, 1), "Wrong move count in position's data: 20 2"},
    };
    // The snapshot before the refusals must equal the one after: no partial write survives.
    std::string const before = snapshot(file);
    for (case_t const& c : refused) {
        CaptureStderr();
        EXPECT_FALSE(b.update_entry(play(c.path).history, c.entry));
        EXPECT_EQ(GetCapturedStderr(), c.message + "\n");
    }
    EXPECT_EQ(snapshot(file), before);
    // Every refusal rolled back: a new transaction can start.
    EXPECT_TRUE(b.add_entries(play("g1f3").history, entries_for("g1f3")));

    // After close, update_entry returns false and reports both the failed preparation and the
    // failed exec of its savepoint, each followed by the query.
    b.close();
    CaptureStderr();
    EXPECT_FALSE(b.update_entry({}, entry("", "e2e4", 1, 1)));
    std::string const failed = "Failed query: SAVEPOINT \"transaction\";\n";
    EXPECT_EQ(GetCapturedStderr(), "Trying to prepare statement on a database that is not open.\n" + failed +
                                       "Calling exec on an unprepared statement.\n" + failed);
}

TEST_F(maintenance_test, fold_goes_deepest_first) {
    {
        temp_dir d;
        book_writer w(d.path() + "opening_book.db");
        book b(d.path());
        CaptureStderr();
        // An empty book prints no progress dots.
        b.fold();
        EXPECT_EQ(GetCapturedStderr(), "Folding done\nComitting... done\n");
    }
    writer.add_position("", {{"e2e4", {0, 1, 8}}});
    writer.add_position("e2e4", {{"e7e5", {50, 9, 8}}});
    writer.add_position("e2e4 e7e5", {{"g1f3", {30, 5, 8}}});
    writer.add_queued("d2d4");
    book b(dir.path());
    CaptureStderr();
    b.fold();
    // Two dots, one for each of the two levels below the root that were folded.
    EXPECT_EQ(GetCapturedStderr(), "Folding.. done\nComitting... done\n");
    // Deepest first: g1f3 30@5 makes e7e5 -30@6, and only then is e2e4 folded, giving 30@7;
    // folding the root first would have used e7e5's 50@9 and given -50@10.
    EXPECT_EQ(stored(file, "e2e4")["e7e5"], "-30@6/0");
    EXPECT_EQ(stored(file, "")["e2e4"], "30@7/0");
}

TEST_F(maintenance_test, fold_stops_at_malformed_data) {
    struct case_t {
        std::vector<unsigned char> root;
        std::vector<unsigned char> child;
        std::string message;
    };
    // Twenty records fit the root's 20 legal moves.
    std::vector<unsigned char> const twenty = encode_records(std::vector<record>(20, record{1, 1, 8}));
    // First case: a 6-byte child, not a multiple of 4. Second: a valid child whose parent holds 2
    // records where 20 moves exist, so writing into the parent is refused.
    case_t const cases[] = {
        {twenty, {1, 2, 3, 4, 5, 6}, "Data has wrong size"},
        {encode_records({{1, 1, 8}, {2, 2, 8}}), twenty, "Wrong move count in parent position's data: 20 2"},
    };
    for (case_t const& c : cases) {
        temp_dir d;
        {
            book_writer w(d.path() + "opening_book.db");
            w.add_row("", describe_path("").hash, c.root);
            // "mC" is e2e4's key, so with e2e4's hash this row is the root's child.
            w.add_row("mC", describe_path("e2e4").hash, c.child);
        }
        book b(d.path());
        // The fold aborts the process; the failed query shows it was working on keys of length 2,
        // the one-move positions.
        EXPECT_EXIT(
            b.fold(), process_aborted(),
            abort_output("^Folding\\." + c.message +
                         "\nCallback requested query abort\\.\nFailed query: SELECT pos, data FROM position WHERE "
                         "length\\(pos\\) = 2 AND data IS NOT NULL\n$"));
    }
}

// The key of the position after `path` with its last "." (h8) written as
// "#", a character the book's keys never hold: taken for h8, it would still
// name that path.
std::string with_foreign_character(std::string_view path) {
    std::string key = describe_path(path).key;
    key[key.rfind('.')] = '#';
    return key;
}

// 3. Bxh8 leaves a position with no promotion on the way.
std::string const to_h8 = "b2b3 g7g5 c1b2 g8h6 b2h8";

TEST_F(maintenance_test, fold_stops_at_a_key_of_foreign_characters) {
    std::string const parent = "b2b3 g7g5 c1b2 g8h6";
    // The parent is seeded so the malformed child is met while folding into it.
    writer.add_position(parent, {});
    // Hash 5 is arbitrary; the record count fits the real position, so only the key is at fault.
    writer.add_row(with_foreign_character(to_h8), 5,
                   encode_records(std::vector<record>(legal_moves(play(to_h8).p).size(), record{1, 1, 8})));
    book b(dir.path());
    // Length 10 is five moves at two characters each: the fold reached the foreign key and aborted
    // there.
    EXPECT_EXIT(
        b.fold(), process_aborted(),
        abort_output("^Folding\\.Move history malformed\nCallback requested query abort\\.\n"
                     "Failed query: SELECT pos, data FROM position WHERE length\\(pos\\) = 10 AND data IS "
                     "NOT NULL\n$"));
}

// Rows of another format are no positions of this book: the listings and
// the new hashes pass them over, each with a line, and go on.
TEST_F(maintenance_test, rows_with_malformed_keys_are_passed_over) {
    std::string const after_h8 = to_h8 + " a7a6";
    std::string const foreign_analysed = with_foreign_character(after_h8);
    std::string const foreign_queued = with_foreign_character(to_h8);
    writer.add_position("", {});
    writer.add_row(
        foreign_analysed, 5,
        encode_records(std::vector<record>(legal_moves(play(after_h8).p).size(), record{1, 1, 8})));
    writer.add_row(foreign_queued, 6, std::nullopt);
    writer.add_row("mC0", 7, std::nullopt);                      // odd length
    writer.add_row(describe_path("d2d4").key, 8, std::nullopt);  // a hash to redo
    book b(dir.path());
    auto const passed_over = [](std::string const& key) {
        return "Row with a malformed key passed over: " + key + "\n";
    };

    CaptureStderr();
    // Queued rows are read shortest key first, so "mC0" (3 characters) is reported before the
    // foreign key; only d2d4 remains.
    std::list<work> const queued = b.get_unprocessed_positions();
    EXPECT_EQ(GetCapturedStderr(), passed_over("mC0") + passed_over(foreign_queued));
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().move_history, play("d2d4").history);

    CaptureStderr();
    // The analysed listing also reports the malformed NULL-data rows, yet returns only the root.
    std::list<book_entry_with_position> const analysed = b.get_all_entries();
    EXPECT_EQ(GetCapturedStderr(),
              passed_over(foreign_analysed) + passed_over(foreign_queued) + passed_over("mC0"));
    ASSERT_EQ(analysed.size(), 1u);
    EXPECT_TRUE(analysed.front().w.move_history.empty());

    CaptureStderr();
    b.redo_hashes();
    EXPECT_EQ(GetCapturedStderr(),
              passed_over(foreign_analysed) + passed_over(foreign_queued) + passed_over("mC0"));
    std::map<std::string, std::int64_t> hashes;
    for (stored_row const& r : read_rows(file)) hashes[r.key] = r.hash;
    // Malformed rows keep their seeded hashes 5, 6 and 7; the two valid rows get computed ones,
    // d2d4's replacing the seeded 8.
    EXPECT_EQ(hashes,
              (std::map<std::string, std::int64_t>{{"", describe_path("").hash},
                                                   {describe_path("d2d4").key, describe_path("d2d4").hash},
                                                   {foreign_analysed, 5},
                                                   {foreign_queued, 6},
                                                   {"mC0", 7}}));
}

// Unlike a lookup, which closes the book, a maintenance operation still
// ends the program at a database failure, before anything is committed.
TEST_F(maintenance_test, a_damaged_file_ends_the_maintenance) {
    writer.add_position("", {});
    writer.add_queued("e2e4");
    // Damaged after seeding and before opening: the book opens, and the first listing query fails.
    damage_pages(file);
    book b(dir.path());
    // Error code 11 is SQLite's corruption code; the query named is the queued listing, shortest
    // key first.
    EXPECT_EXIT(
        b.get_unprocessed_positions(), process_aborted(),
        abort_output("^Database failure\nError code: 11\nError string: database disk image is malformed\n"
                     "Failed query: SELECT pos FROM position WHERE data IS NULL ORDER BY LENGTH\\(pos\\) "
                     "ASC;\n$"));
}

TEST_F(maintenance_test, redo_hashes_rewrites_only_the_hashes) {
    // Hashes 1 and 2 are wrong and the third is already right: only hashes may change, never keys
    // or data.
    writer.add_row("", 1, encode_records(std::vector<record>(20, record{1, 1, 8})));
    writer.add_row("mC", 2, std::nullopt);
    writer.add_row("mC0K", describe_path("e2e4 e7e5").hash, std::nullopt);
    std::vector<stored_row> before = read_rows(file);
    book b(dir.path());
    b.redo_hashes();
    std::vector<stored_row> const after = read_rows(file);
    ASSERT_EQ(after.size(), 3u);
    std::string const paths[] = {"", "e2e4", "e2e4 e7e5"};
    // Rows are compared by index; key and data must be untouched and each hash must match its
    // path.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].hash, describe_path(paths[i]).hash);
        EXPECT_EQ(after[i].data, before[i].data);
    }
}

TEST_F(maintenance_test, listings_give_paths_hashes_and_positions) {
    writer.add_position("", {});
    writer.add_position("e2e4", {{"c7c5", {7, 8, 8}}});
    writer.add_queued("e2e4 e7e5 g1f3");
    writer.add_queued("d2d4");
    book b(dir.path());

    CaptureStderr();
    std::list<work> const queued = b.get_unprocessed_positions();
    EXPECT_EQ(GetCapturedStderr(), "");
    // Queued positions come back shortest key first: d2d4 before the three-move path.
    std::vector<std::string> const paths = {"d2d4", "e2e4 e7e5 g1f3"};
    ASSERT_EQ(queued.size(), paths.size());
    auto it = queued.begin();
    for (std::string const& path : paths) {
        game const g = play(path);
        work const& w = *it++;
        EXPECT_EQ(w.move_history, g.history);
        EXPECT_EQ(get_zobrist_hash(w.p), get_zobrist_hash(g.p));
        unsigned const n = static_cast<unsigned>(g.history.size());
        // The repetition history's root index equals the number of moves played.
        EXPECT_EQ(w.seen.root_position(), n);
        // Index k holds the hash after k moves; a lookup at ply k - n + 4 starts at index k.
        for (unsigned k = 0; k <= n; ++k) {
            // For d2d4 (n = 1): k = 0 checks the starting hash at ply 3, and k = 1 the hash after
            // d2d4 at ply 4.
            std::vector<move> const first(g.history.begin(), g.history.begin() + k);
            position p;
            for (move const& m : first) apply_move(p, m);
            EXPECT_TRUE(
                w.seen.is_two_fold(get_zobrist_hash(p), static_cast<int>(k) - static_cast<int>(n) + 4))
                << path << " " << k;
        }
    }

    std::list<book_entry_with_position> const analysed = b.get_all_entries();
    // Only the two analysed rows are listed; the deeper position comes first and queued rows are
    // absent.
    ASSERT_EQ(analysed.size(), 2u);
    EXPECT_EQ(analysed.front().w.move_history, play("e2e4").history);
    // Best first: c7c5's 7 outranks the default records of the other moves.
    EXPECT_EQ(analysed.front().entries[0].forecast, 7);
    EXPECT_TRUE(analysed.back().w.move_history.empty());
    EXPECT_EQ(analysed.back().entries.size(), 20u);

    // A key cannot name the promotion piece: such a position cannot be replayed.
    std::string const promotion = "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q";
    writer.add_queued(promotion);
    CaptureStderr();
    // The promotion path is in the file but skipped with a message, so the count stays 2.
    EXPECT_EQ(b.get_unprocessed_positions().size(), 2u);
    EXPECT_EQ(GetCapturedStderr(),
              "Position after a promotion passed over: " + describe_path(promotion).key + "\n");
}

TEST_F(maintenance_test, counts_and_statistics_by_depth) {
    writer.add_position("", {});
    writer.add_position("e2e4", {});
    writer.add_queued("e2e4 e7e5");
    book b(dir.path());
    // size counts every row, analysed or queued, the root included.
    EXPECT_EQ(b.size(), 3u);
    book_stats const s = b.stats();
    // Statistics are keyed by depth and leave out the root at depth 0: two depths, and totals of 1
    // each.
    ASSERT_EQ(s.data.size(), 2u);
    EXPECT_EQ(s.data.at(1).processed, 1u);
    EXPECT_EQ(s.data.at(1).queued, 0u);
    EXPECT_EQ(s.data.at(2).processed, 0u);
    EXPECT_EQ(s.data.at(2).queued, 1u);
    EXPECT_EQ(s.total_processed, 1u);
    EXPECT_EQ(s.total_queued, 1u);

    // Once closed, each call returns an empty or false result and writes nothing to stderr.
    b.close();
    CaptureStderr();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_TRUE(b.stats().data.empty());
    EXPECT_TRUE(b.get_unprocessed_positions().empty());
    EXPECT_TRUE(b.get_all_entries().empty());
    EXPECT_FALSE(b.add_entries({}, entries_for("")));
    b.fold();
    b.redo_hashes();
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(maintenance_test, a_book_that_cannot_be_written_is_left_alone) {
#ifdef _WIN32
    // A read-only mode binds no user that can override it, and the tests run
    // under wine as root, with no user to drop to.
    GTEST_SKIP() << "file modes do not bind this user";
#endif
    writer.add_position("", {{"e2e4", {30, 12, 8}}});
    writer.add_row("mC", 5, std::nullopt);
    std::string const before = snapshot(file);
    // The file itself is made read-only for every user.
    chmod(dir.path().c_str(), 0755);
    chmod(file.c_str(), 0444);
    // The checks run in a death-test child so dropping root affects only it; the book must open,
    // refuse both writes, leave fold and redo_hashes without effect, still count its 2 rows and 1
    // queued position, and keep stderr empty.
    EXPECT_EXIT(
        {
            drop_root();
            book b(dir.path());
            game const g = play("e2e4");
            bool ok = b.is_open() && !b.add_entries(g.history, entries_for("e2e4")) &&
                      !b.update_entry({}, book_entry{g.history[0], 1, 1, 8});
            b.fold();
            b.redo_hashes();
            ok = ok && b.size() == 2 && b.get_unprocessed_positions().size() == 1 && snapshot(file) == before;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
