#ifndef VALKORINE_TESTS_TUNING_SCRATCH_DIRECTORY_HPP
#define VALKORINE_TESTS_TUNING_SCRATCH_DIRECTORY_HPP

// The developer modes read and write "test/..." relative to the working
// directory: a test runs them in an empty directory of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/board_setup.hpp"

namespace test_support {

class scratch_directory : public testing::Test {
protected:
    void SetUp() override {
        init_engine_tables();
        // A death test that runs as a fresh process (where the platform or the death-test style
        // asks for one) starts elsewhere: it works in its parent's directory, which the parent
        // names in the environment and removes.
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
            if (char const* parent_dir = std::getenv(dir_variable)) std::filesystem::current_path(parent_dir);
            return;
        }
        previous_ = std::filesystem::current_path();
        auto const* info = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("valkorine_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(std::random_device{}()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
        set_environment(dir_variable, dir_.string());
    }
    void TearDown() override {
        if (dir_.empty()) return;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

    static void write_lines(std::string const& name, std::vector<std::string> const& lines) {
        std::filesystem::path const path(name);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path);
        for (std::string const& line : lines) out << line << '\n';
    }

    static std::vector<std::string> read_lines(std::string const& name) {
        std::vector<std::string> lines;
        std::ifstream in(name);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path const& dir() const { return dir_; }

private:
    static constexpr char dir_variable[] = "VALKORINE_TEST_SCRATCH_DIR";

    static void set_environment(char const* name, std::string const& value) {
#ifdef _WIN32
        _putenv_s(name, value.c_str());
#else
        setenv(name, value.c_str(), 1);
#endif
    }

    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

}  // namespace test_support

#endif
