/*
 * Test doubles for the UCI front end: fake_engine implements engine_interface by appending each
 * call, with its argument, to calls and answering from plain fields that tests set beforehand, so
 * a test compares the exact call sequence the protocol produced. captured_output swaps the buffers
 * of std::cout and std::cerr for string streams while a fixture lives, so protocol output can be
 * compared as text.
 */
#ifndef VALKORINE_TESTS_FRONTEND_UCI_FAKE_ENGINE_HPP
#define VALKORINE_TESTS_FRONTEND_UCI_FAKE_ENGINE_HPP

// An engine that only records what the protocol asks of it, and a fixture
// that captures standard output and standard error.

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/uci/interface.hpp"

namespace valkorine::uci::testing {

class fake_engine : public engine_interface {
public:
    // Calls as text, e.g. "set_position()" or "calculate(infinite)".
    std::vector<std::string> calls;
    // Clocks handed over by the latest calculate call.
    position_time last_time;

    unsigned long long hash_size = 16;
    unsigned int threads = 2;
    bool book = true;
    // What set_position answers; false lets a test see how a refused FEN is handled.
    bool accept_position = true;
    // Where prepare() answers, as the real engine does once its tables are built.
    gui_interface* gui = nullptr;

    void new_game() override { calls.push_back("new_game()"); }
    bool set_position(std::string const& fen) override {
        calls.push_back("set_position(" + fen + ")");
        return accept_position;
    }
    void make_moves(std::string const& moves) override { calls.push_back("make_moves(" + moves + ")"); }
    void calculate(calculate_mode::type mode, position_time const& t) override {
        calls.push_back(mode == calculate_mode::infinite ? "calculate(infinite)" : "calculate(normal)");
        last_time = t;
    }
    void prepare() override {
        calls.push_back("prepare()");
        // Answers only when gui is set, so without it isready reaches the engine but prints no
        // readyok.
        if (gui) gui->tell_ready();
    }
    void stop() override { calls.push_back("stop()"); }
    void quit() override { calls.push_back("quit()"); }
    std::string name() const override { return "Valkorine"; }
    std::string author() const override { return "Orvandell"; }
    unsigned long long get_hash_size() const override { return hash_size; }
    // This minimum, and 8 as the thread maximum, appear in the handshake and bound setoption
    // values.
    unsigned long long get_min_hash_size() const override { return 4; }
    void set_hash_size(unsigned long long mb) override {
        calls.push_back("set_hash_size(" + std::to_string(mb) + ")");
        hash_size = mb;
    }
    unsigned int get_threads() const override { return threads; }
    unsigned int get_max_threads() const override { return 8; }
    void set_threads(unsigned int n) override {
        calls.push_back("set_threads(" + std::to_string(n) + ")");
        threads = n;
    }
    bool use_book() const override { return book; }
    void use_book(bool on) override {
        calls.push_back(on ? "use_book(true)" : "use_book(false)");
        book = on;
    }
};

// Standard output and standard error go to strings for the test's lifetime.
class captured_output : public ::testing::Test {
protected:
    // out_ and err_ are declared before the saved pointers, so they are built before their buffers
    // are installed here; the old buffers are kept for the destructor.
    captured_output() : old_out_(std::cout.rdbuf(out_.rdbuf())), old_err_(std::cerr.rdbuf(err_.rdbuf())) {}
    // Puts the original buffers back before the string streams are destroyed, so later output does
    // not go to dead buffers.
    ~captured_output() override {
        std::cout.rdbuf(old_out_);
        std::cerr.rdbuf(old_err_);
    }

    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }
    void clear_output() {
        out_.str("");
        err_.str("");
    }

private:
    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf* old_out_;
    std::streambuf* old_err_;
};

}  // namespace valkorine::uci::testing

#endif
