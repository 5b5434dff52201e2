#ifndef VALKORINE_SEARCH_SEEN_POSITIONS_HPP
#define VALKORINE_SEARCH_SEEN_POSITIONS_HPP

#include <cassert>
#include <cstdint>

#include "core/definitions.hpp"

// The repetition history of a game: the Zobrist hashes of the positions since the last
// irreversible move, followed by those of the line a search is examining, so that a repeated
// position scores as a draw.
//
// pos[root_position()] is the root: the position from which the next move is made (in a worker's
// copy, the position searched at ply 1). The position reached by the move at search ply k lives at
// root_position() + k. The search writes up to ply 39, so the root index stays at most
// max_root_position: when pushing another root position would pass it, the two oldest positions are
// dropped and the rest move down, which keeps the relative distances (and with them which side was
// to move) that the repetition tests walk. A long game thus forgets positions more than 149 plies
// back, far beyond what any repetition rule looks at, instead of writing past the end.
//
// A plain value: the search works on copies.
class seen_positions {
public:
    static constexpr unsigned int capacity = 190;
    // The deepest ply the search enters into the history, plus one.
    static constexpr unsigned int search_plies = 40;
    static constexpr unsigned int max_root_position = capacity - search_plies - 1;

    // A history of just the root position: every other entry and both indices zero.
    explicit seen_positions(uint64_t root_hash = 0);

    // Whether the position with this hash, reached by the move at ply `ply`, occurred before: at
    // an even distance of four plies or more, down to null_move_position().
    bool is_two_fold(uint64_t hash, int ply) const { return occurrences(hash, ply, 1) >= 1; }
    // The same walk, looking for two earlier occurrences.
    bool is_three_fold(uint64_t hash, int ply) const { return occurrences(hash, ply, 2) >= 2; }

    // Enters the position reached by the move at ply `ply`.
    void set(uint64_t hash, int ply) {
        assert(ply >= 0 && root_position_ + static_cast<unsigned int>(ply) < capacity);
        pos_[root_position_ + ply] = hash;
    }

    // A move was made at the root: the position after it becomes the root.
    void push_root(uint64_t hash);
    // The game went on by m to the position `hash`. A pawn move or a capture cannot be undone, so
    // no earlier position can recur: the history starts again there; any other move is pushed.
    void record_root_move(move const& m, uint64_t hash);
    // After an irreversible move: the history starts again from this position. Leaves the
    // null-move index alone.
    void reset_root(uint64_t hash);
    // Takes back count root moves; not below the first entry.
    void pop_root(unsigned int count);

    unsigned int root_position() const { return root_position_; }
    unsigned int null_move_position() const { return null_move_position_; }

private:
    friend class null_move_block;

    int occurrences(uint64_t hash, int ply, int enough) const {
        int const first = static_cast<int>(root_position_) + ply - 4;
        assert(first < static_cast<int>(capacity));
        int found = 0;
        for (int i = first; i >= static_cast<int>(null_move_position_); i -= 2) {
            if (pos_[i] == hash && ++found == enough) break;
        }
        return found;
    }

    uint64_t pos_[capacity];
    unsigned int root_position_;
    unsigned int null_move_position_;
};

// While it lives, the repetition tests ignore every position before the one in which a null move
// is made at ply `ply`: the null move breaks the chain of moves, so no earlier position can repeat
// through it.
class null_move_block {
public:
    null_move_block(seen_positions& seen, int ply) : seen_(seen), old_null_(seen.null_move_position_) {
        seen_.null_move_position_ = seen_.root_position_ + ply - 1;
    }
    ~null_move_block() { seen_.null_move_position_ = old_null_; }
    null_move_block(null_move_block const&) = delete;
    null_move_block& operator=(null_move_block const&) = delete;

private:
    seen_positions& seen_;
    unsigned int old_null_;
};

#endif
