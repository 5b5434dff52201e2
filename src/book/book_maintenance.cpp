#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "book/book.hpp"
#include "book/book_impl.hpp"
#include "book/book_lookup.hpp"
#include "core/detect_check.hpp"
#include "core/logger.hpp"
#include "core/util.hpp"

// The writers of the book. Every value goes to SQLite as a bound parameter,
// keys read back from the file included; only the insert log shows keys and
// hashes written into the SQL text.

namespace {

// A position's record blob, four bytes per legal move.
using data_holder = std::vector<unsigned char>;

bool writable(database const& db) { return db.is_open() && !db.is_read_only(); }

void put_record(unsigned char* record, std::int16_t forecast, std::uint8_t search_depth,
                std::uint8_t version) {
    auto const bits = static_cast<std::uint16_t>(forecast);
    record[0] = static_cast<unsigned char>(bits & 0xff);
    record[1] = static_cast<unsigned char>(bits >> 8);
    record[2] = search_depth;
    record[3] = version;
}

// The entries' own versions are not written: a record from a search carries
// the version of the evaluation that is running now.
data_holder encode_entries(std::vector<book_entry> const& entries) {
    data_holder records(4 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        put_record(&records[4 * i], entries[i].forecast, entries[i].search_depth, eval_version);
    return records;
}

// The maintenance operations keep the book's first answer to a failed query,
// whose lines are written already: the program ends before any commit, so
// SQLite's journal undoes the unfinished transaction. (A lookup or the
// queueing of a game closes the book instead.)
[[noreturn]] void end_after_failure() { std::abort(); }

// Whether a key read back from the file can name a path: two characters of
// the square alphabet per move. Any other character would be taken for h8.
bool is_book_key(std::string_view key) {
    return key.size() % 2 == 0 && key.find_first_not_of(square_alphabet) == std::string_view::npos;
}

unsigned key_square(char c) {
    auto const square = square_alphabet.find(c);
    return square == std::string_view::npos ? 63 : static_cast<unsigned>(square);
}

// A key's two characters as the legal move of p they name.
bool conv_to_move_slow(position const& p, move& m, char source, char target) {
    std::string text;
    for (unsigned const square : {key_square(source), key_square(target)}) {
        text += static_cast<char>('a' + square % 8);
        text += static_cast<char>('1' + square / 8);
    }
    return parse_move_or_report(
        p, text, m, [&text](std::string const& reason) { logger::err() << reason << ": " << text; });
}

// The position a key leads to.
bool get_position(std::string_view key, position& p) {
    if (key.size() % 2 != 0) return false;
    p = position();
    for (std::size_t i = 0; i < key.size(); i += 2) {
        move m;
        if (!conv_to_move_slow(p, m, key[i], key[i + 1])) return false;
        apply_move(p, m);
    }
    return true;
}

// A key carries no promotion piece, so the path cannot be replayed past a
// promotion without guessing the piece.
bool promotes(position const& p, char source, char target) {
    unsigned const last_rank = p.c == color::white ? 7 : 0;
    return key_square(target) / 8 == last_rank &&
           get_piece_on_square(p, p.c, key_square(source)) == pieces::pawn;
}

int get_data_cb(void* data, sqlite3_stmt* stmt) {
    if (!stmt || sqlite3_column_count(stmt) != 1) return 1;
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) return 0;
    auto const* blob = static_cast<unsigned char const*>(sqlite3_column_blob(stmt, 0));
    auto const bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
    if (bytes % 4 != 0 || (bytes != 0 && !blob)) return 1;
    static_cast<data_holder*>(data)->assign(blob, blob + bytes);
    return 0;
}

// Empty for a missing row, a queued one and one without records alike.
data_holder read_records(database& db, std::string_view key) {
    data_holder records;
    db.query_row("SELECT data FROM position WHERE pos = ?1", get_data_cb, &records, true, {key});
    return records;
}

void write_records(database& db, std::string_view key, data_holder const& records) {
    db.query_row("UPDATE position SET data = ?1 WHERE pos = ?2", no_rows, nullptr, true,
                 {blob_param{records.data(), records.size()}, key});
}

// The position a key leads to, with its legal moves in record order.
struct keyed_moves {
    position p;
    move_info moves[max_moves];
    std::size_t count = 0;

