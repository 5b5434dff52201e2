/*
 * Tests the SQLite wrapper's database, statement and transaction classes against a temporary file
 * that holds table t with the rows ('a', 1) and ('b', 2). Each test opens the fixture's db on that
 * file, reads results back through count() or collect_keys, and compares stderr captured by
 * failure_lines. With the boolean flag set, a database error prints a failure block and throws
 * database_failure; with it cleared, the same call returns false. The read-only tests fork through
 * EXPECT_EXIT so that the child can drop root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "book/sqlite/sqlite3.hpp"
#include "book_fixture.hpp"

namespace {

using book_fixture::drop_root;
using book_fixture::temp_dir;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// A database with one small table of its own.
class wrapper_test : public ::testing::Test {
protected:
    // The table is made through the raw SQLite API so that the file exists before any test opens
    // it; the wrapper's open refuses a missing file, as the first test shows.
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(raw, "CREATE TABLE t (k TEXT, v INTEGER); INSERT INTO t VALUES ('a', 1), ('b', 2);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(raw);
    }

    // The callback parses the single COUNT(*) column into n, so -1 comes back only if no row
    // reached it. The default "1" makes the clause WHERE 1, which counts every row: 2 for the
    // fixture.
    int count(std::string const& where = "1") {
        int n = -1;
        db.query(
            "SELECT COUNT(*) FROM t WHERE " + where,
            [](void* out, int, char** texts, char**) {
                *static_cast<int*>(out) = std::stoi(texts[0]);
                return 0;
            },
            &n, true);
        return n;
    }

    temp_dir dir;
    std::string file = dir.path() + "test.db";
    // The folder does not exist, so db starts closed and each test must open it on file itself.
    database db{"/nonexistent-folder/never.db"};
};

// Appends column 0 of each row as text, one string per row, into the vector that data points to.
int collect_keys(void* data, sqlite3_stmt* stmt) {
    static_cast<std::vector<std::string>*>(data)->push_back(
        reinterpret_cast<char const*>(sqlite3_column_text(stmt, 0)));
    return 0;
}

// A nonzero return for every row is the wrapper's signal to abort the query.
int refuse_row(void*, sqlite3_stmt*) { return 1; }

TEST_F(wrapper_test, opening_a_missing_file_fails_and_creates_nothing) {
    std::string const missing = dir.path() + "missing.db";
    EXPECT_FALSE(db.is_open());
    EXPECT_FALSE(db.open(missing));
    EXPECT_FALSE(db.is_open());
    // A failed open leaves no empty database file behind.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(wrapper_test, open_switches_connections_and_turns_foreign_keys_on) {
    ASSERT_TRUE(db.open(file));
    EXPECT_EQ(count(), 2);
    std::string const other = dir.path() + "other.db";
    std::filesystem::copy_file(file, other);
    // A temporary connection on the copy empties its table and is destroyed at once, so the count
    // of 0 below comes from the second file.
    database(other).query("DELETE FROM t", nullptr, nullptr, true);
    ASSERT_TRUE(db.open(other));
    EXPECT_EQ(count(), 0);

    std::vector<std::string> pragma;
    db.query_row("PRAGMA foreign_keys", collect_keys, &pragma, true);
    EXPECT_EQ(pragma, std::vector<std::string>{"1"});

    db.close();
    EXPECT_FALSE(db.is_open());
}

TEST_F(wrapper_test, query_row_binds_values_and_hands_over_each_row) {
    ASSERT_TRUE(db.open(file));
    std::vector<std::string> keys;
    EXPECT_TRUE(db.query_row("SELECT k FROM t WHERE v >= ?1 OR k = ?2 ORDER BY k", collect_keys, &keys, true,
                             {std::int64_t{2}, std::string_view("a")}));
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));

    // A quote in a value is data, never SQL.
    keys.clear();
    // refuse_row would fail the call on any matching row, so true shows that the quoted text
    // matched no key and was bound as a literal.
    EXPECT_TRUE(db.query_row("SELECT k FROM t WHERE k = ?1", refuse_row, &keys, true,
                             {std::string_view("a' OR '1'='1")}));
}

// The lines a reported failure writes before it throws database_failure.
template <class operation>
std::string failure_lines(operation&& op) {
    // Captures stderr around op, expects op to throw database_failure, and returns what was
    // printed.
    CaptureStderr();
    EXPECT_THROW(op(), database_failure);
    return GetCapturedStderr();
}

TEST_F(wrapper_test, a_refusing_callback_fails_with_the_query_or_returns_false) {
    ASSERT_TRUE(db.open(file));
    EXPECT_FALSE(db.query_row("SELECT k FROM t", refuse_row, nullptr, false));
    EXPECT_EQ(failure_lines([&] {
                  // The reported query shows the bound value in place of ?1, quoted as 'b'.
                  db.query_row("SELECT k FROM t WHERE k = ?1", refuse_row, nullptr, true,
                               {std::string_view("b")});
              }),
              "Callback requested query abort.\nFailed query: SELECT k FROM t WHERE k = 'b'\n");
}

TEST_F(wrapper_test, database_errors_print_the_failure_block_and_throw) {
    ASSERT_TRUE(db.open(file));
    EXPECT_EQ(failure_lines([&] { db.query("SELECT nope FROM t", nullptr, nullptr, true); }),
              "Database failure\nError code: 1\nError string: no such column: nope\n"
              "Failed query: SELECT nope FROM t\n");
    EXPECT_EQ(failure_lines([&] { db.query_row("SELECT k FROM missing", collect_keys, nullptr, true); }),
              "Database failure\nError code: 1\nError string: no such table: missing\n"
              "Failed query: SELECT k FROM missing\n");
    unsigned char const bytes[] = {1};
    EXPECT_EQ(failure_lines([&] { db.query_bind("INSERT INTO missing VALUES (?1)", bytes, 1, true); }),
              "Database failure\nError code: 1\nError string: no such table: missing\n"
              "Failed query: INSERT INTO missing VALUES (?1)\n");
    // With an empty query string, the block ends after the error string and prints no Failed query
    // line.
    EXPECT_EQ(failure_lines([&] { db.print_error(19, "", "constraint"); }),
              "Database failure\nError code: 19\nError string: constraint\n");
    // With the flag cleared, the same errors return false instead of throwing.
    EXPECT_FALSE(db.query("SELECT nope FROM t", nullptr, nullptr, false));
    EXPECT_FALSE(db.query_row("SELECT k FROM missing", collect_keys, nullptr, false));
}

// The owner of a failed connection closes it and goes on: no statement of the
// failed query may keep it open, with its transaction and the file's lock.
TEST_F(wrapper_test, a_failed_query_leaves_a_connection_that_closes) {
    ASSERT_TRUE(db.open(file));
    // The open transaction holds the uncommitted delete of 'a' while the three failures below
    // happen.
    db.query("BEGIN; DELETE FROM t WHERE k = 'a';", nullptr, nullptr, true);
    failure_lines([&] { db.query_row("SELECT k FROM t", refuse_row, nullptr, true); });
    // abs() of the least 64-bit integer overflows: the statement fails as it runs.
    failure_lines(
        [&] { db.query_bind("INSERT INTO t VALUES (?1, abs(-9223372036854775808))", nullptr, 0, true); });
    {
        // The inner scope destroys the statement before db.close(), so that close does not depend
        // on an unfinalized statement.
        statement insert(db, "INSERT INTO t VALUES ('d', abs(-9223372036854775808))", true);
        failure_lines([&] { insert.exec(true); });
    }
    db.close();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // A second connection can take a write lock only if db's close released every lock and
    // transaction it held.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(db.open(file));
    // Both rows are back, so the delete made inside the failed connection's transaction was rolled
    // back, not committed.
    EXPECT_EQ(count(), 2);
}

TEST_F(wrapper_test, query_bind_stores_the_blob_bytes) {
    ASSERT_TRUE(db.open(file));
    // The bytes include a zero and 0xff, and the hex read-back checks that all four were stored
    // unchanged.
    unsigned char const bytes[] = {0, 1, 0xff, 39};
    EXPECT_TRUE(db.query_bind("INSERT INTO t VALUES ('blob', ?1)", bytes, sizeof bytes, true));
    std::vector<std::string> hex;
    db.query_row("SELECT hex(v) FROM t WHERE k = 'blob'", collect_keys, &hex, true);
    EXPECT_EQ(hex, std::vector<std::string>{"0001FF27"});
    EXPECT_FALSE(db.query_bind("INSERT INTO missing VALUES (?1)", bytes, sizeof bytes, false));
}

TEST_F(wrapper_test, a_statement_runs_again_with_new_values) {
    ASSERT_TRUE(db.open(file));
    // One prepared statement is bound and run twice, which shows that exec leaves it ready for the
    // next bind.
    statement insert(db, "INSERT INTO t VALUES (?1, 7)", true);
    for (std::string_view key : {"x", "y"}) {
        EXPECT_TRUE(insert.bind(1, key, true));
        EXPECT_TRUE(insert.exec(true));
    }
    EXPECT_EQ(count("v = 7"), 2);
}

TEST_F(wrapper_test, statements_on_a_closed_database_report_misuse_without_aborting) {
    ::testing::internal::CaptureStderr();
    // db was never opened, so preparing fails. exec(true) reports the unprepared statement, while
    // exec(false) returns false silently: the expected text has only one exec line.
    statement orphan(db, "DELETE FROM t", true);
    EXPECT_FALSE(orphan.exec(true));
    EXPECT_FALSE(orphan.exec(false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Trying to prepare statement on a database that is not open.\nFailed query: DELETE FROM t\n"
              "Calling exec on an unprepared statement.\nFailed query: DELETE FROM t\n");
}

TEST_F(wrapper_test, a_transaction_commits_or_rolls_back_when_dropped) {
    ASSERT_TRUE(db.open(file));
    {
        // Dropping an initialized transaction without a commit rolls it back, so the delete is
        // undone and count stays 2.
        transaction tr(db);
        ASSERT_TRUE(tr.init(true));
        db.query("DELETE FROM t", nullptr, nullptr, true);
    }
    EXPECT_EQ(count(), 2);
    {
        transaction tr(db);
        ASSERT_TRUE(tr.init(true));
        db.query("DELETE FROM t WHERE k = 'a'", nullptr, nullptr, true);
        EXPECT_TRUE(tr.commit(true));
    }
    EXPECT_EQ(count(), 1);
}

TEST_F(wrapper_test, transaction_misuse_is_reported) {
    ASSERT_TRUE(db.open(file));
    transaction tr(db);
    ::testing::internal::CaptureStderr();
    // Commit before init reports and fails. The rollback before init prints the same commit
    // message, which is why it appears twice below.
    EXPECT_FALSE(tr.commit(true));
    tr.rollback(true);
    ASSERT_TRUE(tr.init(true));
    // A second init on the same transaction is refused with its own message.
    EXPECT_FALSE(tr.init(true));
    EXPECT_TRUE(tr.commit(true));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Trying to commit transaction that hasn't been initialized.\n"
              "Trying to commit transaction that hasn't been initialized.\n"
              "Trying to initialize same transaction more than once.\n");
    // The savepoint is gone: releasing it again is a database error.
    std::string const lines = failure_lines([&] { tr.commit(true); });
    // rfind at position 0 checks that the output starts with the misuse line, followed by the
    // database failure block from releasing the missing savepoint.
    EXPECT_EQ(
        lines.rfind("Trying to commit transaction that has already been released.\nDatabase failure\n", 0),
        0u)
        << lines;
}

// The other connection holds an exclusive lock for about 300 ms, so count() succeeds only if the
// wrapper waits out the busy database instead of failing.
TEST_F(wrapper_test, a_locked_database_is_waited_for) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    ASSERT_TRUE(db.open(file));
    EXPECT_EQ(count(), 2);
    // The release thread is joined before the raw connection it uses is closed.
    release.join();
    sqlite3_close(other);
}

TEST_F(wrapper_test, a_file_that_cannot_be_written_opens_read_only) {
#ifdef _WIN32
    // A read-only mode binds no user that can override it, and the tests run
    // under wine as root, with no user to drop to.
    GTEST_SKIP() << "file modes do not bind this user";
#endif
    // Opened normally, the writable file is not read-only.
    ASSERT_TRUE(db.open(file));
    EXPECT_FALSE(db.is_read_only());
    db.close();

    // File mode 0444 in a usable folder. The child drops root, because root would ignore the mode
    // bits, and leaves through std::_Exit with the result as its status, without running exit
    // handlers.
    chmod(dir.path().c_str(), 0755);
    chmod(file.c_str(), 0444);
    EXPECT_EXIT(
        {
            drop_root();
            database ro(file);
            std::_Exit(ro.is_open() && ro.is_read_only() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // A writable file in a folder that is not: the journal could not be made.
    chmod(file.c_str(), 0666);
    // The file is writable again, but the folder is not, so no journal can be created; the wrapper
    // still opens the file read-only.
    chmod(dir.path().c_str(), 0555);
    EXPECT_EXIT(
        {
            drop_root();
            database ro(file);
            std::_Exit(ro.is_open() && ro.is_read_only() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Gives the folder back its write bit before the test ends.
    chmod(dir.path().c_str(), 0755);
}

}  // namespace
