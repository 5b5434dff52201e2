/*
 * Drives minimalistic_uci_protocol against fake_engine with standard output and error captured:
 * the handshake, refusing commands before uci, quitting, dispatch of single lines, the position
 * and setoption parsers, surviving malformed input, and the text of info and bestmove lines. The
 * fixture wires both directions, protocol to engine for commands and engine back to protocol so
 * that prepare() produces readyok. Tests either run the whole read loop over an input string or
 * call parse_command on one line after connecting.
 */
#include "frontend/uci/minimalistic_uci_protocol.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "frontend/uci/fake_engine.hpp"
#include "frontend/uci/go_parameters.hpp"
#include "frontend/uci/info.hpp"

namespace valkorine::uci {
namespace {

using calls_t = std::vector<std::string>;

// Hash's default comes from get_hash_size and its min from get_min_hash_size, Threads' max from
// get_max_threads and OwnBook's default from use_book; Hash's max is the protocol's own cap, the
// same one setoption clamps to.
char const* const handshake =
    "id name Valkorine\n"
    "id author Orvandell\n"
    "option name Hash type spin default 16 min 4 max 1048576\n"
    "option name Threads type spin default 2 min 1 max 8\n"
    "option name OwnBook type check default true\n"
    "uciok\n";

class protocol_test : public testing::captured_output {
protected:
    protocol_test() {
        protocol.set_engine_interface(engine);
        // Without this back link isready would reach prepare() but no readyok would be printed.
        engine.gui = &protocol;
    }

    // Runs the read loop over the given input lines.
    void run(std::string const& input, bool already_got_init = false) {
        std::istringstream in(input);
        // Reads lines from in until quit or end of input; with already_got_init the handshake is
        // sent first and no uci line is waited for.
        protocol.thread_entry_point(already_got_init, in);
    }

    // Connects, then forgets the handshake so that only the command's effects remain.
    void connect() {
        // init makes the connection a uci line would, printing the handshake that clear_output
        // then drops.
        protocol.init();
        clear_output();
    }