    // The record index of m; count when m is no legal move here.
    std::size_t index_of(move const& m) const {
        auto const* const found =
            std::find_if(moves, moves + count, [&](move_info const& mi) { return mi.m == m; });
        return static_cast<std::size_t>(found - moves);
    }
};

// Replays `key` and lists its moves; false, with a line naming `whose` data,
// when `records` do not hold one record per legal move.
bool moves_of_records(std::string_view key, data_holder const& records, std::string_view whose,
                      keyed_moves& km) {
    if (!get_position(key, km.p)) return false;
    km.count = book_moves(km.p, km.moves);
    if (km.count != records.size() / 4) {
        logger::err() << "Wrong move count in " << whose << " data: " << km.count << " " << records.size() / 4;
        return false;
    }
    return true;
}

// The value of a position for the move that leads to it: its best record,
// negated, one ply deeper. Of equal values the shallower search counts.
void fold_records(unsigned char const* data, std::size_t bytes, unsigned char* folded) {
    std::vector<book_entry> entries;
    decode_entries(data, bytes, entries);
    int best = -31000;
    int depth = 0;
    for (book_entry const& e : entries) {
        if (e.forecast > best) {
            best = e.forecast;
            depth = e.search_depth;
        } else if (e.forecast == best) {
            depth = std::min<int>(depth, e.search_depth);
        }
    }
    put_record(folded, static_cast<std::int16_t>(-best), static_cast<std::uint8_t>(depth + 1), 0);
}

// Writes the folded record of the child `key` into its parent's record of
// the move between them; a parent without records is left alone.
bool fold_into_parent(database& db, std::string_view key, unsigned char const* folded) {
    std::string_view const parent = key.substr(0, key.size() - 2);
    data_holder records = read_records(db, parent);
    if (records.empty()) return true;
    keyed_moves km;
    if (!moves_of_records(parent, records, "parent position's", km)) return false;
    move m;
    if (!conv_to_move_slow(km.p, m, key[key.size() - 2], key.back())) {
        logger::err() << "Could not get move";
        return false;
    }
    std::size_t const index = km.index_of(m);
    if (index == km.count) {
        logger::err() << "Target move not found in all valid parent moves";
        return false;
    }
    std::copy(folded, folded + 4, &records[4 * index]);
    write_records(db, parent, records);
    return true;
}

// Row callback over (pos, data) rows with records: folds each into its
// parent. Malformed data stops the query, which ends the program before the
// transaction commits.
int fold_position(void* data, sqlite3_stmt* stmt) {
    if (!stmt || sqlite3_column_count(stmt) != 2) {
        logger::err() << "Wrong column count";
        return 1;
    }
    auto const* text = sqlite3_column_text(stmt, 0);
    if (!text) {
        logger::err() << "No move history returned";
        return 1;
    }
    std::string const key(reinterpret_cast<char const*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    if (!is_book_key(key)) {
        logger::err() << "Move history malformed";
        return 1;
    }
    if (key.empty()) return 0;  // the initial position has no parent
    if (sqlite3_column_type(stmt, 1) == SQLITE_NULL) {
        logger::err() << "NULL data in position to fold.";
        return 1;
    }
    auto const* blob = static_cast<unsigned char const*>(sqlite3_column_blob(stmt, 1));
    auto const bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1));
    if (bytes % 4 != 0) {
        logger::err() << "Data has wrong size";
        return 1;
    }
    if (bytes != 0 && !blob) {
        logger::err() << "No data in non-NULL column";
        return 1;
    }
    unsigned char folded[4];
    if (bytes != 0) {
        fold_records(blob, bytes, folded);
    } else {
        // No legal move: the move into this position mated or stalemated.
        position p;
        if (!get_position(key, p)) {
            logger::err() << "Could not get position from move history";
            return 1;
        }
        put_record(folded, check_map(p).check ? 31000 : 0, 1, 0);
    }
    return fold_into_parent(*static_cast<database*>(data), key, folded) ? 0 : 1;
}

void fold_row(database& db, std::string_view key) {
    db.query_row("SELECT pos, data FROM position WHERE pos = ?1 AND data IS NOT NULL", fold_position, &db,
                 true, {key});
}

// Folds the position of `key` and every position before it on its path, so
// new values travel up to the initial position.
void fold_path(database& db, std::string key) {
    for (; key.size() >= 2; key.resize(key.size() - 2)) fold_row(db, key);
}

int count_cb(void* data, int, char** texts, char**) {
    *static_cast<std::uint64_t*>(data) = texts[0] ? std::strtoull(texts[0], nullptr, 10) : 0;
    return 0;
}

// Appends the position of the key in the first column to a list of work. A
// row of another format is no position of this book.
int work_cb(void* data, int, char** texts, char**) {
    if (!texts[0] || !is_book_key(texts[0])) {
        logger::err() << "Row with a malformed key passed over: " << (texts[0] ? texts[0] : "NULL");
        return 0;
    }
    std::string_view const key = texts[0];
    work w;
    w.seen = seen_positions(get_zobrist_hash(w.p));
    for (std::size_t i = 0; i < key.size(); i += 2) {
        if (promotes(w.p, key[i], key[i + 1])) {
            logger::err() << "Position after a promotion passed over: " << key;
            return 0;
        }
        move m;
        if (!conv_to_move_slow(w.p, m, key[i], key[i + 1])) return 1;
        apply_move(w.p, m);
        w.move_history.push_back(m);
        w.seen.push_root(get_zobrist_hash(w.p));
    }
    static_cast<std::list<work>*>(data)->push_back(std::move(w));
    return 0;
}

