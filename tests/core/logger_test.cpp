#include "core/logger.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "core/unix.hpp"

namespace {

namespace fs = std::filesystem;

// Console streams captured in string buffers, and a fresh log path.
class logger_test : public testing::Test {
protected:
    void SetUp() override {
        saved_out_ = std::cout.rdbuf(console_out_.rdbuf());
        saved_err_ = std::cerr.rdbuf(console_err_.rdbuf());
        dir_ = fs::path(testing::TempDir()) / ("logger_test_" + std::to_string(get_time()));
        fs::create_directories(dir_);
        log_ = (dir_ / "log.txt").string();
    }

    void TearDown() override {
        logger::cleanup();
        std::cout.rdbuf(saved_out_);
        std::cerr.rdbuf(saved_err_);
        fs::remove_all(dir_);
    }

    // Line ends as "\n": text files on Windows end their lines with "\r\n".
    static std::string read_file(std::string const& path) {
        std::ifstream in(path, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
        std::erase(text, '\r');
        return text;
    }

    std::ostringstream console_out_;
    std::ostringstream console_err_;
    std::streambuf* saved_out_ = nullptr;
    std::streambuf* saved_err_ = nullptr;
    fs::path dir_;
    std::string log_;
};

TEST_F(logger_test, without_log_file_passes_output_through) {
    logger::init("");
    logger::out() << "id name " << 42;
    logger::err() << "Elapsed: " << 7;
    logger::err();
    logger::out_raw("..");
    logger::log_input("not shown anywhere");
    EXPECT_EQ(console_out_.str(), "id name 42\n..");
    EXPECT_EQ(console_err_.str(), "Elapsed: 7\n\n");
}

TEST_F(logger_test, appends_output_and_input_in_order) {
    std::ofstream(log_) << "old content\n";
    logger::init(log_);
    logger::err() << "Valkorine";
    logger::log_input("uci");
    logger::out() << "uciok";
    logger::out_raw(".");
    logger::cleanup();
    logger::out() << "after cleanup";

    EXPECT_EQ(read_file(log_), "old content\nValkorine\nuci\nuciok\n.");
    EXPECT_EQ(console_out_.str(), "uciok\n.after cleanup\n");
    EXPECT_EQ(console_err_.str(), "Valkorine\n");
}

TEST_F(logger_test, log_file_that_cannot_be_opened_is_ignored) {
    std::string const path = (dir_ / "missing" / "log.txt").string();
    logger::init(path);
    logger::out() << "bestmove e2e4";
    logger::log_input("quit");
    EXPECT_EQ(console_out_.str(), "bestmove e2e4\n");
    EXPECT_FALSE(fs::exists(path));
}

class writing_thread : public thread {
public:
    ~writing_thread() override { join(); }
    void set_id(int id) { id_ = id; }

protected:
    void onRun() override {
        for (int i = 0; i < 300; ++i) {
            logger::out() << "info thread " << id_ << " line " << i << " pv e2e4 e7e5 g1f3";
            logger::err() << "Best: " << id_ << " " << i;
        }
    }

private:
    int id_ = 0;
};

// Lines written by several threads at once arrive whole, on the console and
// in the log file.
TEST_F(logger_test, concurrent_lines_never_splice) {
    logger::init(log_);
    writing_thread threads[6];
    for (int i = 0; i < 6; ++i) threads[i].set_id(i);
    for (writing_thread& t : threads) t.spawn();
    for (writing_thread& t : threads) t.join();
    logger::cleanup();

    std::set<std::string> expected_out, expected_err;
    for (int id = 0; id < 6; ++id) {
        for (int i = 0; i < 300; ++i) {
            expected_out.insert("info thread " + std::to_string(id) + " line " + std::to_string(i) +
                                " pv e2e4 e7e5 g1f3");
            expected_err.insert("Best: " + std::to_string(id) + " " + std::to_string(i));
        }
    }
    auto lines_of = [](std::string const& text) {
        std::multiset<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.insert(line);
        return lines;
    };
    auto const out_lines = lines_of(console_out_.str());
    auto const err_lines = lines_of(console_err_.str());
    auto const file_lines = lines_of(read_file(log_));
    EXPECT_EQ(std::set<std::string>(out_lines.begin(), out_lines.end()), expected_out);
    EXPECT_EQ(out_lines.size(), expected_out.size());
    EXPECT_EQ(std::set<std::string>(err_lines.begin(), err_lines.end()), expected_err);
    EXPECT_EQ(err_lines.size(), expected_err.size());
    EXPECT_EQ(file_lines.size(), expected_out.size() + expected_err.size());
    for (std::string const& line : file_lines)
        EXPECT_TRUE(expected_out.count(line) || expected_err.count(line)) << line;
}

}  // namespace
