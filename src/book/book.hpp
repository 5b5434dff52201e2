#ifndef VALKORINE_BOOK_BOOK_HPP
#define VALKORINE_BOOK_BOOK_HPP

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/definitions.hpp"
#include "core/position.hpp"
#include "search/seen_positions.hpp"

// The opening book: the SQLite file "opening_book.db" in the book folder.
//
// Table `position`: `pos` the book key of the move path that reaches the
// position (unique), `hash` its Zobrist hash as a signed 64-bit integer, and
// `data` NULL while the position waits for analysis, otherwise four bytes per
// legal move in BookMoveSort order: forecast (signed 16-bit, little-endian,
// side to move's view), search depth in plies, evaluation version (0 for a
// value folded up from the position after the move). The records carry no
// moves: a record's place in the order names its move.

// One book move as the front ends receive it.
struct book_entry {
    move m{};
    std::int16_t forecast = 0;
    std::uint8_t search_depth = 0;
    std::uint8_t eval_version = 0;

    // Best first: greater forecast, then the shallower search.
    bool operator<(book_entry const& o) const {
        return forecast != o.forecast ? forecast > o.forecast : search_depth < o.search_depth;
    }
};

// The order of a position's records: source square, target square, then the
// promotion piece (none, knight, bishop, rook, queen). Total on legal moves.
struct BookMoveSort {
    bool operator()(move const& a, move const& b) const {
        if (a.source != b.source) return a.source < b.source;
        if (a.target != b.target) return a.target < b.target;
        return a.promotion() < b.promotion();
    }
    bool operator()(move_info const& a, move_info const& b) const { return (*this)(a.m, b.m); }
    bool operator()(book_entry const& a, book_entry const& b) const { return (*this)(a.m, b.m); }
};

// The evaluation version written into byte 3 of every record that comes from
// a search; folded records carry 0. Each edition has its own (book_rows*.cpp).
extern std::uint8_t const eval_version;

// The two key characters of a move: source and target square. The four
// promotions of one pawn share them.
std::string move_to_book_string(move const& m);

// One position of the book as a path from the initial position.
struct work {
    std::vector<move> move_history;
    // The hashes along the path: the initial position at index 0, the
    // position itself at root_position(), ready for a search of it.
    seen_positions seen;
    position p;
};

struct book_entry_with_position {
    work w;
    std::vector<book_entry> entries;
};

// Rows of one depth: with records, and queued for analysis.
struct stat_entry {
    std::uint64_t processed = 0;
    std::uint64_t queued = 0;
};

struct book_stats {
    std::map<std::uint64_t, stat_entry> data;  // by depth in plies; the initial position is left out
    std::uint64_t total_processed = 0;
    std::uint64_t total_queued = 0;
};

class book {
public:
    // Opens book_dir + "opening_book.db" when it exists; the book stays closed
    // otherwise. book_dir is empty or ends with a slash.
    explicit book(std::string const& book_dir);
    ~book();
    book(book const&) = delete;
    book& operator=(book const&) = delete;

    bool open(std::string const& book_dir);
    void close();
    bool is_open() const;

    // A lookup or the queueing of a game that fails (pages of the file
    // damaged, a record set that does not fit its position) writes the lines
    // that name the failure and closes the book for the rest of the run; it
    // then answers as a closed book does. The maintenance operations below
    // end the program instead.

    // Lookup by the move path from the initial position; p is where it leads.
    // With allow_transpositions, a path not in the book is looked up by hash.
    std::vector<book_entry> get_entries(position const& p, std::vector<move> const& history,
                                        bool allow_transpositions);
    // Lookup by the position's hash, whatever path reached it.
    std::vector<book_entry> get_entries(position const& p);

    // Queues every position along a game from the initial position for
    // analysis; positions the book knows already are left alone.
    void mark_for_processing(std::vector<move> const& history);

    // Building and keeping the book, for a separate analysis process; no mode
    // of the program calls these. Every write keeps the stored format, and a
    // book that cannot be written is left alone (the writers answer false).
    //
    // After each write the values are folded up the move tree: the record of
    // a move that leads to a position with records of its own takes over
    // that position's best value, negated, one ply deeper, version 0.

    // Writes the records of the position `history` leads to, one entry per
    // legal move in any order, then folds. False, writing nothing, when the
    // history is not a legal path, passes a promotion (a key cannot name the
    // piece, so the position could never be found again), or the entries are
    // not the legal moves.
    bool add_entries(std::vector<move> const& history, std::vector<book_entry> entries);
    // Replaces the searched record of entry.m, then folds. False, changing
    // nothing, for a position without records or a folded record.
    bool update_entry(std::vector<move> const& history, book_entry const& entry);
    // Folds the whole book, deepest positions first.
    void fold();
    // Recomputes the stored hash of every row.
    void redo_hashes();

    // The queued positions, shallowest first. A position after a promotion
    // cannot be replayed from its key, and a row whose key is not made of
    // the square characters is no position of this book: both are passed
    // over with a line, as in get_all_entries and redo_hashes.
    std::list<work> get_unprocessed_positions();
    // Every position with records, deepest first.
    std::list<book_entry_with_position> get_all_entries();
    // The number of rows; 0 for a closed book.
    std::uint64_t size();
    book_stats stats();

    // Appends the text of every insert to this file; an empty name closes the
    // log. True when the log is open.
    bool set_insert_logfile(std::string const& log_file);

    static std::string history_to_string(std::vector<move> const& history);
    static std::string history_to_string(std::vector<move>::const_iterator begin,
                                         std::vector<move>::const_iterator end);

private:
    class impl;
    std::unique_ptr<impl> impl_;
};

// The entries as a table for the console, one line per entry in the given order.
std::string entries_to_string(position const& p, std::vector<book_entry> const& entries);

#endif
