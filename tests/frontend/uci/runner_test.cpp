/*
 * Drives run_uci_loop over scripted input, with a factory that builds a session_engine per
 * session. The engine copies its recorded calls into the fixture's record when destroyed, then
 * reports a final best move. The tests check which commands reach the engine and the order of the
 * output.
 */
#include "frontend/uci/runner.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/uci/fake_engine.hpp"

namespace valkorine::uci {
namespace {

using calls_t = std::vector<std::string>;

// Registers itself like the real engine, keeps the protocol object alive,
// and reports one last move while it is destroyed, as an engine thread
// finishing its search does.
class session_engine : public testing::fake_engine {
public:
    session_engine(std::shared_ptr<gui_interface> const& gui, calls_t& record) : gui_(gui), record_(record) {
        gui_->set_engine_interface(*this);
        this->gui = gui_.get();
    }
    ~session_engine() override {
        // record_ refers to the fixture's vector, which outlives the engine, so the calls stay
        // readable after the loop returns.
        record_ = calls;
        // This move comes after "quit", which is why the output ends with "bestmove e2e4".
        gui_->tell_best_move("e2e4");
    }

private:
    // Holding the shared pointer keeps the protocol object alive until the destructor's last call.
    std::shared_ptr<gui_interface> gui_;
    calls_t& record_;
};

class runner_test : public testing::captured_output {
protected:
    void run(std::string const& input, bool already_got_init) {
        std::istringstream in(input);
        run_uci_loop(
            [this](std::shared_ptr<gui_interface> const& gui) {
                return std::make_unique<session_engine>(gui, record);
            },
            already_got_init, in);
    }

    calls_t record;
};

TEST_F(runner_test, quit_ends_the_session) {
    run("uci\nisready\nquit\nisready\n", false);
    EXPECT_EQ(record, (calls_t{"prepare()", "quit()"}));
    EXPECT_TRUE(out().starts_with("id name Valkorine\n"));
    EXPECT_TRUE(out().ends_with("uciok\nreadyok\nbestmove e2e4\n"));
}

TEST_F(runner_test, end_of_input_stops_an_endless_search) {
    // With already_got_init true, "uciok" still appears in the output without any "uci" command in
    // the input.
    run("go infinite\n", true);
    EXPECT_EQ(record, (calls_t{"calculate(infinite)", "quit()"}));
    EXPECT_TRUE(out().ends_with("uciok\nbestmove e2e4\n"));
}

}  // namespace
}  // namespace valkorine::uci
