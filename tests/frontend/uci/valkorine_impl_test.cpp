#include "frontend/uci/valkorine_impl.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/config.hpp"
#include "core/moves.hpp"
#include "core/notation.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "frontend/book_choice.hpp"
#include "frontend/uci/fake_engine.hpp"
#include "frontend/uci/info.hpp"
#include "search/hash.hpp"
#include "support/board_setup.hpp"

namespace valkorine::uci {
namespace {

struct candidates_case {
    std::vector<short> forecasts;
    std::size_t expected;
};

TEST(book_candidates, best_three_within_25_and_not_below_minus_32) {
    candidates_case const cases[] = {
        {{}, 0},         {{40, 20, 16, 10}, 3}, {{40, 15, 14}, 2},    {{10, -40}, 1},
        {{-50, -60}, 1}, {{-10, -32, -33}, 2},  {{5, 5, 5, 5, 5}, 3},
    };
    for (candidates_case const& c : cases) {
        std::vector<book_entry> entries;
        for (short f : c.forecasts) entries.push_back(book_entry{{}, f, 10, 8});
        EXPECT_EQ(count_book_candidates(entries), c.expected) << ::testing::PrintToString(c.forecasts);
    }
}

// Keeps what the engine tells the GUI; the engine thread writes while the test reads.
class recording_gui : public gui_interface {
public:
    void set_engine_interface(engine_interface&) override {}
    void tell_best_move(std::string const& move) override {
        std::lock_guard lock(mtx_);
        best_moves_.push_back(move);
    }
    void tell_info(info const& line) override {
        std::lock_guard lock(mtx_);
        for (info::pair const& value : line.values()) {
            if (value.first == "depth" && value.second != "0") searching_deeper_ = true;
        }
    }

    void tell_ready() override {
        std::lock_guard lock(mtx_);
        ++ready_answers_;
    }

    int ready_answers() const {
        std::lock_guard lock(mtx_);
        return ready_answers_;
    }
    std::vector<std::string> best_moves() const {
        std::lock_guard lock(mtx_);
        return best_moves_;
    }
    // True once the search has reported a depth beyond the static evaluation.
    bool searching() const {
        std::lock_guard lock(mtx_);
        return searching_deeper_;
    }

private:
    mutable std::mutex mtx_;
    std::vector<std::string> best_moves_;
    bool searching_deeper_ = false;
    int ready_answers_ = 0;
};

class engine_test : public testing::captured_output {
protected:
    engine_test() : saved_(conf) {
        test_support::init_engine_tables();
        conf.depth = 40;
        conf.thread_count = 2;
        conf.memory = 4;
        conf.pawn_hash_table_size = 2;
        conf.book_dir = "/nonexistent/";
        engine_ = std::make_unique<valkorine_uci>(gui_);
    }
    ~engine_test() override {
        if (engine_) engine_->quit();
        engine_.reset();
        conf = saved_;
    }

    void start_endless_search() {
        engine_->calculate(calculate_mode::infinite, position_time());
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!gui_->searching() && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(gui_->searching());
        ASSERT_TRUE(gui_->best_moves().empty());
    }

