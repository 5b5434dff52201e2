#ifndef VALKORINE_FRONTEND_BOOK_CHOICE_HPP
#define VALKORINE_FRONTEND_BOOK_CHOICE_HPP

// Which book moves the protocol modes choose among.

#include <cstddef>
#include <vector>

#include "book/book.hpp"

// How many of the book's entries (best first) the engine chooses among: the
// best, and up to two more within 25 centipawns of it and not below -32.
std::size_t count_book_candidates(std::vector<book_entry> const& entries);

#endif
