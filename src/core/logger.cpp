#include "core/logger.hpp"

#include <iostream>

#include "core/unix.hpp"

namespace logger {

namespace {

// Never destroyed: threads and exit handlers may still write while static
// objects are being torn down.
mutex& output_lock() {
    static mutex* const m = new mutex;
    return *m;
}

// Owned by init()/cleanup(). Left in place when the program ends through
// exit(), so that the streams never point at a destroyed buffer.
std::streambuf* original_cerr = nullptr;
std::streambuf* original_cout = nullptr;
logbuf* new_cerr = nullptr;
logbuf* new_cout = nullptr;

void write_locked(std::ostream& target, std::string_view text) {
    scoped_lock lock(output_lock());
    target.write(text.data(), static_cast<std::streamsize>(text.size()));
    target.flush();
}

}  // namespace

line::~line() {
    text_ << '\n';
    write_locked(target_, text_.view());
}

line out() { return line(std::cout); }

line err() { return line(std::cerr); }

void out_raw(std::string_view text) { write_locked(std::cout, text); }

void err_raw(std::string_view text) { write_locked(std::cerr, text); }

void log_input(std::string const& text) {
    scoped_lock lock(output_lock());
    if (new_cout && new_cout->file_open()) {
        new_cout->write_to_file(text);
        new_cout->write_to_file("\n");
    }
}

logbuf::logbuf(std::streambuf* orig, std::string const& logfile) : orig_(orig) {
    if (!logfile.empty()) {
        logfile_.open(logfile, std::ios::out | std::ios::app);
        logfile_.setf(std::ios::unitbuf);
    }
}

void logbuf::write_to_file(std::string_view text) {
    if (logfile_.is_open()) logfile_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

logbuf::int_type logbuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return 0;
    char const ch = traits_type::to_char_type(c);
    write_to_file(std::string_view(&ch, 1));
    return traits_type::eq_int_type(orig_->sputc(ch), traits_type::eof()) ? traits_type::eof() : c;
}

// A whole line at a time costs one file write instead of one per character;
// the file is still flushed at once, so nothing is lost if the process dies.
std::streamsize logbuf::xsputn(char const* s, std::streamsize n) {
    write_to_file(std::string_view(s, static_cast<std::size_t>(n)));
    return orig_->sputn(s, n);
}

int logbuf::sync() { return orig_->pubsync() == 0 ? 0 : -1; }

void init(std::string const& logfile) {
    scoped_lock lock(output_lock());
    original_cerr = std::cerr.rdbuf();
    original_cout = std::cout.rdbuf();
    new_cerr = new logbuf(original_cerr, logfile);
    new_cout = new logbuf(original_cout, logfile);
    std::cerr.rdbuf(new_cerr);
    std::cout.rdbuf(new_cout);
}

void cleanup() {
    scoped_lock lock(output_lock());
    if (original_cerr) std::cerr.rdbuf(original_cerr);
    if (original_cout) std::cout.rdbuf(original_cout);
    original_cerr = nullptr;
    original_cout = nullptr;
    delete new_cerr;
    delete new_cout;
    new_cerr = nullptr;
    new_cout = nullptr;
}

}  // namespace logger
