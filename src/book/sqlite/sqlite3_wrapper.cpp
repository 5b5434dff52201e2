/*
 * Wraps a SQLite connection for the opening book. A database opens an existing file read-write,
 * turns foreign keys on and waits up to five seconds on a locked file. It runs SQL either through
 * sqlite3_exec or through prepared statements with bound values, and print_error logs each failure
 * and then throws database_failure. A statement prepares one query and can be bound and run again,
 * since it is reset after each run. A transaction is one named savepoint: init opens it, commit
 * releases it, rollback undoes and releases it, and the destructor rolls back one left open.
 */
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "book/sqlite/sqlite3.hpp"
#include "core/logger.hpp"

namespace {

// Foreign-key enforcement is a per-connection setting in SQLite, so open runs this on every new
// connection.
char const foreign_keys_pragma[] = "PRAGMA foreign_keys = ON";
// The savepoint name is quoted because TRANSACTION is an SQL keyword. All three statements below
// use the same name, so RELEASE and ROLLBACK TO act on the latest savepoint opened under it.
char const savepoint_sql[] = "SAVEPOINT \"transaction\";";
char const release_sql[] = "RELEASE SAVEPOINT \"transaction\";";
char const rollback_sql[] = "ROLLBACK TO SAVEPOINT \"transaction\";";

// sqlite3_exec ends with SQLITE_OK, while a stepped statement that ran to its end gives
// SQLITE_DONE; both count as success here.
bool succeeded(int code) { return code == SQLITE_OK || code == SQLITE_DONE; }

// A statement prepared for one query: finalised on every way out, a thrown
// failure included, so that a failed connection can still be closed.
struct finalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using prepared = std::unique_ptr<sqlite3_stmt, finalizer>;

// SQLite's own text of a failed sqlite3_exec, freed on every way out.
struct text_freer {
    void operator()(char* text) const { sqlite3_free(text); }
};
using error_message = std::unique_ptr<char, text_freer>;

// SQLite opens a write-protected file read-only by itself, but a writable file
// in a folder that is not writable looks writable until the first write fails
// to create the journal beside it.
bool folder_writable(std::string const& fn) {
    // Keeps the folder part, trailing slash included: "book/a.db" gives "book/", "/a.db" gives
    // "/", and a bare "a.db" is checked in ".". access tests the permissions of the real user.
    auto const slash = fn.find_last_of('/');
    std::string const folder = slash == std::string::npos ? "." : fn.substr(0, slash + 1);
    return access(folder.c_str(), W_OK) == 0;
}

// The statement's SQL text with its bound values written in, so a failure
// shows what was asked; the plain text when SQLite cannot expand it.
std::string expanded_sql(sqlite3_stmt* stmt, std::string const& query) {
    // A failed prepare leaves a null statement, which falls back to the plain text. Text from
    // sqlite3_expanded_sql comes from SQLite's allocator, so it is copied into the string before
    // sqlite3_free.
    char* text = stmt ? sqlite3_expanded_sql(stmt) : nullptr;
    if (!text) return query;
    std::string result(text);
    sqlite3_free(text);
    return result;
}

// Binds one value at a 1-based parameter index. SQLITE_TRANSIENT makes SQLite copy the text or
// bytes, so the caller's buffer only has to live until the bind returns.
int bind_value(sqlite3_stmt* stmt, int index, sql_param const& value) {
    if (auto const* number = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(stmt, index, *number);
    if (auto const* text = std::get_if<std::string_view>(&value))
        return sqlite3_bind_text64(stmt, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    auto const& blob = std::get<blob_param>(value);
    // SQLite binds NULL for a null pointer, and an empty buffer may have one;
    // the book tells a queued position (NULL) from one without moves (empty).
    if (blob.len == 0) return sqlite3_bind_zeroblob(stmt, index, 0);
    return sqlite3_bind_blob64(stmt, index, blob.data, blob.len, SQLITE_TRANSIENT);
}

// Only logs; each caller decides whether to throw or to return false.
void print_abort_lines(char const* reason, std::string const& query) {
    logger::err() << reason;
    logger::err() << "Failed query: " << query;
}

}  // namespace

// The result of open is dropped; an unopened database keeps a null handle, which is what
// statement's is_open check looks at.
database::database(std::string const& fn) { open(fn); }

// sqlite3_close accepts a null handle, so a database that never opened is destroyed without
// trouble.
database::~database() { sqlite3_close(db_); }

bool database::open(std::string const& fn) {
    close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fn.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    // The timeout is in milliseconds. While the file is locked, each step waits up to this long
    // before returning SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    char* raw_msg = nullptr;
    int const code = sqlite3_exec(db_, foreign_keys_pragma, nullptr, nullptr, &raw_msg);
    // The message is owned before print_error can throw, so it is freed on that path too.
    error_message const err_msg(raw_msg);
    if (!succeeded(code)) print_error(code, foreign_keys_pragma, err_msg.get());
    read_only_ = sqlite3_db_readonly(db_, "main") == 1 || !folder_writable(fn);
    return true;
}

void database::close() {
    sqlite3_close(db_);
    db_ = nullptr;
    read_only_ = false;
}

// sqlite3_exec runs every statement in the text and calls callback once per result row. A nonzero
// return from the callback stops the run with an abort code, which is reported like any other
// failure.
bool database::query(std::string const& query, exec_callback callback, void* data, bool report_errors) {
    char* raw_msg = nullptr;
    int const code = sqlite3_exec(db_, query.c_str(), callback, data, &raw_msg);
    error_message const err_msg(raw_msg);
    bool const ok = succeeded(code);
    if (!ok && report_errors) print_error(code, query, err_msg.get());
    return ok;
}

// Only the first statement in query is prepared. The params are bound in order to parameters 1, 2
// and so on, and binding stops at the first failure. Each row goes to callback. When the callback
// returns nonzero, the call returns false if errors are not reported, and otherwise logs the
// expanded SQL and throws. The loop ends on SQLITE_DONE, which means success, or on any error
// code.
bool database::query_row(std::string const& query, row_callback callback, void* data, bool report_errors,
                         sql_params params) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_, query.c_str(), -1, &raw, nullptr);
    // Taking ownership right after the prepare finalises the statement on every return and throw.
    // A null statement from a failed prepare is simply not finalised.
    prepared const stmt(raw);
    int index = 0;
    for (auto it = params.begin(); code == SQLITE_OK && it != params.end(); ++it)
        code = bind_value(stmt.get(), ++index, *it);
    while (code == SQLITE_OK) {
        code = sqlite3_step(stmt.get());
        if (code == SQLITE_BUSY) {
            code = SQLITE_OK;  // each step has already waited for the busy timeout
        } else if (code == SQLITE_ROW) {
            if (callback(data, stmt.get()) != 0) {
                if (!report_errors) return false;
                print_abort_lines("Callback requested query abort.", expanded_sql(stmt.get(), query));
                throw database_failure("Callback requested query abort.");
            }
            code = SQLITE_OK;
        } else if (code == SQLITE_OK) {
            break;
        }
    }
    if (succeeded(code)) return true;
    if (report_errors) print_error(code, expanded_sql(stmt.get(), query), nullptr);
    return false;
}

