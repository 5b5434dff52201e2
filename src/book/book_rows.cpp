#include "book/book_lookup.hpp"
#include "core/logger.hpp"

std::uint8_t const eval_version = 8;

int get_cb(void* data, sqlite3_stmt* stmt) {
    auto& d = *static_cast<cb_data*>(data);
    if (d.valid_) return 0;  // the first sound row wins
    if (!stmt) {
        logger::err() << "No prepared statement passed";
        return 1;
    }
    if (sqlite3_column_count(stmt) != 1) {
        logger::err() << "Wrong column count";
        return 1;
    }
    if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) return 0;  // queued, not analysed yet
    auto const* blob = static_cast<unsigned char const*>(sqlite3_column_blob(stmt, 0));
    auto const bytes = static_cast<std::uint64_t>(sqlite3_column_bytes(stmt, 0));
    if (bytes % 4 != 0) {
        logger::err() << "Wrong data size not multiple of 4: " << bytes;
        return 1;
    }
    if (bytes != 0 && !blob) {
        logger::err() << "No data";
        return 1;
    }
    std::size_t const legal = legal_move_count(d);
    if (legal != bytes / 4) {
        // Positions share a hash only by accident; the path of another row may
        // still reach this one.
        if (d.by_hash_) {
            logger::err() << "Possible hash collision";
            return 0;
        }
        logger::err() << "Corrupt book entry, expected " << legal << " moves, got " << bytes / 4 << " moves.";
        return 1;
    }
    accept_row(d, blob, bytes);
    return 0;
}

void report_transposition() { logger::err() << "Found entry by transposition"; }
