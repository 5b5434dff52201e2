#ifndef VALKORINE_CORE_TABLE_REPLACEMENT_HPP
#define VALKORINE_CORE_TABLE_REPLACEMENT_HPP

#include <cstdint>

// Replaces a cache table (transposition table, pawn cache) by one of `wanted` units. The new table
// is allocated beside the old one first, so that a failure can leave the old one in place; only
// then is the old one released to make room. When even that fails, the search still needs some
// table: the old size, or else `smallest`, is allocated instead and false returned.
//   allocate(units) -> Data* or nullptr; adopt(Data*, units) takes the table;
//   release() frees the current table, if any.
template <class Data, class Allocate, class Adopt, class Release>
bool replace_table(bool has_old, uint64_t old_units, uint64_t wanted, uint64_t smallest, Allocate allocate,
                   Adopt adopt, Release release) {
    Data* fresh = allocate(wanted);
    if (!fresh && has_old) {
        release();
        fresh = allocate(wanted);
    }
    if (fresh) {
        release();
        adopt(fresh, wanted);
        return true;
    }
    for (uint64_t const fallback : {old_units, smallest}) {
        if (fallback == 0 || fallback >= wanted) continue;
        if (Data* data = allocate(fallback)) {
            adopt(data, fallback);
            break;
        }
    }
    return false;
}

#endif