// Binds the buffer as parameter 1 and steps until the statement ends, dropping any rows and
// retrying while busy. Only SQLITE_DONE counts as success. A zero len binds an empty blob, not
// NULL.
bool database::query_bind(std::string const& query, unsigned char const* data, std::uint64_t len,
                          bool report_errors) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_, query.c_str(), -1, &raw, nullptr);
    prepared const stmt(raw);
    if (code == SQLITE_OK) code = bind_value(stmt.get(), 1, blob_param{data, len});
    if (code == SQLITE_OK) {
        do code = sqlite3_step(stmt.get());
        while (code == SQLITE_ROW || code == SQLITE_BUSY);
    }
    if (code == SQLITE_DONE) return true;
    if (report_errors) print_error(code, expanded_sql(stmt.get(), query), nullptr);
    return false;
}

// Empty for a closed database.
std::string database::error_text() const {
    if (!db_) return {};
    // Another thread's call on this connection could replace the text while
    // it is read.
    sqlite3_mutex* mtx = sqlite3_db_mutex(db_);
    sqlite3_mutex_enter(mtx);
    char const* text = sqlite3_errmsg(db_);
    std::string result = text ? text : "";
    sqlite3_mutex_leave(mtx);
    return result;
}

// Always throws, so a call with report_errors true never returns normally on failure. The text
// SQLite passed back from sqlite3_exec is preferred over the connection's last error message. The
// exception carries that text, or "Database failure" when there is none.
void database::print_error(int code, std::string const& failed_query, char const* err_msg) {
    logger::err() << "Database failure";
    logger::err() << "Error code: " << code;
    std::string const text = err_msg ? err_msg : error_text();
    if (!text.empty()) logger::err() << "Error string: " << text;
    if (!failed_query.empty()) logger::err() << "Failed query: " << failed_query;
    throw database_failure(text.empty() ? "Database failure" : text);
}

