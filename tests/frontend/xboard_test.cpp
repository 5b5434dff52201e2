#include "frontend/xboard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/config.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "search/hash.hpp"
#include "support/board_setup.hpp"

namespace {

// What the engine writes to a standard stream while it lives (no search may
// run when it is made or destroyed, or when it is read).
class captured_stream {
public:
    explicit captured_stream(std::ostream& stream) : stream_(stream), old_(stream.rdbuf(text_.rdbuf())) {}
    ~captured_stream() { stream_.rdbuf(old_); }
    std::string str() const { return text_.str(); }

private:
    std::ostream& stream_;
    std::ostringstream text_;
    std::streambuf* old_;
};

int count_lines(std::string const& text, std::string const& line) {
    int n = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

class xboard_state_test : public ::testing::Test {
protected:
    void SetUp() override { test_support::init_engine_tables(); }

    // Plays moves given as text ("Nf3", "e2e4"), each parsed in the game's position.
    void play(xboard_state& s, std::vector<std::string> const& moves) {
        for (std::string const& text : moves) {
            move m;
            std::string diagnostic;
            ASSERT_EQ(read_move_text(s.p, text, m, diagnostic), move_text_status::found) << text;
            s.apply(m);
        }
    }

    // Knights out and back: four reversible plies that end where they began.
    std::vector<std::string> const shuffle{"Nf3", "Nf6", "Ng1", "Ng8"};
};

TEST_F(xboard_state_test, undo_refuses_more_moves_than_were_played) {
    xboard_state s;
    EXPECT_FALSE(s.undo(1));
    EXPECT_FALSE(s.undo(0));
    play(s, {"e2e4"});
    EXPECT_FALSE(s.undo(2));
    EXPECT_EQ(s.move_history_.size(), 1u);
    EXPECT_EQ(s.clock, 2);
}

TEST_F(xboard_state_test, undo_two_of_three_moves_restores_the_first) {
    xboard_state s;
    play(s, {"e2e4"});
    position const after_first = s.p;
    play(s, {"e7e5", "g1f3"});
    ASSERT_TRUE(s.undo(2));
    EXPECT_EQ(get_zobrist_hash(s.p), get_zobrist_hash(after_first));
    EXPECT_EQ(s.clock, 2);
    ASSERT_EQ(s.move_history_.size(), 1u);
    EXPECT_EQ(s.history.size(), 1u);
}

// Taking back a capture brings back the positions before it, so repetitions
// through them still count.
TEST_F(xboard_state_test, undo_across_a_capture_restores_the_repetition_history) {
    xboard_state s;
    play(s, {"Nc3", "Nf6", "Nd5"});
    EXPECT_EQ(s.seen.root_position(), 3u);
    play(s, {"Nxd5"});
    EXPECT_EQ(s.seen.root_position(), 0u);
    ASSERT_TRUE(s.undo(1));
    EXPECT_EQ(s.seen.root_position(), 3u);
    // The initial position, four plies back, is found again.
    EXPECT_TRUE(s.seen.is_two_fold(get_zobrist_hash(position()), 1));
}

TEST_F(xboard_state_test, reset_keeps_the_settings_and_starts_the_clock) {
    xboard_state s;
    s.time_control = 40;
    s.time_increment = duration::seconds(3);
    s.post = false;
    s.communication_overhead = duration::milliseconds(70);
    play(s, {"e2e4"});
    s.mode_ = mode::force;
    s.reset();
    EXPECT_EQ(s.time_control, 40u);
    EXPECT_EQ(s.time_increment, duration::seconds(3));
    EXPECT_FALSE(s.post);
    EXPECT_EQ(s.communication_overhead, duration::milliseconds(70));
    EXPECT_EQ(s.time_remaining, conf.time_limit);
    EXPECT_EQ(s.clock, 1);
    EXPECT_EQ(s.mode_, mode::normal);
    EXPECT_TRUE(s.move_history_.empty());
}

// The claim comes with the 110th reversible ply and every one after it, and a
// long game stays within the repetition history, where a search still runs.
TEST_F(xboard_state_test, long_reversible_game_claims_the_draw_and_stays_searchable) {
    xboard_state s;
    captured_stream out(std::cout);
    for (int i = 0; i < 27; ++i) play(s, shuffle);  // 108 plies
    play(s, {"Nf3"});
    EXPECT_EQ(count_lines(out.str(), "1/2-1/2 (Draw)"), 0);
    play(s, {"Nf6"});
    EXPECT_EQ(count_lines(out.str(), "1/2-1/2 (Draw)"), 1);
    play(s, {"Ng1", "Ng8"});
    for (int i = 0; i < 53; ++i) play(s, shuffle);  // 324 plies in all
    EXPECT_EQ(count_lines(out.str(), "1/2-1/2 (Draw)"), 324 - 109);
    EXPECT_LE(s.seen.root_position(), seen_positions::max_root_position);
    EXPECT_TRUE(s.undo(3));

    int16_t const depth = conf.depth;
    conf.depth = 4;
    ASSERT_TRUE(transposition_table.init_if_needed(8));
    pawn_hash_table.init(1);
    do_abort.store(false);
    calc_manager cmgr;
    calc_result const r =
        cmgr.calc(s.p, duration::seconds(5), duration::seconds(5), s.clock, s.seen, 0, null_new_best_move_cb);
    conf.depth = depth;
    EXPECT_TRUE(validate_move(s.p, r.best_move));
}

TEST_F(xboard_state_test, communication_overhead_is_learnt_from_small_differences) {
    xboard_state s;
    s.time_remaining = duration::seconds(300);
    s.last_go_color = s.p.c;
    s.moves_between_updates = 2;
    s.update_comm_overhead(duration::seconds(300) - duration::milliseconds(100));
    EXPECT_EQ(s.communication_overhead, duration::milliseconds(50));
    EXPECT_EQ(s.moves_between_updates, 0u);

    // A difference as large as two seconds per turn is a clock change, not a delay.
    s.moves_between_updates = 1;
    s.update_comm_overhead(duration::seconds(290));
    EXPECT_EQ(s.communication_overhead, duration::milliseconds(50));
    EXPECT_EQ(s.moves_between_updates, 0u);
}

struct share_case {
    char const* name;
    duration remaining;
    duration bonus;
    int clock;
    uint64_t time_control;
    duration increment;
    duration fixed;
    duration limit;
    duration deadline;
};

TEST_F(xboard_state_test, time_share) {
    auto const ms = [](long long n) { return duration::milliseconds(n); };
    auto const s = [](long long n) { return duration::seconds(n); };
    // A million moves to the control in a century: clock * (N + 1) passes
    // the 64-bit range.
    duration const century_cap = max_clock / 2000000 * 1000001;
    // A move never reaches into the clock's reserve: a tenth of the clock,
    // and at least the overhead of 60 ms.
    share_case const cases[] = {
        {"fixed time per move", s(300), {}, 1, 0, {}, s(5), s(5) - ms(60), s(5) - ms(60)},
        {"fixed time per move beyond the clock", ms(500), {}, 1, 0, {}, s(5), s(5) - ms(60), s(5) - ms(60)},
        {"moves to move 40", s(300), {}, 1, 0, {}, {}, s(300) / 39 - ms(60), s(270)},
        {"never fewer than 20", s(300), {}, 60, 0, {}, {}, s(15) - ms(60), s(270)},
        // Before a control, the deadline leaves the engine's later moves to it at
        // least half of an equal share: with N of its moves to go, this one
        // included, it is at most clock * (N + 1) / (2N). The plan divides by
        // the plies to the control and stays within the deadline.
        {"plies to the control", s(190), {}, 61, 40, {}, {}, s(10) - ms(60), ms(104500)},
        {"white, two moves to go", ms(10480), {}, 77, 40, {}, {}, ms(10480) / 3 - ms(60), ms(7860)},
        {"black, two moves to go", ms(3550), {}, 78, 40, {}, {}, ms(1775) - ms(60), ms(3550) * 3 / 4},
        {"two moves to the second control", s(8), {}, 157, 40, {}, {}, s(8) / 3 - ms(60), s(6)},
        {"a control every two moves", s(12), {}, 1, 2, {}, {}, s(4) - ms(60), s(9)},
        {"a plan beyond the deadline", s(2), ms(1500), 77, 40, {}, {}, ms(1500), ms(1500)},
        {"the reserve nearer than the cap", ms(200), {}, 78, 40, {}, {}, ms(40), ms(140)},
        {"a century", max_clock, {}, 1, 1000000, {}, {}, max_clock / 39 - ms(60), century_cap},
        // The last move before the control keeps only the reserve.
        {"last move before the control", ms(1490), {}, 79, 40, {}, {}, ms(1341), ms(1341)},
        {"black's last move before it", ms(3550), {}, 80, 40, {}, {}, ms(3550) / 20 - ms(60), ms(3195)},
        {"a control after every move", s(10), {}, 10, 1, {}, {}, s(5) - ms(60), s(9)},
        {"last move before the control, a long clock", s(60), {}, 79, 40, {}, {}, s(54), s(54)},
        {"last move before the control, a few hundred ms", ms(400), {}, 79, 40, {}, {}, ms(340), ms(340)},
        {"bonus on top", s(200), s(10), 41, 0, {}, {}, s(19) + ms(500) - ms(60), s(180)},
        {"bonus beyond the clock is dropped", s(2), s(3), 41, 0, {}, {}, ms(100) - ms(60), ms(1800)},
        {"increment", s(200), {}, 41, 0, s(2), {}, s(12) - ms(60), s(180)},
        {"increment not beyond the clock", ms(1000), {}, 41, 0, s(2), {}, ms(10), ms(900)},
        {"increment up to the reserve", s(10), {}, 1, 0, s(9), {}, s(9), s(9)},
        {"a few hundred ms", ms(300), {}, 1, 0, {}, {}, ms(10), ms(240)},
        {"floor of 10 ms", ms(50), {}, 1, 0, {}, {}, ms(10), ms(10)},
        {"overdrawn clock", -s(1), {}, 1, 0, {}, {}, ms(10), ms(10)},
    };
    for (share_case const& c : cases) {
        xboard_state st;
        st.time_remaining = c.remaining;
        st.bonus_time = c.bonus;
        st.clock = c.clock;
        st.time_control = c.time_control;
        st.time_increment = c.increment;
        st.fixed_move_time = c.fixed;
        move_time const t = share_time(st);
        EXPECT_EQ(t.limit, std::max(c.limit, ms(10))) << c.name;
        EXPECT_EQ(t.deadline, c.deadline) << c.name;
    }
}

TEST(xboard_settings, level) {
    struct level_case {
        char const* args;
        bool ok;
        int32_t moves;
        duration base;
        int32_t increment;
    } const cases[] = {
        {"40 5 0", true, 40, duration::seconds(300), 0},
        {"0 2:30 12", true, 0, duration::seconds(150), 12},
        {"  1   0:01   -3", true, 1, duration::seconds(1), -3},
        {"40 18446744073709551615 0", true, 40, max_clock, 0},
        {"40 5x 0", false, 0, {}, 0},
        {"40 5: 0", false, 0, {}, 0},
        {"40", false, 0, {}, 0},
        {"40 5", false, 0, {}, 0},
        {"x 5 0", false, 0, {}, 0},
    };
    for (level_case const& c : cases) {
        level_settings level{};
        ASSERT_EQ(parse_level(c.args, level), c.ok) << c.args;
        if (!c.ok) continue;
        EXPECT_EQ(level.moves, c.moves) << c.args;
        EXPECT_EQ(level.base, c.base) << c.args;
        EXPECT_EQ(level.increment_seconds, c.increment) << c.args;
    }
}

TEST(xboard_settings, time) {
    duration d;
    ASSERT_TRUE(parse_time("6000", d));
    EXPECT_EQ(d, duration::seconds(60));
    // Beyond the range of a count, the clock clamps on its side.
    for (char const* huge : {" 18446744073709551615", "99999999999999999999"}) {
        ASSERT_TRUE(parse_time(huge, d)) << huge;
        EXPECT_EQ(d, max_clock) << huge;
    }
    // A fallen flag is no time left, not a century.
    for (char const* fallen : {"-52", " -1", "-99999999999999999999"}) {
        d = duration::seconds(1);
        ASSERT_TRUE(parse_time(fallen, d)) << fallen;
        EXPECT_EQ(d, duration()) << fallen;
    }
    EXPECT_FALSE(parse_time("soon", d));
    EXPECT_FALSE(parse_time("-", d));
    EXPECT_FALSE(parse_time("", d));
}

TEST(xboard_time_left, a_resumed_search_gets_the_rest_of_its_move) {
    auto const ms = [](long long n) { return duration::milliseconds(n); };
    struct left_case {
        char const* name;
        duration extra_granted;
        duration spent;
        duration limit;
        duration deadline;
    } const cases[] = {
        {"nothing spent", {}, {}, ms(4940), ms(9940)},
        {"part spent", {}, ms(1500), ms(3440), ms(8440)},
        {"extra time granted before the pause", ms(1000), ms(1500), ms(4440), ms(8440)},
        {"limit spent, deadline not", {}, ms(6000), ms(10), ms(3940)},
        {"all spent", ms(1000), ms(12000), ms(10), ms(10)},
    };
    move_time const planned{ms(4940), ms(9940)};
    for (left_case const& c : cases) {
        move_time const t = time_left(planned, c.extra_granted, c.spent);
        EXPECT_EQ(t.limit, c.limit) << c.name;
        EXPECT_EQ(t.deadline, c.deadline) << c.name;
    }
}

// Only what ran past the search's own stop teaches the overhead: a wait
// before the search (the tables, a pause) came out of what it was given.
TEST(xboard_cost_of_move, only_the_search_can_overrun) {
    auto const ms = [](long long n) { return duration::milliseconds(n); };
    struct cost_case {
        char const* name;
        duration planned_limit;
        duration since_line;
        duration searched;
        duration given_limit;
        duration extra;
        duration bonus;
        duration overrun;
    } const cases[] = {
        {"within its limit", ms(1000), ms(600), ms(600), ms(1000), {}, ms(200), {}},
        {"past its stop", ms(1000), ms(1100), ms(1100), ms(1000), {}, {}, ms(100)},
        {"extra time is no overrun", ms(1000), ms(1400), ms(1400), ms(1000), ms(500), {}, {}},
        {"past its extra time", ms(1000), ms(1600), ms(1600), ms(1000), ms(500), {}, ms(100)},
        {"waited for the tables, then searched the rest",
         ms(1000),
         ms(1010),
         ms(410),
         ms(400),
         {},
         {},
         ms(10)},
        {"waited for the tables beyond its share", ms(300), ms(1020), ms(20), ms(10), {}, {}, ms(10)},
        {"resumed after a pause", ms(1000), ms(1005), ms(505), ms(500), {}, {}, ms(5)},
        {"resumed with the extra time of the first search", ms(1000), ms(1300), ms(800), ms(800), {}, {}, {}},
    };
    for (cost_case const& c : cases) {
        move_cost const cost =
            cost_of_move(c.planned_limit, c.since_line, c.searched, c.given_limit, c.extra);
        EXPECT_EQ(cost.bonus, c.bonus) << c.name;
        EXPECT_EQ(cost.overrun, c.overrun) << c.name;
    }
}

TEST(xboard_book, choice_among_the_near_best) {
    auto const entries = [](std::vector<int16_t> forecasts) {
        std::vector<book_entry> v;
        for (int16_t f : forecasts) v.push_back(book_entry{move{}, f, 10, 8});
        return v;
    };
    // How many entries the choice spreads over: r runs through 0..5.
    auto const spread = [&](std::vector<int16_t> forecasts) {
        std::size_t most = 0;
        for (uint64_t r = 0; r < 6; ++r) most = std::max(most, choose_book_entry(entries(forecasts), r));
        return most + 1;
    };
    EXPECT_EQ(spread({30}), 1u);
    EXPECT_EQ(spread({30, 5, 5, 5}), 3u);
    EXPECT_EQ(spread({30, 4}), 1u);
    EXPECT_EQ(spread({-10, -33}), 1u);
    EXPECT_EQ(spread({-10, -32}), 2u);
}

// Searches of the xboard thread at full depth, without pondering unless a
// test asks for it, on small tables, ready before the search; the
// configuration is restored after.
class xboard_search_thread : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::init_engine_tables();
        conf.depth = 40;
        conf.ponder = false;
        conf.memory = 8;
        conf.pawn_hash_table_size = 1;
        ASSERT_TRUE(transposition_table.init_if_needed(conf.memory));
        pawn_hash_table.init(conf.pawn_hash_table_size);
    }
    void TearDown() override { conf = saved_; }

