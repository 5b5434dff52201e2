/*
 * Tests Zobrist hashing. The key tables must come from a fixed generator state and must not
 * disturb the seeded generator. The full hash must reflect the side to move, castling rights and
 * the en-passant square. After a move, the incremental update must equal a fresh full hash of the
 * resulting position, which is built by hand. The fixture prepares the tables once per suite, and
 * its helpers build moves and toggle bitboard bits for those hand-built positions.
 */
#include "core/zobrist.hpp"

#include <gtest/gtest.h>

#include "core/eval_values.hpp"
#include "core/random.hpp"
#include "core/square_names.hpp"

namespace {

class zobrist_test : public ::testing::Test {
protected:
    // Runs once for the whole suite. The seed 12345 set before the tables are drawn has no effect
    // on the keys, as the first test checks.
    static void SetUpTestSuite() {
        init_pst();
        eval_values::init();
        init_random(12345);
        init_zobrist_tables();
    }

    // Other move members stay value-initialised through m{}. The flag values used below are 4 for
    // a double step, 2 for castling, 1 for en passant, and a promotion piece shifted left by 3.
    static move make(pieces::type piece, int from, int to, pieces::type captured = pieces::none,
                     unsigned char flags = 0) {
        move m{};
        m.flags = flags;
        m.piece = piece;
        m.source = static_cast<unsigned char>(from);
        m.target = static_cast<unsigned char>(to);
        m.captured_piece = captured;
        return m;
    }

