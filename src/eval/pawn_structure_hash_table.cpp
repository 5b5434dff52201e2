/*
 * Caches pawn-structure scores and passed-pawn masks in one shared table indexed by the pawn hash.
 * Its lifetime runs resize (allocate or keep, then write a first block), then write (fill the
 * rest, possibly in parallel), then use_written_part (widen the slots that lookups reach). Lookups
 * and stores pack two scores into 16-bit fields of a data word. They check the slot by XOR-ing the
 * stored key with both data words, so a slot that does not match is simply a miss.
 */
#include "eval/pawn_structure_hash_table.hpp"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

#include "core/logger.hpp"
#include "core/relaxed_word.hpp"
#include "core/table_replacement.hpp"
#include "core/unix.hpp"

pawn_structure_hash_table pawn_hash_table;

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

uint64_t pack(score const* eval) {
    // Each short goes through uint16_t so its sign does not spread into the higher fields: -5
    // becomes 0xFFFB in its 16 bits, and part casts it back to -5.
    auto const bits = [](short v) { return static_cast<uint64_t>(static_cast<uint16_t>(v)); };
    return bits(eval[0].mg()) | bits(eval[1].mg()) << 16 | bits(eval[0].eg()) << 32 |
           bits(eval[1].eg()) << 48;
}

short part(uint64_t data, int index) {
    return static_cast<short>(static_cast<uint16_t>(data >> (16 * index)));
}

}  // namespace

// The replaced table is released before the write, so the old and new tables are not both held
// while the new one is filled.
bool pawn_structure_hash_table::init(uint64_t size_mib, std::atomic<bool> const& cancel) {
    bool const replaced = resize(size_mib);
    release_replaced();
    write(table_fill::every_processor(), cancel);
    use_written_part();
    return replaced;
}

bool pawn_structure_hash_table::resize(uint64_t size_mib) {
    // The upper bound keeps mib * slots_per_mib from overflowing 64 bits; 0 MiB becomes 1 MiB,
    // which is 32768 slots.
    uint64_t const mib = std::clamp<uint64_t>(size_mib, 1, UINT64_MAX / slots_per_mib);
    uint64_t const wanted = mib * slots_per_mib;
    // A size that could not be had is not tried again at every build: its fallback stays.
    if (data_ && (size_ == wanted || requested_ == wanted)) return true;
    requested_ = wanted;
    // Never three tables at once.
    release_replaced();
    // When the last callback runs, the current table moves to replaced_ instead of being freed,
    // and size_ drops to 0, so the table is freed only by release_replaced.
    bool const replaced = replace_table<entry>(
        data_ != nullptr, size_, wanted, slots_per_mib, [](uint64_t slots) { return allocate(slots); },
        [this](entry* data, uint64_t slots) { adopt(data, slots); }, [this] { adopt(nullptr, 0); },
        [this] {
            replaced_ = std::move(data_);
            size_ = 0;
        });
    if (!replaced) {
        logger::err() << "Pawn hash table of " << size_mib << " MB could not be allocated; using "
                      << size_ / slots_per_mib << " MB";
    }
    // Only the first block is written here, and used_ is set to match it, so lookups never reach
    // slots that have not been written yet.
    fill_.reset(data_.get(), size_ * sizeof(entry));
    fill_.run_until(table_fill::block_bytes);
    use_written_part();
    return replaced;
}

bool pawn_structure_hash_table::write(unsigned int threads, std::atomic<bool> const& cancel) {
    return fill_.run(threads, cancel);
}

void pawn_structure_hash_table::release_replaced() { replaced_.reset(); }

void pawn_structure_hash_table::use_written_part() { used_ = fill_.written() / sizeof(entry); }

pawn_structure_hash_table::entry* pawn_structure_hash_table::allocate(uint64_t slots) {
    // A byte count beyond 64 bits fails like any size the address space cannot hold.
    if (slots > UINT64_MAX / sizeof(entry)) return nullptr;
    return static_cast<entry*>(page_aligned_malloc(slots * sizeof(entry)));
}

void pawn_structure_hash_table::free_entries::operator()(entry* p) const { aligned_free(p); }

void pawn_structure_hash_table::adopt(entry* data, uint64_t slots) {
    data_.reset(data);
    size_ = slots;
}

pawn_structure_hash_table::counters& pawn_structure_hash_table::thread_counters() const {
    static std::atomic<unsigned> next_thread{0};
    // Each thread takes a pair once, round robin, on its first call; the 65th thread shares pair 0
    // with the first.
    thread_local unsigned const pair = next_thread.fetch_add(1, relaxed) % counter_pairs;
    return counters_[pair];
}

pawn_structure_hash_table::entry& pawn_structure_hash_table::slot(uint64_t key) const {
    assert(used_ != 0);
    // The modulus is used_, not size_, so that lookups stay within the written part. After used_
    // grows, a key may map to a different slot, and its old entry then just reads as a miss.
    return data_[key % used_];
}

// With the key zeroed, a lookup matches only if data1 ^ data2 happens to equal the key being
// looked up.
void pawn_structure_hash_table::clear(uint64_t key) { store_relaxed(slot(key).key, 0); }

bool pawn_structure_hash_table::lookup(uint64_t key, score* eval, uint64_t& passed) const {
    entry const& e = slot(key);
    uint64_t const stored_key = load_relaxed(e.key);
    uint64_t const data1 = load_relaxed(e.data1);
    uint64_t const data2 = load_relaxed(e.data2);
    // All three words must come from the same store for the XOR to give back the key; a mix from
    // two writers almost surely fails.
    if ((stored_key ^ data1 ^ data2) != key) {
        thread_counters().misses.increment();
        return false;
    }
    eval[0] = score(part(data1, 0), part(data1, 2));
    eval[1] = score(part(data1, 1), part(data1, 3));
    passed = data2;
    thread_counters().hits.increment();
    return true;
}

void pawn_structure_hash_table::store(uint64_t key, score const* eval, uint64_t passed) {
    entry& e = slot(key);
    uint64_t const data1 = pack(eval);
    store_relaxed(e.data1, data1);
    store_relaxed(e.key, key ^ data1 ^ passed);
    store_relaxed(e.data2, passed);
}

pawn_structure_hash_table::stats pawn_structure_hash_table::get_stats(bool reset) {
    stats result{0, 0};
    for (counters& c : counters_) {
        result.hits += c.hits.value();
        result.misses += c.misses.value();
        if (reset) {
            c.hits.clear();
            c.misses.clear();
        }
    }
    return result;
}
