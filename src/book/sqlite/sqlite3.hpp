#ifndef VALKORINE_BOOK_SQLITE_SQLITE3_HPP
#define VALKORINE_BOOK_SQLITE_SQLITE3_HPP

#include <sqlite3.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// A thin layer over the SQLite connection of the opening book. Once a
// connection is open, every reported database error prints the "Database
// failure" block and throws database_failure: the failure is never silently
// ignored, and the owner of the connection decides whether the program can go
// on without it.
//
// Values never go into SQL text: they are bound to the statement's numbered
// parameters (?1, ?2, ...), in the order given.

struct blob_param {
    unsigned char const* data;
    std::uint64_t len;
};

using sql_param = std::variant<std::int64_t, std::string_view, blob_param>;
using sql_params = std::initializer_list<sql_param>;

// Thrown once the lines that name a failed query are written; every statement
// of the query is finalised by then, so the connection can still be closed.
class database_failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class database {
public:
    // Row callback of query(), as sqlite3_exec calls it; non-zero stops the query.
    using exec_callback = int (*)(void* data, int columns, char** texts, char** names);
    // Row callback of query_row(): reads typed columns from the statement itself.
    using row_callback = int (*)(void* data, sqlite3_stmt* statement);

    explicit database(std::string const& fn);
    virtual ~database();

    database(database const&) = delete;
    database& operator=(database const&) = delete;

    // Opens an existing file for reading and writing; never creates one. A file
    // that cannot be opened leaves the database closed, without a message.
    bool open(std::string const& fn);
    bool is_open() const { return db_ != nullptr; }
    void close();

    // True when nothing may be written: the file is write-protected, or its
    // folder is, so that SQLite could not create its journal there.
    bool is_read_only() const { return read_only_; }

    // Runs one or more SQL statements that carry no values.
    bool query(std::string const& query, exec_callback callback, void* data, bool report_errors);

    // Runs one statement and hands every result row to callback. A callback
    // that refuses a row fails the query.
    bool query_row(std::string const& query, row_callback callback, void* data, bool report_errors,
                   sql_params params = {});

    // Runs one statement to completion with the blob bound to its first parameter.
    bool query_bind(std::string const& query, unsigned char const* data, std::uint64_t len,
                    bool report_errors);

    // The connection's latest error text; empty when closed.
    std::string error_text() const;

    // Writes the failure block and throws database_failure.
    [[noreturn]] void print_error(int code, std::string const& failed_query, char const* err_msg);

private:
    friend class statement;

    sqlite3* db_ = nullptr;
    bool read_only_ = false;
};

// One prepared statement that can be run again and again, with new values bound
// before each run.
class statement {
public:
    statement(database& db, std::string const& query, bool report_errors);
    virtual ~statement();

    statement(statement const&) = delete;
    statement& operator=(statement const&) = delete;

    // Binds one value to parameter index (counted from 1); false without a
    // prepared statement.
    bool bind(int index, sql_param const& value, bool report_errors);

    // Runs the statement to completion and resets it for the next run.
    bool exec(bool report_errors);

private:
    database& db_;
    std::string query_;
    sqlite3_stmt* statement_ = nullptr;
};

// A savepoint named "transaction": rolled back when it dies unreleased. A
// rollback that fails there ends the program, since a destructor cannot hand
// the failure on.
class transaction {
public:
    explicit transaction(database& db) : db_(db) {}
    virtual ~transaction();

    transaction(transaction const&) = delete;
    transaction& operator=(transaction const&) = delete;

    bool init(bool report_errors);
    bool commit(bool report_errors);
    void rollback(bool report_errors);

private:
    database& db_;
    bool initialized_ = false;
    bool released_ = false;
};

#endif
