/*
 * Builds and inspects opening-book SQLite databases for tests. Paths are space-separated move
 * texts played from the initial position. A position's records are laid out in the order of
 * legal_moves(), four bytes each. book_writer writes the rows into a freshly created file: a
 * position with records gets a blob, and a queued position gets NULL data. read_rows reads the
 * rows back in a fixed order, damage_pages corrupts every page after the first, and temp_dir gives
 * each test its own folder.
 */
#include "book_fixture.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "book/book.hpp"
#include "core/detect_check.hpp"
#include "core/eval_values.hpp"
#include "core/magic.hpp"
#include "core/moves.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"

namespace book_fixture {

namespace {

// A row is unique by its text key and looked up by its indexed hash. Data may be NULL, which
// add_queued uses.
char const schema[] =
    "CREATE TABLE position (pos TEXT NOT NULL UNIQUE, hash INTEGER, data BLOB);"
    "CREATE INDEX position_hash ON position (hash);";

// SQLITE_OK and SQLITE_DONE pass; any other code throws. Without a handle, the message comes from
// the code alone.
void check(sqlite3* db, int code, char const* what) {
    if (code == SQLITE_OK || code == SQLITE_DONE) return;
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

// The file is square % 8 and the rank is square / 8, so square 12 is "e2".
std::string square_name(unsigned square) {
    return {static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
}

}  // namespace

std::string move_text(move const& m) {
    static char const promotion_letters[] = " pnbrqk";
    std::string text = square_name(m.source) + square_name(m.target);
    // The promotion piece's value indexes the letter table; with no promotion, only the two
    // squares are written.
    if (m.promotion() != pieces::none) text += promotion_letters[m.promotion()];
    return text;
}

// The legal moves of p in the book's record order.
std::vector<move> legal_moves(position const& p) {
    move_info buffer[max_moves]{};
    move_info* end = buffer;
    calculate_moves(p, end, check_map(p));
    std::vector<move> moves;
    for (move_info const* it = buffer; it != end; ++it) moves.push_back(it->m);
    // A move's position in this sorted list is the index of its record in the stored blob.
    std::sort(moves.begin(), moves.end(), BookMoveSort());
    return moves;
}

namespace {

move find_move(position const& p, std::string const& text) {
    for (move const& m : legal_moves(p))
        if (move_text(m) == text) return m;
    // A path or record naming no legal move throws, so a mistyped test move fails loudly.
    throw std::invalid_argument("not a legal move: " + text);
}

}  // namespace

// An empty path leaves the initial position and an empty history.
game play(std::string_view path) {
    game r;
    std::istringstream words{std::string(path)};
    for (std::string word; words >> word;) {
        move const m = find_move(r.p, word);
        apply_move(r.p, m);
        r.history.push_back(m);
    }
    return r;
}

// A new folder under the system's temporary folder (TMPDIR where it is set),
// named by process and count so that parallel tests never share one.
temp_dir::temp_dir() {
    static std::atomic<unsigned> made{0};
    std::filesystem::path const base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so the loop moves on to the
    // next count until it makes a new folder.
    for (;;) {
        std::filesystem::path const candidate =
            base / ("valkorine-book-" + std::to_string(getpid()) + "-" + std::to_string(made++));
        if (std::filesystem::create_directory(candidate)) {
            // The trailing slash lets callers append a file name directly.
            path_ = candidate.generic_string() + "/";
            return;
        }
    }
}

temp_dir::~temp_dir() {
    // Errors are ignored, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void init_engine_tables() {
    init_magic();
    init_pst();
    eval_values::init();
    init_zobrist_tables();
}

void drop_root() {
#ifndef _WIN32  // no root to drop on Windows
    // The group is set before the user, because after giving up root the process could no longer
    // change its group. The process exits with status 2 if either call fails.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
#endif
}

std::vector<unsigned char> encode_records(std::vector<record> const& records) {
    std::vector<unsigned char> bytes;
    bytes.reserve(records.size() * 4);
    for (record const& r : records) {
        auto const forecast = static_cast<std::uint16_t>(r.forecast);
        // The forecast is stored as 16 bits, low byte first, so -2 becomes 0xfffe and is written
        // as fe then ff.
        bytes.push_back(static_cast<unsigned char>(forecast & 0xff));
        bytes.push_back(static_cast<unsigned char>(forecast >> 8));
        bytes.push_back(r.search_depth);
        bytes.push_back(r.eval_version);
    }
    return bytes;
}

book_writer::book_writer(std::string const& file) {
    // Removing any old file makes each writer start from an empty database.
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
    // SQLITE_TRANSIENT makes SQLite copy the key, since the view need not outlive the call.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, hash);
    // A zero-length blob stays a blob, not NULL: it is a position without moves.
    if (data)
        sqlite3_bind_blob64(stmt, 3, data->empty() ? "" : static_cast<void const*>(data->data()),
                            data->size(), SQLITE_TRANSIENT);
    int const code = sqlite3_step(stmt);
    // The statement is finalized before check can throw, so a failed insert leaks no statement.
    sqlite3_finalize(stmt);
    check(db_, code, "insert");
}

void book_writer::add_position(std::string_view path, std::vector<move_record> const& records,
                               record fallback) {
    game const r = play(path);
    std::vector<move> const moves = legal_moves(r.p);
    // Every legal move starts with the fallback record; each given record overwrites its move's
    // slot, and a repeated move keeps its last value.
    std::vector<record> stored(moves.size(), fallback);
    for (move_record const& given : records) {
        auto const it = std::find(moves.begin(), moves.end(), find_move(r.p, given.move));
        stored[static_cast<std::size_t>(it - moves.begin())] = given.value;
    }
    path_info const info = describe_path(path);
    add_row(info.key, info.hash, encode_records(stored));
}

void book_writer::add_queued(std::string_view path) {
    path_info const info = describe_path(path);
    add_row(info.key, info.hash, std::nullopt);
}

// Leaves the first page, with its header, intact and overwrites the rest of the file. It throws on
// a file shorter than the 100-byte header or with no page after the first.
void damage_pages(std::string const& file) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[100];
    if (!f.read(reinterpret_cast<char*>(header), sizeof header))
        throw std::runtime_error("not a database file: " + file);
    // Big-endian at offset 16; 1 stands for 65536.
    unsigned const field = header[16] << 8 | header[17];
    std::uintmax_t const page_size = field == 1 ? 65536 : field;
    std::uintmax_t const size = std::filesystem::file_size(file);
    if (size <= page_size) throw std::runtime_error("no page behind the first: " + file);
    // No page type has this first byte.
    std::string const garbage(static_cast<std::size_t>(size - page_size), '\xa5');
    f.seekp(static_cast<std::streamoff>(page_size));
    if (!f.write(garbage.data(), static_cast<std::streamsize>(garbage.size())))
        throw std::runtime_error("cannot write " + file);
}

std::vector<stored_row> read_rows(std::string const& file) {
    sqlite3* db = nullptr;
    check(nullptr, sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    sqlite3_stmt* stmt = nullptr;
    check(db,
          sqlite3_prepare_v2(db, "SELECT pos, hash, data FROM position ORDER BY length(pos), pos", -1, &stmt,
                             nullptr),
          "prepare");
    std::vector<stored_row> rows;
    // Rows come back shortest key first, then by key, so the order is the same on every run
    // whatever the insert order.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        stored_row r{reinterpret_cast<char const*>(sqlite3_column_text(stmt, 0)),
                     sqlite3_column_int64(stmt, 1), std::nullopt};
        // NULL data stays empty, while a zero-length blob becomes an empty vector, which keeps
        // queued positions apart from positions without moves.
        if (sqlite3_column_type(stmt, 2) != SQLITE_NULL) {
            auto const* blob = static_cast<unsigned char const*>(sqlite3_column_blob(stmt, 2));
            r.data.emplace(blob, blob + sqlite3_column_bytes(stmt, 2));
        }
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

path_info describe_path(std::string_view path) {
    game const r = play(path);
    // The hash is cast to signed 64 bits so that it fits an SQLite INTEGER.
    return {book::history_to_string(r.history), static_cast<std::int64_t>(get_zobrist_hash(r.p))};
}

}  // namespace book_fixture
