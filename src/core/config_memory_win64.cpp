// The default hash memory of the Windows x86-64 deliverable: a third of the
// physical memory, without the 1 GiB cap of the 32-bit-minded deliverables.

#include "core/config.hpp"

uint32_t default_memory(int32_t system_memory) { return static_cast<uint32_t>(system_memory / 3); }