std::list<work> list_work(database& db, std::string const& sql) {
    std::list<work> result;
    db.query(sql, work_cb, &result, true);
    return result;
}

struct stats_column {
    book_stats& stats;
    std::uint64_t stat_entry::*count;
    std::uint64_t& total;
};

// Rows (key length, row count) of one kind; the initial position is left out.
int stats_cb(void* data, int, char** texts, char**) {
    auto const& target = *static_cast<stats_column*>(data);
    std::uint64_t const depth = (texts[0] ? std::strtoull(texts[0], nullptr, 10) : 0) / 2;
    std::uint64_t const count = texts[1] ? std::strtoull(texts[1], nullptr, 10) : 0;
    if (depth > 0 && count > 0) {
        target.stats.data[depth].*target.count += count;
        target.total += count;
    }
    return 0;
}

// A history from the initial position, move by move legal.
bool replay_history(std::vector<move> const& history, position& p) {
    for (move const& m : history) {
        if (!validate_move(p, m)) return false;
        apply_move(p, m);
    }
    return true;
}

// Whether the entries, sorted, are the legal moves of p in record order, one each.
bool fit_legal_moves(position const& p, std::vector<book_entry> const& entries) {
    move_info moves[max_moves];
    std::size_t const count = book_moves(p, moves);
    if (count != entries.size()) return false;
    BookMoveSort const before;
    for (std::size_t i = 0; i < count; ++i)
        if (before(entries[i].m, moves[i].m) || before(moves[i].m, entries[i].m)) return false;
    return true;
}

}  // namespace

bool book::add_entries(std::vector<move> const& history, std::vector<book_entry> entries) try {
    std::sort(entries.begin(), entries.end(), BookMoveSort());
    position p;
    if (!replay_history(history, p)) {
        logger::err() << "Move history holds an illegal move";
        return false;
    }
    if (std::any_of(history.begin(), history.end(),
                    [](move const& m) { return m.promotion() != pieces::none; })) {
        logger::err() << "Cannot store a position after a promotion";
        return false;
    }
    // Records of any other number or order would be read against the wrong moves.
    if (!fit_legal_moves(p, entries)) {
        logger::err() << "Entries do not match the position's legal moves";
        return false;
    }
    std::string const key = history_to_string(history);
    std::int64_t const hash = stored_hash(p);

    scoped_lock lock(impl_->mtx);
    if (!writable(*impl_)) return false;
    impl_->logfile << "BEGIN TRANSACTION;";
    impl_->query("BEGIN TRANSACTION", nullptr, nullptr, true);
    std::ostringstream logged;
    logged << "INSERT OR REPLACE INTO position (pos, hash, data) VALUES ('" << key << "', " << hash
           << ", :1);";
    impl_->logfile << logged.str() << std::flush;
    data_holder const records = encode_entries(entries);
    impl_->query_row("INSERT OR REPLACE INTO position (pos, hash, data) VALUES (?1, ?2, ?3)", no_rows,
                     nullptr, true,
                     {std::string_view(key), hash, blob_param{records.data(), records.size()}});
    // Moves into positions analysed already take over their values.
    for (book_entry const& e : entries) fold_row(*impl_, key + move_to_book_string(e.m));
    fold_path(*impl_, key);
    impl_->query("COMMIT TRANSACTION;", nullptr, nullptr, true);
    return true;
} catch (database_failure const&) {
    end_after_failure();
}

bool book::update_entry(std::vector<move> const& history, book_entry const& entry) try {
    std::string const key = history_to_string(history);
    scoped_lock lock(impl_->mtx);
    if (impl_->is_open() && impl_->is_read_only()) return false;
    // Every refusal below rolls the savepoint back as it goes out of scope.
    transaction update(*impl_);
    if (!update.init(true)) return false;
    data_holder records = read_records(*impl_, key);
    if (records.empty()) {
        logger::err() << "Cannot update empty entry";
        return false;
    }
    keyed_moves km;
    if (!moves_of_records(key, records, "position's", km)) return false;
    std::size_t const index = km.index_of(entry.m);
    if (index == km.count) {
        logger::err() << "Target move not found in all valid moves";
        return false;
    }
    unsigned char* const record = &records[4 * index];
    // A folded record follows the position after its move; only folds change it.
    if (record[3] == 0) {
        logger::err() << "Cannot update folded entry";
        return false;
    }
    put_record(record, entry.forecast, entry.search_depth, eval_version);
    write_records(*impl_, key, records);
    fold_path(*impl_, key + move_to_book_string(entry.m));
    return update.commit(true);
} catch (database_failure const&) {
    end_after_failure();
}

