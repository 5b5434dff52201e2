#include "book/book_lookup.hpp"

// The older revision: a row that does not fit stops the query without naming
// the reason, in the lookup by hash as well, and a transposition found goes
// unannounced.

std::uint8_t const eval_version = 7;

int refuse_row(cb_data const&, row_fault, std::string const&) { return 1; }

void report_transposition() {}