    // A timed move of `fixed` per move with this learned overhead, its line
    // read at `line_read`; nothing posted to standard output but the move.
    static void time_the_move(xboard_state& state, duration const& fixed, duration const& overhead,
                              timestamp const& line_read = timestamp()) {
        state.post = false;
        state.fixed_move_time = fixed;
        state.internal_overhead = overhead;
        state.last_go_time = line_read;
    }

private:
    config const saved_ = conf;
};

// Stops at random moments of a timed search that goes on to ponder: every one
// must end the thread, wherever it falls.
TEST_F(xboard_search_thread, a_stop_at_any_moment_ends_the_thread) {
    conf.ponder = true;
    {
        captured_stream out(std::cout);
        xboard_state state;
        xboard_thread thread(state);
        std::mt19937 rng(7);
        for (int i = 0; i < 40; ++i) {
            state.reset();
            state.post = false;
            state.fixed_move_time = duration::milliseconds(1 + i % 5);
            state.internal_overhead = duration();
            state.communication_overhead = duration();
            state.last_go_time = timestamp();
            thread.start(false);
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
            thread.stop();
        }
    }
}

// The limits in ms of the "Current move time limit is N ms" lines, in order.
std::vector<long long> move_time_limits(std::string const& text) {
    std::string const head = "Current move time limit is ";
    std::vector<long long> limits;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(head, 0) == 0) limits.push_back(std::stoll(l.substr(head.size())));
    }
    return limits;
}