void book::fold() try {
    scoped_lock lock(impl_->mtx);
    if (!writable(*impl_)) return;
    std::uint64_t longest = 0;
    impl_->query("BEGIN TRANSACTION; SELECT LENGTH(pos) FROM position ORDER BY LENGTH(pos) DESC LIMIT 1;",
                 count_cb, &longest, true);
    logger::err_raw("Folding");
    // All positions of one depth go into their parents before the parents
    // themselves are folded. Keys have even length.
    for (auto length = static_cast<std::int64_t>(longest & ~std::uint64_t{1}); length >= 2; length -= 2) {
        logger::err_raw(".");
        impl_->query_row("SELECT pos, data FROM position WHERE length(pos) = ?1 AND data IS NOT NULL",
                         fold_position, impl_.get(), true, {length});
    }
    logger::err_raw(" done\n");
    logger::err_raw("Comitting...");
    impl_->query("COMMIT TRANSACTION;", nullptr, nullptr, true);
    logger::err_raw(" done\n");
} catch (database_failure const&) {
    end_after_failure();
}

void book::redo_hashes() try {
    // Held throughout: the updates run as several calls on the shared connection.
    scoped_lock lock(impl_->mtx);
    if (!writable(*impl_)) return;
    std::list<work> const rows = list_work(*impl_, "SELECT pos FROM position ORDER BY LENGTH(pos) DESC");
    impl_->query("BEGIN TRANSACTION;", nullptr, nullptr, true);
    {
        statement update(*impl_, "UPDATE position SET hash = ?1 WHERE pos = ?2", true);
        for (work const& w : rows) {
            std::string const key = history_to_string(w.move_history);
            update.bind(1, stored_hash(w.p), true);
            update.bind(2, std::string_view(key), true);
            update.exec(true);
        }
    }
    impl_->query("COMMIT TRANSACTION;", nullptr, nullptr, true);
} catch (database_failure const&) {
    end_after_failure();
}

std::list<work> book::get_unprocessed_positions() try {
    scoped_lock lock(impl_->mtx);
    if (!impl_->is_open()) return {};
    return list_work(*impl_, "SELECT pos FROM position WHERE data IS NULL ORDER BY LENGTH(pos) ASC;");
} catch (database_failure const&) {
    end_after_failure();
}

std::list<book_entry_with_position> book::get_all_entries() try {
    std::list<work> rows;
    {
        scoped_lock lock(impl_->mtx);
        if (!impl_->is_open()) return {};
        rows = list_work(*impl_, "SELECT pos FROM position ORDER BY LENGTH(pos) DESC");
    }
    std::list<book_entry_with_position> result;
    for (work& w : rows) {
        std::vector<book_entry> entries;
        {
            scoped_lock lock(impl_->mtx);
            if (impl_->is_open()) impl_->find_by_path(w.p, history_to_string(w.move_history), entries);
        }
        if (!entries.empty()) result.push_back({std::move(w), std::move(entries)});
    }
    return result;
} catch (database_failure const&) {
    end_after_failure();
}

std::uint64_t book::size() try {
    scoped_lock lock(impl_->mtx);
    std::uint64_t rows = 0;
    if (impl_->is_open()) impl_->query("SELECT COUNT(pos) FROM position;", count_cb, &rows, true);
    return rows;
} catch (database_failure const&) {
    end_after_failure();
}

book_stats book::stats() try {
    book_stats result;
    scoped_lock lock(impl_->mtx);
    if (!impl_->is_open()) return result;
    stats_column processed{result, &stat_entry::processed, result.total_processed};
    impl_->query(
        "SELECT length(pos), count(pos), SUM(LENGTH(data)/4) FROM position WHERE data is NOT NULL GROUP BY "
        "LENGTH(pos) ORDER BY LENGTH(pos)",
        stats_cb, &processed, true);
    stats_column queued{result, &stat_entry::queued, result.total_queued};
    impl_->query(
        "SELECT length(pos), count(pos), SUM(LENGTH(data)/4) FROM position WHERE data is NULL GROUP BY "
        "LENGTH(pos) ORDER BY LENGTH(pos)",
        stats_cb, &queued, true);
    return result;
} catch (database_failure const&) {
    end_after_failure();
}

bool book::set_insert_logfile(std::string const& log_file) {
    scoped_lock lock(impl_->mtx);
    impl_->logfile.close();
    if (!log_file.empty()) impl_->logfile.open(log_file, std::ios::out | std::ios::app);
    return impl_->logfile.is_open();
}