    // The position after m, set up by hand, for comparing with the incremental hash.
    static void shift_piece(position& p, color::type c, pieces::type t, int from, int to) {
        // XOR toggles both bits. It moves a piece only when from is set and to is clear, and a
        // second call with the same squares undoes it.
        p.bitboards[c].b[t] ^= bit(from) | bit(to);
    }
};

// The keys come from the generator's fixed initial state: the same under every seed, and the seeded
// state goes on undisturbed.
TEST_F(zobrist_test, keys_are_fixed_and_leave_the_seeded_state_alone) {
    // The first white-pawn key equals the first draw after init_random(0). The push/pop pair
    // restores the generator, so the lambda leaves the seeded state unchanged.
    EXPECT_EQ(zobrist.pieces[color::white][pieces::pawn][0], [] {
        push_rng_state();
        init_random(0);
        uint64_t const first = get_random_unsigned_long_long();
        pop_rng_state();
        return first;
    }());
    // The pieces::none slots hold zero, so hashing an empty slot changes nothing.
    EXPECT_EQ(zobrist.pieces[color::white][pieces::none][0], 0u);
    for (int s = 0; s < 64; ++s) {
        // En-passant keys are non-zero only for indices 16 to 23 and 40 to 47, the two ranks a
        // double step can pass over.
        bool const ep_rank = (s >= 16 && s < 24) || (s >= 40 && s < 48);
        EXPECT_EQ(zobrist.enpassant[s] != 0, ep_rank) << s;
    }
    // Black's pawn-structure key for square 63 is the 922nd draw, which fixes how many values the
    // tables consume and in what order.
    EXPECT_EQ(zobrist.pawn_structure[color::black][63], [] {
        push_rng_state();
        init_random(0);
        uint64_t last = 0;
        for (int i = 0; i < 922; ++i) last = get_random_unsigned_long_long();
        pop_rng_state();
        return last;
    }());

    // Reseeding with 777 before and after the call proves that a repeated init_zobrist_tables
    // draws nothing more.
    init_random(777);
    uint64_t const expected = get_random_unsigned_long_long();
    init_random(777);
    init_zobrist_tables();  // already drawn: changes nothing
    EXPECT_EQ(get_random_unsigned_long_long(), expected);
}

TEST_F(zobrist_test, full_hash_of_side_castling_and_en_passant) {
    position p;
    uint64_t const white = get_zobrist_hash(p);
    p.c = color::black;
    // Switching the side to move complements every bit, which is the same as XOR with all ones.
    EXPECT_EQ(get_zobrist_hash(p), ~white);

    p.c = color::white;
    // Castle value 3 holds both rights and 1 keeps only the king-side one. The hash swaps the key
    // for 3 for the key for 1.
    p.castle[color::white] = 1;
    EXPECT_EQ(get_zobrist_hash(p), white ^ zobrist.castle[color::white][3] ^ zobrist.castle[color::white][1]);

    p.castle[color::white] = 3;
    // With castling restored to 3, setting e3 adds exactly that square's en-passant key.
    p.can_en_passant = static_cast<unsigned char>(sq("e3"));
    EXPECT_EQ(get_zobrist_hash(p), white ^ zobrist.enpassant[sq("e3")]);
}

TEST_F(zobrist_test, incremental_hash_matches_the_full_hash) {
    // Each case pairs a position and a move with the position that should follow, built by hand.
    struct hash_case {
        char const* name;
        position before;
        move m;
        position after;
    };
    std::vector<hash_case> cases;

    {  // e2-e4 records e3, and a quiet reply removes it again
        position before;
        position after = before;
        shift_piece(after, color::white, pieces::pawn, sq("e2"), sq("e4"));
        after.can_en_passant = static_cast<unsigned char>(sq("e3"));
        after.c = color::black;
        cases.push_back(
            {"double step", before, make(pieces::pawn, sq("e2"), sq("e4"), pieces::none, 4), after});

        position reply = after;
        shift_piece(reply, color::black, pieces::knight, sq("g8"), sq("f6"));
        // Any move that is not a double step must clear the recorded en-passant square.
        reply.can_en_passant = 0;
        reply.c = color::white;
        cases.push_back({"quiet reply", after, make(pieces::knight, sq("g8"), sq("f6")), reply});
    }
    {  // a rook taken on a1 takes White's queen-side right with it
        position before;
        before.bitboards[color::white].b[pieces::pawn] ^= bit(sq("b2"));
        before.bitboards[color::white].b[pieces::knight] ^= bit(sq("b1"));
        before.c = color::black;
        position after = before;
        // Only the hash change matters here, not whether f8 to a1 is a legal path.
        shift_piece(after, color::black, pieces::bishop, sq("f8"), sq("a1"));  // by hand, as if it got there
        after.bitboards[color::white].b[pieces::rook] ^= bit(sq("a1"));
        after.castle[color::white] = 1;
        after.c = color::white;
        cases.push_back(
            {"rook capture", before, make(pieces::bishop, sq("f8"), sq("a1"), pieces::rook), after});
    }
    {  // castling king side moves the rook and leaves the castled value 4
        position before;
        before.bitboards[color::white].b[pieces::bishop] ^= bit(sq("f1"));
        before.bitboards[color::white].b[pieces::knight] ^= bit(sq("g1"));
        position after = before;
        shift_piece(after, color::white, pieces::king, sq("e1"), sq("g1"));
        shift_piece(after, color::white, pieces::rook, sq("h1"), sq("f1"));
        after.castle[color::white] = 4;
        after.c = color::black;
        cases.push_back({"castling", before, make(pieces::king, sq("e1"), sq("g1"), pieces::none, 2), after});
    }
    {  // an en-passant capture removes the pawn beside the target
        position before;
        shift_piece(before, color::white, pieces::pawn, sq("e2"), sq("e5"));
        shift_piece(before, color::black, pieces::pawn, sq("d7"), sq("d5"));
        before.can_en_passant = static_cast<unsigned char>(sq("d6"));
        position after = before;
        shift_piece(after, color::white, pieces::pawn, sq("e5"), sq("d6"));
        after.bitboards[color::black].b[pieces::pawn] ^= bit(sq("d5"));
        after.can_en_passant = 0;
        after.c = color::black;
        cases.push_back(
            {"en passant", before, make(pieces::pawn, sq("e5"), sq("d6"), pieces::pawn, 1), after});
    }
    {  // a capturing promotion into the corner removes Black's king-side right
        position before;
        before.bitboards[color::black].b[pieces::pawn] ^= bit(sq("h7"));
        before.bitboards[color::black].b[pieces::knight] ^= bit(sq("g8"));
        shift_piece(before, color::white, pieces::pawn, sq("g2"), sq("g7"));
        position after = before;
        after.bitboards[color::white].b[pieces::pawn] ^= bit(sq("g7"));
        after.bitboards[color::white].b[pieces::queen] ^= bit(sq("h8"));
        // This toggle adds the black rook that the promotion captures on h8, after the after
        // position was copied from before.
        after.bitboards[color::black].b[pieces::rook] ^= bit(sq("h8"));
        after.castle[color::black] = 2;
        after.c = color::black;
        // The promotion piece sits in the flags above bit 3, here pieces::queen << 3.
        cases.push_back({"promotion capture", before,
                         make(pieces::pawn, sq("g7"), sq("h8"), pieces::rook, pieces::queen << 3), after});
    }
    {  // a king move drops both rights; a rook move from h8 only the king-side one
        position before;
        before.bitboards[color::white].b[pieces::pawn] ^= bit(sq("e2"));
        position after = before;
        shift_piece(after, color::white, pieces::king, sq("e1"), sq("e2"));
        after.castle[color::white] = 0;
        after.c = color::black;
        cases.push_back({"king move", before, make(pieces::king, sq("e1"), sq("e2")), after});

        position rook_before;
        rook_before.bitboards[color::black].b[pieces::pawn] ^= bit(sq("h7"));
        rook_before.c = color::black;
        position rook_after = rook_before;
        shift_piece(rook_after, color::black, pieces::rook, sq("h8"), sq("h5"));
        rook_after.castle[color::black] = 2;
        rook_after.c = color::white;
        cases.push_back({"rook move", rook_before, make(pieces::rook, sq("h8"), sq("h5")), rook_after});
    }

    for (auto& c : cases) {
        // The hand edits touch only bitboards, castling and side, so derived fields are refreshed
        // before either hash is taken.
        c.before.update_derived();
        c.after.update_derived();
        // Updating from the before position's full hash must reproduce the after position's full
        // hash exactly.
        EXPECT_EQ(update_zobrist_hash(c.before, get_zobrist_hash(c.before), c.m), get_zobrist_hash(c.after))
            << c.name;
    }
}

}  // namespace
