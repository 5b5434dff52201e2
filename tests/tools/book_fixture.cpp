#include "book_fixture.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace book_fixture {

namespace {

char const schema[] =
    "CREATE TABLE position (pos TEXT NOT NULL UNIQUE, hash INTEGER, data BLOB);"
    "CREATE INDEX position_hash ON position (hash);";

void check(sqlite3* db, int code, char const* what) {
    if (code == SQLITE_OK || code == SQLITE_DONE) return;
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

}  // namespace

temp_dir::temp_dir() {
    char const* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/valkorine-book-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern + "/";
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<unsigned char> encode_records(std::vector<record> const& records) {
    std::vector<unsigned char> bytes;
    bytes.reserve(records.size() * 4);
    for (record const& r : records) {
        auto const forecast = static_cast<std::uint16_t>(r.forecast);
        bytes.push_back(static_cast<unsigned char>(forecast & 0xff));
        bytes.push_back(static_cast<unsigned char>(forecast >> 8));
        bytes.push_back(r.search_depth);
        bytes.push_back(r.eval_version);
    }
    return bytes;
}

book_writer::book_writer(std::string const& file) {
    std::filesystem::remove(file);
    check(nullptr, sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          "open");
    check(db_, sqlite3_exec(db_, schema, nullptr, nullptr, nullptr), "create table");
}

book_writer::~book_writer() { sqlite3_close(db_); }

void book_writer::add_row(std::string_view key, std::int64_t hash,
                          std::optional<std::vector<unsigned char>> const& data) {
    sqlite3_stmt* stmt = nullptr;
    check(db_,
          sqlite3_prepare_v2(db_, "INSERT INTO position (pos, hash, data) VALUES (?1, ?2, ?3)", -1, &stmt,
                             nullptr),
          "prepare");
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, hash);
    // A zero-length blob stays a blob, not NULL: it is a position without moves.
    if (data)
        sqlite3_bind_blob64(stmt, 3, data->empty() ? "" : static_cast<void const*>(data->data()),
                            data->size(), SQLITE_TRANSIENT);
    int const code = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    check(db_, code, "insert");
}

}  // namespace book_fixture
