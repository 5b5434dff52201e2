#ifndef VALKORINE_SEARCH_TABLE_BUILDER_HPP
#define VALKORINE_SEARCH_TABLE_BUILDER_HPP

// The transposition table and the pawn cache of a protocol mode, sized as
// configured and written through on a thread of their own, so that no search
// pays for the first touch of their pages on its clock, and no command waits
// for a build.
//
// A build never loses its progress: it writes each table from its first byte
// on and goes on where it stopped, beside the searches and between them, until
// the tables are whole. A search uses the part written when it begins (see
// hash::use_written_part) and never waits for more than the tables'
// allocation: the tables they replace are released after it has begun, a
// piece at a time beside it and the searches that follow, so that nothing of a
// search waits beside the release for longer than a piece, and before the new
// ones are written beyond their first block. Where the system refused the
// build a thread of its own, build() makes the tables and releases the old
// ones at once, before any search. The build goes on beyond the part in use on
// the processors the search leaves free. Only new sizes start a build over;
// "quit" ends it within a few milliseconds.

#include <atomic>
#include <cstdint>

#include "core/unix.hpp"

class table_builder final : private thread {
public:
    // Releases the tables that a resize replaced (see hash::release_replaced_gradually), at once
    // when `hurry` is or becomes set: the build calls it right after the new tables are in use
    // and hurries it when new sizes or "quit" come meanwhile. Tests pass one that takes its time.
    using release_function = void (*)(std::atomic<bool> const& hurry);
    static void release_replaced_tables(std::atomic<bool> const& hurry);

    explicit table_builder(release_function release_replaced = &release_replaced_tables);
    // Ends the build and waits for its thread.
    ~table_builder() override;
    table_builder(table_builder const&) = delete;
    table_builder& operator=(table_builder const&) = delete;

    // The tables are to have the configured sizes (conf.memory,
    // conf.pawn_hash_table_size) from now on: tables of other sizes are
    // replaced (a write into them stops within a few milliseconds), and the
    // new ones are written through in the background. Nothing when they have
    // these sizes already. Call while no search uses the tables.
    void build();

    // For a search (or an evaluation) about to begin: waits for the
    // allocation of the tables that build() asked for (a few milliseconds)
    // and lets the search use what is written of them. The build goes on
    // beside it on the processors that `search_threads` leave free, at least
    // one. False, and no search to end, when there is no transposition table
    // to search with or build() was never called; else end_search() when the
    // search is over.
    bool begin_search(unsigned int search_threads);
    void end_search();

    // Waits until the tables are whole at the sizes that build() last asked
    // for, or until quit(), or until `stop` is set and wake() called. True
    // when they are whole. Without a thread of its own the build runs here.
    bool wait_until_whole(std::atomic<bool> const& stop);
    void wake();

    // Ends the build for good (quit, end of input): what is being written
    // stops within a few milliseconds and nothing more is written.
    void quit();

private:
    void onRun() override;
    void resize_and_publish(scoped_lock& lock);
    // Replaces the tables by ones of the sizes asked for, while nothing
    // writes them; says so when a size cannot be had.
    static void resize_tables(unsigned int memory, uint64_t pawn_mib);
    // Writes on until the tables are whole (true) or `cancel` is set.
    static bool write_tables(unsigned int threads, std::atomic<bool> const& cancel);
    unsigned int writing_threads() const;
    bool write_here(scoped_lock& lock, std::atomic<bool> const& stop);
    // Makes the running write stop, so that the build thread looks again at
    // what it is to do. Under mtx_.
    void interrupt(scoped_lock& lock);

    release_function const release_replaced_;
    mutex mtx_;
    condition work_;     // the build thread waits on it for something to do
    condition changed_;  // a caller waits on it for the allocation, the end of the build or wake()
    std::atomic<bool> interrupt_{false};
    // Someone waits for the build thread to finish its release: new sizes, or the end.
    std::atomic<bool> hurry_release_{false};
    // Under mtx_: the sizes asked for, and how far the build is with them.
    bool requested_ = false;
    unsigned int memory_ = 0;
    uint64_t pawn_mib_ = 0;
    bool resized_ = false;  // the tables have the sizes asked for
    bool whole_ = false;    // ... and are written through
    bool quit_ = false;
    // Without a build thread: a caller of wait_until_whole() writes the tables.
    bool writing_here_ = false;
    // A search uses the tables, with this many threads.
    bool searching_ = false;
    // A search waits in begin_search() for the tables to be resized.
    bool search_waiting_ = false;
    unsigned int search_threads_ = 0;
};

#endif
