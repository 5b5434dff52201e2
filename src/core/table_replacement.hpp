#ifndef VALKORINE_CORE_TABLE_REPLACEMENT_HPP
#define VALKORINE_CORE_TABLE_REPLACEMENT_HPP

#include <cstdint>

// Replaces a cache table (transposition table, pawn cache) by one of `wanted` units. The new table
// is allocated beside the old one first, so that a failure can leave the old one in place, and so
// that the new one can be used before the old one is gone: retire() sets the old one aside, for
// the owner to release later, off the clock of whoever waits for the new one (unmapping a written
// table of gigabytes takes a while). Only when the new one cannot be had beside the old one is the
// old one released first to make room. When even that fails, the search still needs some table:
// the old size, or else `smallest`, is allocated instead and false returned.
//   allocate(units) -> Data* or nullptr; adopt(Data*, units) takes the table;
//   release() frees the current table, if any; retire() sets it aside, if any.
template <class Data, class Allocate, class Adopt, class Release, class Retire>
bool replace_table(bool has_old, uint64_t old_units, uint64_t wanted, uint64_t smallest, Allocate allocate,
                   Adopt adopt, Release release, Retire retire) {
    Data* fresh = allocate(wanted);
    if (!fresh && has_old) {
        release();
        fresh = allocate(wanted);
    }
    if (fresh) {
        retire();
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
