#ifndef VALKORINE_CORE_TABLE_MEMORY_HPP
#define VALKORINE_CORE_TABLE_MEMORY_HPP

#include <atomic>
#include <cstdint>

// Fresh table memory costs a page fault, often with the system zeroing the page, at its first
// touch. A search that meets those faults pays for them on its clock, one page at a time. Clearing
// a table through this function pays for them before the clock runs instead, on a thread per
// processor for a large table.
//
// Writes zeros over the `bytes` bytes at `data`. Between blocks of a few megabytes it looks at
// `cancel`; once that is set, it returns false with the rest left as it was (fresh memory reads as
// zero anyway, so a table stays usable, only its last pages are still to be touched). True when
// every byte was written. Call only while nothing else reads or writes the memory.
bool clear_table_memory(void* data, uint64_t bytes, std::atomic<bool> const& cancel);

// For callers that nothing interrupts.
extern std::atomic<bool> const never_cancelled;

#endif
