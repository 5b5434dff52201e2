#ifndef VALKORINE_BOOK_BOOK_IMPL_HPP
#define VALKORINE_BOOK_BOOK_IMPL_HPP

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.hpp"
#include "book/sqlite/sqlite3.hpp"
#include "core/unix.hpp"
#include "core/zobrist.hpp"

// One character per square, a1 first. It holds no quote character.
inline constexpr std::string_view square_alphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.";
static_assert(square_alphabet.size() == 64);

// The stored hash: the 64 bits read as a signed number.
inline std::int64_t stored_hash(position const& p) { return static_cast<std::int64_t>(get_zobrist_hash(p)); }

// A row callback for statements whose rows, if any, are not wanted.
inline int no_rows(void*, sqlite3_stmt*) { return 0; }

class book::impl : public database {
public:
    explicit impl(std::string const& book_dir);

    bool open_book(std::string const& book_dir);

    // The lookups: true, with the entries in `result`, when a row was
    // accepted; a position without moves has no entries. A query that fails
    // throws database_failure and leaves `result` as it was.
    bool find_by_path(position const& p, std::string const& key, std::vector<book_entry>& result);
    bool find_by_hash(position const& p, std::vector<book_entry>& result);

    // Queues every position along the game in one transaction; a failure
    // throws database_failure.
    void queue_game(std::vector<move> const& history);

    // Runs a lookup or the queueing of a game. A failure there, reported
    // already, closes the book for the rest of the run: the game goes on with
    // the search alone instead of ending with the program. False then.
    template <class operation>
    bool run_or_disable(operation&& op) {
        try {
            op();
            return true;
        } catch (database_failure const&) {
            disable();
            return false;
        }
    }

    mutex mtx;
    std::ofstream logfile;  // the insert log; closed unless asked for

private:
    bool lookup(position const& p, std::string const& sql, sql_param const& value, bool by_hash,
                std::vector<book_entry>& result);
    void disable();
    void keep_if_usable(std::string const& book_dir);
};

#endif