// On a closed database, or when the prepare fails without reporting, statement_ stays null, so
// bind and exec then return false. When reporting, a failed prepare throws from print_error before
// the cleanup below runs.
statement::statement(database& db, std::string const& query, bool report_errors) : db_(db), query_(query) {
    if (!db_.is_open()) {
        if (report_errors)
            print_abort_lines("Trying to prepare statement on a database that is not open.", query_);
        return;
    }
    int const code = sqlite3_prepare_v2(db_.db_, query_.c_str(), -1, &statement_, nullptr);
    if (succeeded(code)) return;
    if (report_errors) db_.print_error(code, query_, nullptr);
    sqlite3_finalize(statement_);
    statement_ = nullptr;
}

statement::~statement() { sqlite3_finalize(statement_); }

// Returns false on an unprepared statement even when report_errors is true.
bool statement::bind(int index, sql_param const& value, bool report_errors) {
    if (!statement_) return false;
    int const code = bind_value(statement_, index, value);
    if (code == SQLITE_OK) return true;
    if (report_errors) db_.print_error(code, query_, nullptr);
    return false;
}

// Steps until the statement finishes, dropping rows and retrying while busy. The reset below lets
// the same statement run again with its bindings kept. It runs only on success or on an unreported
// failure, because a reported one throws first.
bool statement::exec(bool report_errors) {
    if (!statement_) {
        if (report_errors) print_abort_lines("Calling exec on an unprepared statement.", query_);
        return false;
    }
    int code;
    do code = sqlite3_step(statement_);
    while (code == SQLITE_BUSY || code == SQLITE_ROW);
    bool const ok = succeeded(code);
    if (!ok && report_errors) db_.print_error(code, expanded_sql(statement_, query_), nullptr);
    sqlite3_reset(statement_);
    return ok;
}

// Only a savepoint that was opened and neither committed nor rolled back is undone. rollback(true)
// throws on failure, and an exception must not leave a destructor, so the process aborts after
// print_error has logged it.
transaction::~transaction() {
    if (!initialized_ || released_) return;
    try {
        rollback(true);
    } catch (database_failure const&) {
        std::abort();  // reported already
    }
}

// The savepoint is always run with reporting on, so a failed SAVEPOINT throws whatever
// report_errors says; report_errors affects only preparing and the second-init message.
bool transaction::init(bool report_errors) {
    if (initialized_) {
        if (report_errors) logger::err() << "Trying to initialize same transaction more than once.";
        return false;
    }
    statement savepoint(db_, savepoint_sql, report_errors);
    initialized_ = savepoint.exec(true);
    return initialized_;
}

// released_ is set even when RELEASE failed, so the destructor never rolls back a transaction
// whose commit was tried. A second commit logs and then runs RELEASE again.
bool transaction::commit(bool report_errors) {
    if (!initialized_) {
        if (report_errors) logger::err() << "Trying to commit transaction that hasn't been initialized.";
        return false;
    }
    if (released_ && report_errors)
        logger::err() << "Trying to commit transaction that has already been released.";
    statement release(db_, release_sql, report_errors);
    bool const ok = release.exec(report_errors);
    released_ = true;
    return ok;
}

// ROLLBACK TO undoes the changes but leaves the savepoint open, so it must be followed by a
// RELEASE. Both run with reporting on and throw on failure.
void transaction::rollback(bool report_errors) {
    if (!initialized_) {
        if (report_errors) logger::err() << "Trying to commit transaction that hasn't been initialized.";
        return;
    }
    if (released_ && report_errors)
        logger::err() << "Trying to commit transaction that has already been released.";
    statement rollback_to(db_, rollback_sql, report_errors);
    rollback_to.exec(true);
    statement release(db_, release_sql, report_errors);
    release.exec(true);
    released_ = true;
}
