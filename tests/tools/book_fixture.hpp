#ifndef VALKORINE_TESTS_TOOLS_BOOK_FIXTURE_HPP
#define VALKORINE_TESTS_TOOLS_BOOK_FIXTURE_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/definitions.hpp"
#include "core/position.hpp"

struct sqlite3;

// Builds opening-book files for tests, in the engine's stored format: a table
// `position` (pos, hash, data) with four bytes per legal move of a position,
// in the book's move order. The engine itself never creates a book.
namespace book_fixture {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object dies.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(temp_dir const&) = delete;
    temp_dir& operator=(temp_dir const&) = delete;

    // Ends with a slash, as the engine's book folder does.
    std::string const& path() const { return path_; }

private:
    std::string path_;
};

// Builds the attack, piece-square and hash tables that replaying moves needs.
void init_engine_tables();

// Root may write to any file, so checks of files that cannot be written run
// in a child process (a death test) that calls this first: as root it goes on
// as the unprivileged user nobody; the folders on the way must let that user in.
void drop_root();

// Moves are written as from and to square plus an optional promotion letter
// ("e2e4", "e7e8q"); a path is such moves separated by blanks, from the
// initial position. A move that is not legal on the way throws
// std::invalid_argument.
std::string move_text(move const& m);

// The legal moves of p in the book's record order.
std::vector<move> legal_moves(position const& p);

struct game {
    position p;
    std::vector<move> history;
};
game play(std::string_view path);

struct record {
    std::int16_t forecast;
    std::uint8_t search_depth;
    std::uint8_t eval_version;
};

// A record for one move, the move written as move_text() writes it.
struct move_record {
    std::string move;
    record value;
};

// Stand-in for the moves a test does not name: far below any chosen move.
inline constexpr record default_record{-1000, 1, 8};

std::vector<unsigned char> encode_records(std::vector<record> const& records);

class book_writer {
public:
    // Creates the file (replacing any file of that name) with the book table.
    explicit book_writer(std::string const& file);
    ~book_writer();
    book_writer(book_writer const&) = delete;
    book_writer& operator=(book_writer const&) = delete;

    // One row as it is; data std::nullopt writes NULL (a queued position).
    void add_row(std::string_view key, std::int64_t hash,
                 std::optional<std::vector<unsigned char>> const& data);

    // The position after the moves of `path` ("e2e4 e7e5", empty for the
    // initial position): one record per legal move, the named ones from
    // `records`, every other one `fallback`.
    void add_position(std::string_view path, std::vector<move_record> const& records,
                      record fallback = default_record);

    // The position after `path` as the engine queues it: no records yet.
    void add_queued(std::string_view path);

private:
    sqlite3* db_ = nullptr;
};

// Writes garbage over every page of the file behind the first, which holds
// the header and the table definitions: SQLite still opens the file and
// prepares queries on it, and fails ("database disk image is malformed") when
// a query first reads the table.
void damage_pages(std::string const& file);

// A row as the file holds it; data std::nullopt for NULL.
struct stored_row {
    std::string key;
    std::int64_t hash;
    std::optional<std::vector<unsigned char>> data;
};

// Every row of the book file, read over a connection of its own: shorter
// keys first, then by key.
std::vector<stored_row> read_rows(std::string const& file);

// The key and hash under which the engine stores the position after `path`.
struct path_info {
    std::string key;
    std::int64_t hash;
};
path_info describe_path(std::string_view path);

}  // namespace book_fixture

#endif
