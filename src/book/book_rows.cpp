#include "book/book_lookup.hpp"
#include "core/logger.hpp"

std::uint8_t const eval_version = 8;

int refuse_row(cb_data const& d, row_fault fault, std::string const& message) {
    // Positions share a hash only by accident; the path of another row may
    // still reach this one.
    if (fault == row_fault::move_count && d.by_hash_) {
        logger::err() << "Possible hash collision";
        return 0;
    }
    logger::err() << message;
    return 1;
}

void report_transposition() { logger::err() << "Found entry by transposition"; }
