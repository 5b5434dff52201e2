/*
 * Puts the public book over an SQLite-backed impl: each public call takes the impl's mutex,
 * returns an empty or no-op answer when the book is closed, and runs its query through
 * run_or_disable. Lookups go by the path key (two characters per move) or by the stored hash;
 * get_cb checks each row's data against the position's legal moves, sorted in BookMoveSort order,
 * and turns the four-byte records into entries sorted best first. Queueing a game inserts every
 * position along it inside one transaction.
 */
#include "book/book.hpp"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "book/book_impl.hpp"
#include "book/book_lookup.hpp"
#include "book/sqlite/sqlite3.hpp"
#include "core/detect_check.hpp"
#include "core/logger.hpp"
#include "core/moves.hpp"
#include "core/notation.hpp"
#include "core/unix.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"

namespace {

std::string book_file(std::string const& book_dir) { return book_dir + "opening_book.db"; }

}  // namespace

// The file is opened first; keep_if_usable then closes it again when the position table cannot be
// read.
book::impl::impl(std::string const& book_dir) : database(book_file(book_dir)) { keep_if_usable(book_dir); }

bool book::impl::open_book(std::string const& book_dir) {
    if (open(book_file(book_dir))) keep_if_usable(book_dir);
    return is_open();
}

bool book::impl::find_by_path(position const& p, std::string const& key, std::vector<book_entry>& result) {
    return lookup(p, "SELECT data FROM position WHERE pos = ?1", std::string_view(key), false, result);
}

bool book::impl::find_by_hash(position const& p, std::vector<book_entry>& result) {
    return lookup(p, "SELECT data FROM position WHERE hash=?1", stored_hash(p), true, result);
}

// Entries go into a local vector and replace result only once a row was accepted, so a failed
// query, no row or only NULL rows leave result untouched and answer false.
bool book::impl::lookup(position const& p, std::string const& sql, sql_param const& value, bool by_hash,
                        std::vector<book_entry>& result) {
    std::vector<book_entry> found;
    cb_data d(found, p, by_hash);
    if (!query_row(sql, get_cb, &d, true, {value}) || !d.valid_) return false;
    result = std::move(found);
    return true;
}

void book::impl::queue_game(std::vector<move> const& history) {
    query("BEGIN TRANSACTION;", nullptr, nullptr, true);
    {
        // INSERT OR IGNORE leaves rows already present, with any analysed data, as they are; the
        // braces end the statement before COMMIT.
        statement insert(*this, "INSERT OR IGNORE INTO position (pos, hash) VALUES (?1, ?2);", true);
        position p;
        std::string key;
        for (move const& m : history) {
            apply_move(p, m);
            // The key grows by two characters per move, so after e2e4 e7e5 it is four characters,
            // the same key find_by_path uses for that path.
            key += move_to_book_string(m);
            insert.bind(1, std::string_view(key), true);
            insert.bind(2, stored_hash(p), true);
            insert.exec(true);
        }
    }
    query("COMMIT TRANSACTION;", nullptr, nullptr, true);
}

// Closing the connection also undoes a transaction that the failure left open.
void book::impl::disable() {
    logger::err() << "Opening book disabled after an error; searching without it";
    close();
}

// SQLite opens any file, even one that is no book at all; such a file would
// stop the program at its first lookup, so it is not used.
void book::impl::keep_if_usable(std::string const& book_dir) {
    // LIMIT 0 reads no rows but still fails when the table or one of the three columns is missing;
    // a book that did not open returns here untouched.
    if (!is_open() || query_row("SELECT pos, hash, data FROM position LIMIT 0", no_rows, nullptr, false))
        return;
    logger::err() << "Opening book " << book_file(book_dir) << " not used: " << error_text();
    close();
}

std::string move_to_book_string(move const& m) {
    // One character per square from square_alphabet, so a promotion's piece is not part of the
    // key.
    return {square_alphabet[m.source], square_alphabet[m.target]};
}

book::book(std::string const& book_dir) : impl_(std::make_unique<impl>(book_dir)) {}

book::~book() = default;

bool book::open(std::string const& book_dir) {
    scoped_lock lock(impl_->mtx);
    return impl_->open_book(book_dir);
}

void book::close() {
    scoped_lock lock(impl_->mtx);
    impl_->close();
}

bool book::is_open() const {
    scoped_lock lock(impl_->mtx);
    return impl_->is_open();
}

std::vector<book_entry> book::get_entries(position const& p, std::vector<move> const& history,
                                          bool allow_transpositions) {
    std::vector<book_entry> result;
    {
        // The braces release the lock before the hash fallback, because get_entries(p) takes the
        // same mutex again.
        scoped_lock lock(impl_->mtx);
        if (!impl_->is_open()) return result;
        std::string const key = history_to_string(history);
        impl_->run_or_disable([&] { impl_->find_by_path(p, key, result); });
    }
    // A book disabled by the lookup just made answers this one with nothing.
    if (result.empty() && allow_transpositions) result = get_entries(p);
    return result;
}

