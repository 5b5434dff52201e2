#ifndef VALKORINE_TESTS_SUPPORT_ABORTED_HPP
#define VALKORINE_TESTS_SUPPORT_ABORTED_HPP

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <utility>

// The end of a process that abort() stopped, for EXPECT_EXIT: SIGABRT on
// POSIX systems; the Windows C runtime exits with code 3 instead.
inline auto process_aborted() {
#ifdef _WIN32
    return ::testing::ExitedWithCode(3);
#else
    return ::testing::KilledBySignal(SIGABRT);
#endif
}

// The standard error of an aborted statement, for EXPECT_EXIT: the regular
// expression is matched against what the program wrote, less the line with
// which qemu-user (the emulator of the ARM and i386 test runs) reports the
// abort on the same stream.
class abort_output_matcher : public ::testing::MatcherInterface<std::string const&> {
public:
    explicit abort_output_matcher(std::string pattern) : pattern_(std::move(pattern)) {}

    bool MatchAndExplain(std::string const& output, ::testing::MatchResultListener*) const override {
        std::string own = output;
        std::string const report = "qemu: uncaught target signal ";
        if (own.rfind(report, 0) == 0) {
            own.clear();
        } else if (std::size_t const at = own.rfind("\n" + report); at != std::string::npos) {
            own.resize(at + 1);
        }
        return ::testing::internal::RE::PartialMatch(own, ::testing::internal::RE(pattern_));
    }
    void DescribeTo(std::ostream* os) const override { *os << "matches the regular expression " << pattern_; }
    void DescribeNegationTo(std::ostream* os) const override {
        *os << "does not match the regular expression " << pattern_;
    }

private:
    std::string pattern_;
};

inline ::testing::Matcher<std::string const&> abort_output(std::string pattern) {
    return ::testing::MakeMatcher(new abort_output_matcher(std::move(pattern)));
}

#endif