// A command that leaves the game as it was (a draw offer) pauses the engine's
// thinking: the resumed search gets what is left of the move's time, and the
// move, charged as one search, is no overrun.
TEST_F(xboard_search_thread, a_paused_move_goes_on_with_the_rest_of_its_time) {
    // 2410 ms less the overheads of 400 and 10 ms: a limit of 2000 ms. The
    // pause of 1000 ms would count as an overrun above the overhead, while the
    // latency of ending a search, even on a loaded machine, stays far below.
    duration const overhead = duration::milliseconds(400);
    std::string out_text;
    std::string err_text;
    {
        captured_stream out(std::cout);
        captured_stream err(std::cerr);
        xboard_state state;
        xboard_thread thread(state);
        time_the_move(state, duration::milliseconds(2410), overhead);
        thread.start(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        move const best = thread.stop();
        ASSERT_EQ(thread.stopped_kind(), search_kind::timed);
        thread.resume(best);
        thread.join();
        EXPECT_EQ(state.internal_overhead, overhead);
        EXPECT_EQ(state.move_history_.size(), 1u);
        out_text = out.str();
        err_text = err.str();
    }
    std::vector<long long> const limits = move_time_limits(err_text);
    ASSERT_EQ(limits.size(), 2u) << err_text;
    // Less the moment between the reading of the line and the search's start.
    EXPECT_LE(limits[0], 2000);
    EXPECT_GE(limits[0], 1500);
    EXPECT_LT(limits[1], limits[0]);
    EXPECT_EQ(out_text.rfind("move ", 0), 0u) << out_text;
}

// The move's time counts from the reading of its line: a search that begins
// late (after a wait for the tables) gets what is left, here the floor, and
// the wait is charged to the clock but teaches no overhead. The overhead of
// 1000 ms lies far from both the 3 s before the search, were they taken for
// lateness, and the search's own lateness past its 10 ms on a loaded machine.
TEST_F(xboard_search_thread, the_time_before_the_search_comes_out_of_the_move) {
    duration const overhead = duration::milliseconds(1000);
    std::string err_text;
    {
        captured_stream out(std::cout);
        captured_stream err(std::cerr);
        xboard_state state;
        xboard_thread thread(state);
        time_the_move(state, duration::milliseconds(500), overhead, timestamp() + -duration::seconds(3));
        state.communication_overhead = duration();
        state.time_remaining = duration::seconds(60);
        thread.start(false);
        thread.join();
        EXPECT_EQ(state.internal_overhead, overhead);
        EXPECT_LE(state.time_remaining, duration::seconds(57));
        EXPECT_EQ(state.bonus_time, duration());
        err_text = err.str();
    }
    EXPECT_EQ(move_time_limits(err_text), std::vector<long long>{10}) << err_text;
}

// "?" before the search knew a move: the move is searched again for the least
// time a move gets and played.
TEST_F(xboard_search_thread, a_move_stopped_before_it_knew_one_is_played_at_once_when_asked) {
    std::string err_text;
    {
        captured_stream out(std::cout);
        captured_stream err(std::cerr);
        xboard_state state;
        xboard_thread thread(state);
        time_the_move(state, duration::seconds(60), duration());
        thread.start(false);
        thread.stop();
        ASSERT_EQ(thread.stopped_kind(), search_kind::timed);
        ASSERT_TRUE(thread.resume_to_move_now());
        thread.join();
        EXPECT_EQ(state.move_history_.size(), 1u);
        EXPECT_EQ(out.str().rfind("move ", 0), 0u) << out.str();
        err_text = err.str();
    }
    std::vector<long long> const limits = move_time_limits(err_text);
    ASSERT_FALSE(limits.empty()) << err_text;
    EXPECT_EQ(limits.back(), 10) << err_text;
}

// A stop while the search begins on tables still being built; the move is
// resumed like any stopped search and played, and the build goes on to whole
// tables.
TEST_F(xboard_search_thread, a_search_stopped_during_a_build_is_resumed) {
    conf.memory = 40;
    captured_stream out(std::cout);
    captured_stream err(std::cerr);
    xboard_state state;
    xboard_thread thread(state);
    state.post = false;
    state.fixed_move_time = duration::milliseconds(200);
    state.last_go_time = timestamp();
    thread.tables.build();
    thread.start(false);
    thread.stop();
    EXPECT_EQ(thread.stopped_kind(), search_kind::timed);
    thread.resume(move());
    thread.join();
    EXPECT_EQ(state.move_history_.size(), 1u);
    EXPECT_EQ(transposition_table.size(), 32ULL << 20);
    EXPECT_TRUE(thread.tables.wait_until_whole(never_cancelled));
    EXPECT_TRUE(transposition_table.ready());
}

}  // namespace
