#ifndef VALKORINE_BOOK_BOOK_LOOKUP_HPP
#define VALKORINE_BOOK_BOOK_LOOKUP_HPP

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "book/book.hpp"
#include "core/definitions.hpp"
#include "core/position.hpp"

// The state of one lookup, handed to the row callback.
struct cb_data {
    cb_data(std::vector<book_entry>& result, position const& pos, bool by_hash)
        : entries(result), p(pos), by_hash_(by_hash) {}

    std::vector<book_entry>& entries;
    position p;
    // Cleared: the entries' moves are compared as whole 64-bit values later.
    move_info moves[max_moves]{};
    move_info* pm = nullptr;  // end of the generated moves; null until generated
    bool valid_ = false;      // a row has been accepted
    bool by_hash_ = false;
};

// The row callback of both lookups: checks a row, and takes over the records
// of the first sound one. Non-zero stops the query, which ends the program.
int get_cb(void* data, sqlite3_stmt* stmt);

// What keeps a row's records from being taken over: a size that is no whole
// number of records, or blob bytes that cannot be had; or a record count
// other than the position's number of legal moves.
enum class row_fault { malformed, move_count };

// How the edition answers a faulty row (book_rows*.cpp): 0 passes it over,
// non-zero stops the query. `message` names the fault, for an edition that
// reports it.
int refuse_row(cb_data const& d, row_fault fault, std::string const& message);

// Announces an entry found by hash rather than by its path (edition's own).
void report_transposition();

// The number of legal moves of the position looked up, generated once per
// lookup into its own buffer in BookMoveSort order.
std::size_t legal_move_count(cb_data& d);

// The legal moves of p in record (BookMoveSort) order, written to `moves`,
// which holds max_moves entries; their number.
std::size_t book_moves(position const& p, move_info* moves);

// Decodes the row's records, gives record i the i-th legal move and accepts
// the row. The record count must equal legal_move_count().
void accept_row(cb_data& d, unsigned char const* data, std::uint64_t bytes);

// Appends one entry per four bytes (no moves yet); false, appending nothing,
// when the size is not a multiple of four.
bool decode_entries(unsigned char const* data, std::uint64_t bytes, std::vector<book_entry>& entries);

#endif
