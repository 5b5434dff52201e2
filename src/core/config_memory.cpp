// The default hash memory of the 32-bit-minded deliverables: a third of the
// physical memory, capped at 1 GiB. A deliverable with another default keeps
// its own variant of this file.

#include "core/config.hpp"

uint32_t default_memory(int32_t system_memory) {
    uint32_t const third = static_cast<uint32_t>(system_memory / 3);
    return third > 1024u ? 1024u : third;
}
