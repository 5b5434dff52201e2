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

    // True when a row was accepted; a position without moves has no entries.
    bool lookup(position const& p, std::string const& sql, sql_param const& value, bool by_hash,
                std::vector<book_entry>& result);

    mutex mtx;
    std::ofstream logfile;  // the insert log; closed unless asked for

private:
    void keep_if_usable(std::string const& book_dir);
};

#endif
