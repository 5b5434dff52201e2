#ifndef VALKORINE_CORE_LOGGER_HPP
#define VALKORINE_CORE_LOGGER_HPP

// All program output, and the log tee.
//
// Output: every write to standard output or standard error goes through this
// header, never through std::cout or std::cerr directly. A line is collected
// privately and written whole, newline included, under one process-wide
// output lock and flushed, so lines written by several threads at once never
// splice into each other (and reach the log file in the same order):
//
//     logger::out() << "bestmove " << move_text;   // one line on stdout
//     logger::err() << "Elapsed: " << ms;          // one line on stderr
//     logger::err();                               // an empty line
//
// The line is written when the temporary returned by out()/err() is destroyed,
// at the end of the statement. A text with embedded newlines goes out as one
// block. Do not stream std::endl or std::flush into a line; the newline and the
// flush are added for you. out_raw() and err_raw() write text without a
// newline (progress dots) and log_input() copies a line read from standard
// input to the log file; all take the same lock.
//
// Tee: init() puts tee buffers in place of the stream buffers of std::cout and
// std::cerr; each passes everything on to the buffer it replaced and, when a
// log file is named and could be opened, appends a copy to that file (opened
// once per stream, in append mode, flushed at every write). A file that cannot
// be opened is ignored without a message. cleanup() puts the original buffers
// back and closes the files. The tee buffers are only ever written under the
// output lock.

#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

namespace logger {

class line {
public:
    explicit line(std::ostream& target) : target_(target) {}
    ~line();
    line(line const&) = delete;
    line& operator=(line const&) = delete;

    template <typename T>
    line& operator<<(T const& value) {
        text_ << value;
        return *this;
    }

    // Manipulators such as std::hex.
    line& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
        text_ << manipulator;
        return *this;
    }

private:
    std::ostream& target_;
    std::ostringstream text_;
};

// One line for standard output / standard error.
line out();
line err();

// Text on standard output / standard error without a newline, flushed at once.
void out_raw(std::string_view text);
void err_raw(std::string_view text);

// Copies a line read from standard input to the log file (not to the console).
void log_input(std::string const& line);

class logbuf : public std::streambuf {
public:
    logbuf(std::streambuf* orig, std::string const& logfile);

    bool file_open() const { return logfile_.is_open(); }
    void write_to_file(std::string_view text);

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(char const* s, std::streamsize n) override;
    int sync() override;

private:
    std::streambuf* orig_;
    std::ofstream logfile_;
};

void init(std::string const& logfile);
void cleanup();

}  // namespace logger

#endif