    // Waits until the engine has answered "isready" `count` times in all.
    void wait_for_ready_answers(int count) {
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (gui_->ready_answers() < count && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(gui_->ready_answers(), count);
    }

    // Waits until the engine has answered `count` searches in all.
    void wait_for_best_moves(std::size_t count) {
        auto const give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (gui_->best_moves().size() < count && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(gui_->best_moves().size(), count);
    }

    // A short search of the current position, then the end of the engine; all
    // the moves it answered with.
    std::vector<std::string> search_and_finish() {
        position_time t;
        t.set_movetime(duration::milliseconds(60));
        engine_->calculate(calculate_mode::normal, t);
        engine_->quit();
        engine_.reset();
        return gui_->best_moves();
    }

    // Whether text is a legal move of the position the FEN describes.
    static bool legal_in(std::string const& fen, std::string const& text) {
        position const p = test_support::from_fen(fen);
        move_info moves[max_moves];
        move_info* end = moves;
        calculate_moves(p, end, check_map(p));
        for (move_info const* m = moves; m != end; ++m) {
            if (move_to_long_algebraic(m->m) == text) return true;
        }
        return false;
    }

    config saved_;
    std::shared_ptr<recording_gui> gui_ = std::make_shared<recording_gui>();
    std::unique_ptr<valkorine_uci> engine_;
};

// A GUI that changes the game while the engine thinks must not pull the
// position, the table or the settings from under the search: the command
// stops the search and returns only after its "bestmove".
TEST_F(engine_test, state_changes_wait_for_the_running_search) {
    std::pair<char const*, std::function<void(valkorine_uci&)>> const commands[] = {
        {"position", [](valkorine_uci& e) { e.set_position(""); }},
        {"refused position", [](valkorine_uci& e) { e.set_position("8/8/8 w - -"); }},
        {"moves", [](valkorine_uci& e) { e.make_moves("e2e4"); }},
        {"ucinewgame", [](valkorine_uci& e) { e.new_game(); }},
        {"Hash", [](valkorine_uci& e) { e.set_hash_size(8); }},
        {"Threads", [](valkorine_uci& e) { e.set_threads(1); }},
        {"OwnBook", [](valkorine_uci& e) { e.use_book(false); }},
    };
    for (auto const& [name, command] : commands) {
        if (engine_) engine_->quit();
        engine_.reset();
        gui_ = std::make_shared<recording_gui>();
        engine_ = std::make_unique<valkorine_uci>(gui_);
        start_endless_search();
        command(*engine_);
        EXPECT_EQ(gui_->best_moves().size(), 1u) << name;
    }
}

TEST_F(engine_test, go_during_a_search_answers_both_in_order) {
    engine_->set_position("");
    engine_->make_moves("e2e4");
    start_endless_search();
    engine_->set_position("");
    std::vector<std::string> const moves = search_and_finish();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_TRUE(legal_in("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", moves[0])) << moves[0];
    EXPECT_TRUE(legal_in("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", moves[1])) << moves[1];
}

// "isready" builds the tables at the configured sizes before it answers, so
// that the first search finds them ready; another "Hash" is built at the next
// "isready".
TEST_F(engine_test, isready_answers_once_the_tables_are_built) {
    engine_->set_hash_size(20);
    engine_->prepare();
    wait_for_ready_answers(1);
    EXPECT_TRUE(transposition_table.ready());
    EXPECT_EQ(transposition_table.size(), 16ULL << 20);
    EXPECT_TRUE(pawn_hash_table.ready());
    EXPECT_EQ(pawn_hash_table.size(), static_cast<uint64_t>(conf.pawn_hash_table_size) * 32768u);

    move m{};
    m.piece = pieces::knight;
    transposition_table.store(0x123456789abcdef0ULL, 60, 0, 5, -100, 100, m, 0, 0);
    engine_->prepare();
    wait_for_ready_answers(2);
    short eval = 0;
    short full_eval = 0;
    move found{};
    EXPECT_EQ(transposition_table.lookup(0x123456789abcdef0ULL, 60, 0, -100, 100, eval, found, full_eval),
              score_type::exact)
        << "a table that is ready at its size is kept as it is";

    engine_->set_hash_size(40);
    engine_->prepare();
    wait_for_ready_answers(3);
    EXPECT_TRUE(transposition_table.ready());
    EXPECT_EQ(transposition_table.size(), 32ULL << 20);
}

// UCI wants "readyok" at once while a search runs; its tables are built.
TEST_F(engine_test, isready_during_a_search_is_answered_at_once) {
    start_endless_search();
    engine_->prepare();
    EXPECT_EQ(gui_->ready_answers(), 1);
    EXPECT_TRUE(gui_->best_moves().empty()) << "the search goes on";
}

TEST_F(engine_test, quit_ends_an_endless_search_with_its_bestmove) {
    start_endless_search();
    engine_->quit();
    engine_.reset();
    EXPECT_EQ(gui_->best_moves().size(), 1u);
}

// The GUI waits for a "bestmove" after every "go", also where there is no move
// to play: a timed search answers "(none)" at once, an endless one once it is
// stopped, as endless searches end.
TEST_F(engine_test, a_root_without_a_legal_move_is_answered_with_none) {
    std::pair<char const*, std::function<void(valkorine_uci&)>> const stops[] = {
        {"stop", [](valkorine_uci& e) { e.stop(); }},
        {"quit", [](valkorine_uci& e) { e.quit(); }},
        {"position", [](valkorine_uci& e) { e.set_position(""); }},
    };
    for (char const* fen :
         {"7k/5Q2/6K1/8/8/8/8/8 b - -", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -"}) {
        for (auto const& [name, stop] : stops) {
            if (engine_) engine_->quit();
            engine_.reset();
            gui_ = std::make_shared<recording_gui>();
            engine_ = std::make_unique<valkorine_uci>(gui_);
            ASSERT_TRUE(engine_->set_position(fen));
            position_time clock;
            clock.set_white_time(duration::milliseconds(1000));
            clock.set_black_time(duration::milliseconds(1000));
            engine_->calculate(calculate_mode::normal, clock);
            wait_for_best_moves(1);
            EXPECT_EQ(gui_->best_moves(), std::vector<std::string>{"(none)"}) << fen;

            engine_->calculate(calculate_mode::infinite, position_time());
            engine_->prepare();  // answered while the endless search waits to be stopped
            wait_for_ready_answers(1);
            EXPECT_EQ(gui_->best_moves().size(), 1u) << fen << ", " << name;
            stop(*engine_);
            wait_for_best_moves(2);
            EXPECT_EQ(gui_->best_moves(), (std::vector<std::string>{"(none)", "(none)"}))
                << fen << ", " << name;
        }
    }
}

TEST_F(engine_test, a_refused_fen_keeps_the_game_and_drops_its_moves) {
    engine_->set_position("");
    engine_->make_moves("e2e4 e7e5 g1f3");
    for (char const* fen : {" ", "8/8/8", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -"})
        EXPECT_FALSE(engine_->set_position(fen)) << fen;
    std::vector<std::string> const moves = search_and_finish();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(legal_in("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", moves[0])) << moves[0];
    EXPECT_NE(err().find("failed to set position\n"), std::string::npos);
}

}  // namespace
}  // namespace valkorine::uci