std::vector<book_entry> book::get_entries(position const& p) {
    std::vector<book_entry> result;
    scoped_lock lock(impl_->mtx);
    if (!impl_->is_open()) return result;
    impl_->run_or_disable([&] {
        // A transposition is reported only when the hash lookup accepted a row.
        if (impl_->find_by_hash(p, result)) report_transposition();
    });
    return result;
}

void book::mark_for_processing(std::vector<move> const& history) {
    scoped_lock lock(impl_->mtx);
    // A book that cannot be written still answers lookups; the games just
    // are not queued.
    if (!impl_->is_open() || impl_->is_read_only()) return;
    impl_->run_or_disable([&] { impl_->queue_game(history); });
}

std::string book::history_to_string(std::vector<move> const& history) {
    return history_to_string(history.begin(), history.end());
}

std::string book::history_to_string(std::vector<move>::const_iterator begin,
                                    std::vector<move>::const_iterator end) {
    std::string key;
    // Two key characters per move, reserved up front: 30 moves need 60.
    key.reserve(2 * static_cast<std::size_t>(end - begin));
    for (auto it = begin; it != end; ++it) key += move_to_book_string(*it);
    return key;
}

std::string entries_to_string(position const& p, std::vector<book_entry> const& entries) {
    std::ostringstream table;
    table << "  Move     Forecast   In book\n";
    for (book_entry const& e : entries) {
        // eval_version 0 marks a folded record, shown as yes in the In book column.
        table << std::setw(6) << move_to_san(p, e.m) << std::setw(7) << e.forecast << " @ " << std::setw(2)
              << static_cast<int>(e.search_depth) << std::setw(6) << (e.eval_version == 0 ? "yes" : "")
              << '\n';
    }
    return table.str();
}

int get_cb(void* data, sqlite3_stmt* stmt) {
    auto& d = *static_cast<cb_data*>(data);
    // The callback sees every row the query returns; once one row is accepted, the rest are
    // skipped.
    if (d.valid_) return 0;  // the first sound row wins
    if (!stmt) {
        logger::err() << "No prepared statement passed";
        return 1;
    }
    if (sqlite3_column_count(stmt) != 1) {
        logger::err() << "Wrong column count";
        return 1;
    }
    // A NULL row is skipped without refusal, so another row for the same key can still answer.
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) return 0;  // queued, not analysed yet
    auto const* blob = static_cast<unsigned char const*>(sqlite3_column_blob(stmt, 0));
    auto const bytes = static_cast<std::uint64_t>(sqlite3_column_bytes(stmt, 0));
    if (bytes % 4 != 0)
        return refuse_row(d, row_fault::malformed,
                          "Wrong data size not multiple of 4: " + std::to_string(bytes));
    // SQLite gives a null pointer for an empty blob, so zero bytes pass here and are then valid
    // only for a position with no legal moves.
    if (bytes != 0 && !blob) return refuse_row(d, row_fault::malformed, "No data");
    std::size_t const legal = legal_move_count(d);
    // Each legal move needs one four-byte record: 20 legal moves need exactly 80 bytes.
    if (legal != bytes / 4) {
        return refuse_row(d, row_fault::move_count,
                          "Corrupt book entry, expected " + std::to_string(legal) + " moves, got " +
                              std::to_string(bytes / 4) + " moves.");
    }
    accept_row(d, blob, bytes);
    return 0;
}

std::size_t legal_move_count(cb_data& d) {
    // The legal moves are generated once per lookup and cached through pm, so further rows compare
    // against the same list.
    if (!d.pm) d.pm = d.moves + book_moves(d.p, d.moves);
    return static_cast<std::size_t>(d.pm - d.moves);
}

std::size_t book_moves(position const& p, move_info* moves) {
    move_info* end = moves;
    calculate_moves(p, end, check_map(p));
    // Sorting into BookMoveSort order makes index i of this list the move of record i in the blob.
    std::sort(moves, end, BookMoveSort());
    return static_cast<std::size_t>(end - moves);
}

void accept_row(cb_data& d, unsigned char const* data, std::uint64_t bytes) {
    decode_entries(data, bytes, d.entries);
    // Records carry no moves, so entry i takes the move at index i of the sorted legal list.
    for (std::size_t i = 0; i < d.entries.size(); ++i) d.entries[i].m = d.moves[i].m;
    // Stable: entries alike in forecast and depth keep the book's move order,
    // so a seeded choice among them is repeatable.
    std::stable_sort(d.entries.begin(), d.entries.end());
    d.valid_ = true;
}

bool decode_entries(unsigned char const* data, std::uint64_t bytes, std::vector<book_entry>& entries) {
    if (bytes % 4 != 0) return false;
    for (std::uint64_t i = 0; i < bytes; i += 4) {
        book_entry e;
        // Little-endian: bytes 0x10 and 0x27 give 0x2710, which is 10000, while 0xFF and 0xFF give
        // -1 once cast to signed 16 bits.
        e.forecast = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
        e.search_depth = data[i + 2];
        e.eval_version = data[i + 3];
        entries.push_back(e);
    }
    return true;
}