    testing::fake_engine engine;
    minimalistic_uci_protocol protocol;
};

TEST_F(protocol_test, handshake_lists_identity_and_options) {
    engine.book = false;
    run("uci\n");
    // 12 is the length of "default true"; only that text changes when use_book answers false.
    EXPECT_EQ(out(), std::string(handshake).replace(std::string(handshake).find("default true"), 12,
                                                    "default false"));
    EXPECT_EQ(err(), "");
}

TEST_F(protocol_test, already_got_init_answers_before_reading) {
    run("isready\nquit\n", true);
    EXPECT_EQ(out(), std::string(handshake) + "readyok\n");
    EXPECT_EQ(engine.calls, (calls_t{"prepare()", "quit()"}));
}

TEST_F(protocol_test, commands_before_uci_are_refused) {
    // Matching is case-sensitive, so UCI does not connect; each refused line is echoed to standard
    // error.
    run("isready\ngo infinite\nUCI\nuci\nisready\n");
    EXPECT_EQ(err(),
              "unknown command when not connected: isready\n"
              "unknown command when not connected: go infinite\n"
              "unknown command when not connected: UCI\n");
    EXPECT_EQ(out(), std::string(handshake) + "readyok\n");
    // Only the "isready" after "uci" and the end of input reach the engine.
    EXPECT_EQ(engine.calls, (calls_t{"prepare()", "quit()"}));
}

TEST_F(protocol_test, quit_ends_the_loop_and_disconnects) {
    // Lines after quit are never read: isready and stop reach neither the engine nor the output.
    run("uci\nquit\nisready\nstop\n");
    EXPECT_EQ(engine.calls, calls_t{"quit()"});
    EXPECT_FALSE(protocol.connected());
    EXPECT_EQ(out(), handshake);
}

TEST_F(protocol_test, end_of_input_quits_the_engine) {
    run("uci\ngo infinite\n");
    // End of input quits the engine even after go infinite started a calculation; no stop() is
    // sent first.
    EXPECT_EQ(engine.calls, (calls_t{"calculate(infinite)", "quit()"}));
    EXPECT_FALSE(protocol.connected());
}

struct command_case {
    char const* line;
    calls_t calls;
    char const* out;
    char const* err;
};

void PrintTo(command_case const& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class command_test : public protocol_test, public ::testing::WithParamInterface<command_case> {};

TEST_P(command_test, dispatches_one_line) {
    command_case const& c = GetParam();
    connect();
    // None of these lines makes parse_command return true.
    EXPECT_FALSE(protocol.parse_command(c.line));
    EXPECT_EQ(engine.calls, c.calls);
    EXPECT_EQ(out(), c.out);
    EXPECT_EQ(err(), c.err);
}

// Words must match exactly: a second uci, unsupported commands, a leading blank, a trailing
// carriage return and a capital letter are each refused, with the whole line echoed after the
// colon.
INSTANTIATE_TEST_SUITE_P(
    commands, command_test,
    ::testing::Values(command_case{"isready", {"prepare()"}, "readyok\n", ""},
                      command_case{"stop", {"stop()"}, "", ""},
                      command_case{"ucinewgame", {"new_game()"}, "", ""},
                      command_case{"go", {"calculate(normal)"}, "", ""},
                      command_case{"go wtime 1000 infinite", {"calculate(infinite)"}, "", ""},
                      // Words are exact: no second "uci", no unsupported commands, no stray blanks.
                      command_case{"uci", {}, "", "unknown command when connected: uci\n"},
                      command_case{"ponderhit", {}, "", "unknown command when connected: ponderhit\n"},
                      command_case{"debug on", {}, "", "unknown command when connected: debug on\n"},
                      command_case{" isready", {}, "", "unknown command when connected:  isready\n"},
                      command_case{"isready\r", {}, "", "unknown command when connected: isready\r\n"},
                      command_case{"Stop", {}, "", "unknown command when connected: Stop\n"},
                      command_case{"", {}, "", "unknown command when connected: \n"}));

// The FEN is the text between fen and moves, keeping the blank before moves, as in "K6k w - - ";
// without moves it runs to the end of the line. A missing or blank FEN sets nothing and plays no
// moves, and an unknown word is reported while any moves after it still reach the engine.
INSTANTIATE_TEST_SUITE_P(
    position, command_test,
    ::testing::Values(
        command_case{
            "position startpos moves e2e4 e7e5", {"set_position()", "make_moves(e2e4 e7e5)"}, "", ""},
        command_case{"position startpos", {"set_position()"}, "", ""},
        // "moves" without a blank after it has no moves.
        command_case{"position startpos moves", {"set_position()"}, "", ""},
        command_case{"position fen 8/8/8/8/8/8/8/K6k w - - moves a1a2",
                     {"set_position(8/8/8/8/8/8/8/K6k w - - )", "make_moves(a1a2)"},
                     "",
                     ""},
        command_case{
            "position fen 8/8/8/8/8/8/8/K6k b - -", {"set_position(8/8/8/8/8/8/8/K6k b - -)"}, "", ""},
        // Without a FEN text nothing is set and no moves are played on
        // whatever position the engine holds.
        command_case{"position fen", {}, "", "failed to set position\n"},
        command_case{"position fen \t", {}, "", "failed to set position\n"},
        command_case{"position fen moves e2e4", {}, "", "failed to set position\n"},
        command_case{"position fenmoves e2e4", {}, "", "failed to set position\n"},
        command_case{"position", {}, "", "unknown parameter with position command: \n"},
        // The moves still go to the current position.
        command_case{"position somewhere moves e2e4",
                     {"make_moves(e2e4)"},
                     "",
                     "unknown parameter with position command: somewhere moves e2e4\n"}));

TEST_F(protocol_test, moves_after_a_refused_fen_are_dropped) {
    engine.accept_position = false;
    connect();
    protocol.parse_command("position fen 8/8/8 w - - moves e2e4");
    // The FEN was refused, so the moves after it are not played on whatever position the engine
    // held.
    EXPECT_EQ(engine.calls, calls_t{"set_position(8/8/8 w - - )"});
}

// Hash is clamped to 4..1048576 and Threads to 1..8, with negatives going to the minimum; OwnBook
// takes false and 1 but not yes. Option names are case-sensitive, and a bare setoption reports
// both the malformed words and the unknown option.
INSTANTIATE_TEST_SUITE_P(
    setoption, command_test,
    ::testing::Values(
        command_case{"setoption name Hash value 64", {"set_hash_size(64)"}, "", ""},
        command_case{"setoption name Hash value 2", {"set_hash_size(4)"}, "", ""},
        command_case{"setoption name Hash value -5", {"set_hash_size(4)"}, "", ""},
        command_case{"setoption name Hash value 99999999", {"set_hash_size(1048576)"}, "", ""},
        command_case{"setoption name Threads value 0", {"set_threads(1)"}, "", ""},
        command_case{"setoption name Threads value 1000", {"set_threads(8)"}, "", ""},
        command_case{"setoption name OwnBook value false", {"use_book(false)"}, "", ""},
        command_case{"setoption name OwnBook value 1", {"use_book(true)"}, "", ""},
        command_case{
            "setoption name OwnBook value yes", {}, "", "malformed setoption: name OwnBook value yes\n"},
        command_case{"setoption name Hash value lots", {}, "", "malformed setoption: name Hash value lots\n"},
        // Once for the missing words, once for the missing value.
        command_case{"setoption name Hash",
                     {},
                     "",
                     "malformed setoption: name Hash\nmalformed setoption: name Hash\n"},
        // Misplaced keywords are reported, but the words in their places are still used.
        command_case{"setoption nom Threads valeur 3",
                     {"set_threads(3)"},
                     "",
                     "malformed setoption: nom Threads valeur 3\n"},
        command_case{"setoption name Ponder value true", {}, "", "Unknown option: name Ponder value true\n"},
        command_case{"setoption name hash value 64", {}, "", "Unknown option: name hash value 64\n"},
        command_case{"setoption", {}, "", "malformed setoption: \nUnknown option: \n"}));

TEST_F(protocol_test, go_hands_the_clocks_to_the_engine) {
    connect();
    std::string const params = "wtime 5000 btime 4000 winc 100 binc 200 movestogo 10";
    protocol.parse_command("go " + params);
    ASSERT_EQ(engine.calls, calls_t{"calculate(normal)"});
    EXPECT_EQ(engine.last_time.white_left(), duration::milliseconds(5000));
    EXPECT_EQ(engine.last_time.black_left(), duration::milliseconds(4000));
    EXPECT_EQ(engine.last_time.white_increment(), duration::milliseconds(100));
    EXPECT_EQ(engine.last_time.black_increment(), duration::milliseconds(200));
    // Whether "movestogo" is a keyword is the edition's reader's call.
    position_time read;
    parse_go(params, read);
    // Comparing with parse_go keeps this test valid whether or not the reader knows movestogo.
    EXPECT_EQ(engine.last_time.moves_to_go(), read.moves_to_go());
}

// No line, however malformed, may stop the loop: it goes on answering.
TEST_F(protocol_test, malformed_lines_leave_the_loop_running) {
    // Each line aims at a different parser: empty or missing values, numbers past 64 bits,
    // negative counts, a bare tab and a 100000-character unknown command.
    std::string const lines[] = {
        "position fen",
        "position moves",
        "position startpos moves     ",
        "position startpos moves moves e2e4",
        "go wtime",
        "go wtime -",
        "go movetime 999999999999999999999999999999",
        "go wtime -99999999999999999999999 btime 18446744073709551617",
        "go movestogo -1 winc +",
        "setoption name",
        "setoption name Threads value",
        "setoption name Hash value 0x7fffffffffffffffffff",
        "setoption name Threads value -99999999999999999999",
        "\t",
        std::string(100000, 'x'),
    };
    std::string input = "uci\n";
    for (std::string const& line : lines) input += line + "\n";
    run(input + "isready\n");
    // readyok last shows the loop still read and answered the final isready after every malformed
    // line; quit() comes from the end of input.
    EXPECT_TRUE(out().ends_with("readyok\n"));
    EXPECT_EQ(engine.calls.back(), "quit()");
}

TEST_F(protocol_test, info_line_keeps_order_and_ends_with_a_blank) {
    info line;
    line.depth(6);
    line.selective_depth(14);
    line.node_count(1000);
    line.score(31);
    line.time_spent(duration::milliseconds(12));
    line.nodes_per_second(83333);
    line.principal_variation("e2e4 e7e5 ");
    protocol.tell_info(line);
    protocol.tell_info(info());
    // Each key and value is followed by one blank, so the pv's own trailing blank makes two before
    // the newline, and an empty info prints "info ".
    EXPECT_EQ(out(),
              "info depth 6 seldepth 14 nodes 1000 score cp 31 time 12 nps 83333 pv e2e4 e7e5  \n"
              "info \n");
}

TEST_F(protocol_test, best_move_line) {
    protocol.tell_best_move("e7e8q");
    EXPECT_EQ(out(), "bestmove e7e8q\n");
}

}  // namespace
}  // namespace valkorine::uci
