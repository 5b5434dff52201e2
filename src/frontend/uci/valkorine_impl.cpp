#include "frontend/uci/valkorine_impl.hpp"

#include <algorithm>
#include <atomic>
#include <climits>

#include "book/book.hpp"
#include "core/config.hpp"
#include "core/fen.hpp"
#include "core/logger.hpp"
#include "core/notation.hpp"
#include "core/random.hpp"
#include "core/string.hpp"
#include "core/unix.hpp"
#include "core/util.hpp"
#include "core/zobrist.hpp"
#include "eval/pawn_structure_hash_table.hpp"
#include "frontend/book_choice.hpp"
#include "frontend/uci/info.hpp"
#include "frontend/uci/time_calculation.hpp"
#include "frontend/uci/valkorine_edition.hpp"
#include "search/calc.hpp"
#include "search/hash.hpp"
#include "search/pv_move_picker.hpp"
#include "search/pvlist.hpp"
#include "search/seen_positions.hpp"
#include "search/table_builder.hpp"

namespace valkorine::uci {

namespace {

constexpr unsigned long long min_hash_megabytes = 4;
// Searches of the protocol modes go this deep unless the command line says otherwise.
constexpr short protocol_depth = 40;

// The book is asked only this far into a game that began at the initial position.
constexpr int last_book_half_move = 29;

}  // namespace

class valkorine_uci::impl final : public new_best_move_callback_base, public thread {
public:
    explicit impl(std::shared_ptr<gui_interface> const& gui);
    ~impl() override;

    void on_new_best_move(position const& p, int depth, int selective_depth, int evaluation,
                          unsigned long long nodes, duration const& elapsed, pv_entry const* pv) override;

    // Stops a requested search and waits until the engine thread has written
    // its "bestmove": afterwards the main thread may change what the search
    // reads. A build of the tables is not waited for.
    void wait_until_idle();

    void new_game();
    bool set_position(std::string const& fen);
    void make_moves(std::vector<std::string> const& moves);
    void calculate(calculate_mode::type mode, position_time const& t);
    void prepare();
    void stop();
    void quit();
    void set_hash_size(unsigned long long megabytes);
    void set_threads(unsigned int count);
    bool use_book() const { return book_.is_open(); }
    void use_book(bool on);

protected:
    void onRun() override;

private:
    void apply_move(move const& m);
    // Waits until the tables are whole, or a search is requested, or the end comes, and answers
    // the "isready" requests. On the engine thread, under the engine mutex, which it lets go while
    // it waits.
    void answer_ready_requests(scoped_lock& lock);
    // Ends the requested search as soon as it can. Under the engine mutex.
    void stop_search(scoped_lock& lock);
    // A move from the book, or else the expected recapture; none when the position needs a
    // search. Under the engine mutex.
    move move_without_search();
    move book_move();
    move predicted_move();
    void answer_without_search(scoped_lock& lock, move const& m);
    // Hands the current position to the engine thread. Under the engine mutex.
    void start_search(scoped_lock& lock);
    void search_once(scoped_lock& lock);
    void answer_without_move(scoped_lock& lock);

    std::shared_ptr<gui_interface> gui_interface_;
    position pos_;
    seen_positions seen_positions_;
    calc_manager calc_manager_;
    time_calculation times_;
    short last_mate_ = 0;
    int half_moves_played_ = 0;
    bool started_from_root_ = false;
    bool running_ = true;
    // A search was requested and its "bestmove" is not written yet.
    bool searching_ = false;
    // The answer to the requested "go" when it needs no search; empty when it does.
    std::string answer_without_search_;
    // The requested search is "go infinite".
    bool endless_search_ = false;
    // When the requested search's "go" was read: its time counts from then.
    timestamp go_received_;
    // The engine thread runs the requested search: an "isready" meanwhile is answered at once.
    bool search_running_ = false;
    // "isready" requests that wait for the tables to be built.
    unsigned int ready_requests_ = 0;
    // Ends the engine thread's wait for whole tables: a search is requested.
    std::atomic<bool> stop_waiting_{false};
    mutex mutex_;
    // The engine thread waits on it for a request, a stop or the end.
    condition calc_cond_;
    // The main thread waits on it for the end of a search.
    condition done_cond_;
    book book_;
    pv_move_picker pv_move_picker_;
    // Built in the background: from "setoption name Hash", "isready" or "go" on.
    table_builder tables_;
};

valkorine_uci::impl::impl(std::shared_ptr<gui_interface> const& gui)
    : gui_interface_(gui), seen_positions_(get_zobrist_hash(pos_)), book_(conf.book_dir) {
    spawn();
}

valkorine_uci::impl::~impl() {
    tables_.quit();
    {
        scoped_lock lock(mutex_);
        running_ = false;
        calc_cond_.signal(lock);
    }
    // The members the engine thread uses die after this.
    join();
}

void valkorine_uci::impl::onRun() {
    scoped_lock lock(mutex_);
    for (;;) {
        while (running_ && !searching_ && ready_requests_ == 0) calc_cond_.wait(lock);
        // A search requested before the end still runs, so every "go" that
        // was taken gets its "bestmove", and every "isready" its "readyok";
        // quit() has stopped the search and the build already.
        if (!searching_ && ready_requests_ == 0) return;
        answer_ready_requests(lock);
        if (searching_) {
            if (!answer_without_search_.empty()) {
                gui_interface_->tell_best_move(answer_without_search_);
                answer_without_search_.clear();
            } else {
                search_once(lock);
            }
            searching_ = false;
        }
        done_cond_.signal(lock);
    }
}

// "readyok" comes once the tables are whole, so that a GUI that sends "isready" after "setoption"
// gets whole tables off its clock. A "go" meanwhile does not wait for them: the waiting requests
// are answered (the tables are usable as far as they are written) before its search begins.
void valkorine_uci::impl::answer_ready_requests(scoped_lock& lock) {
    if (ready_requests_ == 0) return;
    if (!searching_) {
        stop_waiting_.store(false, std::memory_order_relaxed);
        lock.unlock();
        tables_.wait_until_whole(stop_waiting_);
        lock.lock();
    }
    for (; ready_requests_ > 0; --ready_requests_) gui_interface_->tell_ready();
}

void valkorine_uci::impl::search_once(scoped_lock& lock) {
    // Running from here on: an "isready" meanwhile is answered at once.
    search_running_ = true;
    lock.unlock();
    bool const have_table = tables_.begin_search(conf.thread_count);
    lock.lock();
    if (!have_table) {
        search_running_ = false;
        return;
    }
    timestamp const start;
    // A wall clock set back counts as no wait.
    duration const waited = std::max(start - go_received_, duration());
    duration const time_limit = times_.time_limit_after(waited);
    duration const deadline = times_.deadline_after(waited);
    int const clock = half_moves_played_;
    short const last_mate = last_mate_;
    lock.unlock();

    // The main thread leaves the position and the history alone until
    // searching_ is cleared, so the search reads them without the lock.
    calc_result const result =
        calc_manager_.calc(pos_, time_limit, deadline, clock, seen_positions_, last_mate, *this);
    // What the GUI's clock counts: the time since it sent "go".
    duration const elapsed = timestamp() - go_received_;
    tables_.end_search();

    lock.lock();
    if (result.best_move.piece == pieces::none) {
        // Still "running" while it waits to be stopped: an "isready" meanwhile is answered at once.
        answer_without_move(lock);
        search_running_ = false;
        return;
    }
    search_running_ = false;
    if (result.forecast > search_values::mate_bound) last_mate_ = result.forecast;
    logger::err() << "Elapsed: " << elapsed.milliseconds() << " ms";
    // The clocks are booked before the answer: the GUI's next "go" may come
    // the moment it reads "bestmove".
    book_search_time(times_, elapsed, result.used_extra_time, waited);
    gui_interface_->tell_best_move(move_to_long_algebraic(result.best_move));
}

// A root without a legal move has nothing to search, and its clocks stay as they are; yet the
// GUI waits for the answer to its "go". A timed search answers at once, an endless one when it
// is stopped, as endless searches end.
void valkorine_uci::impl::answer_without_move(scoped_lock& lock) {
    if (endless_search_) {
        while (!do_abort.load(std::memory_order_relaxed)) calc_cond_.wait(lock);
    }
    gui_interface_->tell_best_move("(none)");
}

void valkorine_uci::impl::on_new_best_move(position const& p, int depth, int selective_depth, int evaluation,
                                           unsigned long long nodes, duration const& elapsed,
                                           pv_entry const* pv) {
    info line;
    line.depth(static_cast<unsigned long long>(std::max(depth, 0)));
    line.selective_depth(static_cast<unsigned long long>(std::max(selective_depth, 0)));
    line.node_count(nodes);
    line.score_from_evaluation(evaluation);
    line.time_spent(elapsed);
    if (elapsed.ticks() > 0) {
        line.nodes_per_second(
            static_cast<unsigned long long>(elapsed.get_items_per_second(static_cast<long long>(nodes))));
    }
    line.principal_variation(pv_to_string(pv, p, true));
    gui_interface_->tell_info(line);
    // Read by the main thread only while no search runs.
    pv_move_picker_.update_pv(p, pv);
}

void valkorine_uci::impl::wait_until_idle() {
    scoped_lock lock(mutex_);
    while (searching_) {
        stop_search(lock);
        done_cond_.wait(lock);
    }
}

void valkorine_uci::impl::stop_search(scoped_lock& lock) {
    do_abort.store(true, std::memory_order_relaxed);
    // Wakes a search that has nothing to think about and waits to be stopped.
    calc_cond_.signal(lock);
}

void valkorine_uci::impl::prepare() {
    scoped_lock lock(mutex_);
    // A running search has its tables; the answer must not wait for its end.
    if (search_running_) {
        gui_interface_->tell_ready();
        return;
    }
    tables_.build();
    // Without an engine thread nobody would answer.
    if (!spawned()) {
        tables_.wait_until_whole(never_cancelled);
        gui_interface_->tell_ready();
        return;
    }
    ++ready_requests_;
    calc_cond_.signal(lock);
}

void valkorine_uci::impl::stop() {
    scoped_lock lock(mutex_);
    stop_search(lock);
}

void valkorine_uci::impl::quit() {
    tables_.quit();
    scoped_lock lock(mutex_);
    stop_search(lock);
}

void valkorine_uci::impl::new_game() {
    wait_until_idle();
    pos_ = position();
    seen_positions_ = seen_positions(get_zobrist_hash(pos_));
    times_ = time_calculation();
    half_moves_played_ = 0;
    started_from_root_ = true;
    last_mate_ = 0;
}

bool valkorine_uci::impl::set_position(std::string const& fen) {
    wait_until_idle();
    // Read into a copy: a refused text leaves the game as it was.
    position p;
    if (!fen.empty() && !parse_fen_noclock(fen, p, nullptr)) {
        logger::err() << "failed to set position";
        return false;
    }
    pos_ = p;
    started_from_root_ = fen.empty();
    seen_positions_ = seen_positions(get_zobrist_hash(pos_));
    half_moves_played_ = 0;
    last_mate_ = 0;
    return true;
}

void valkorine_uci::impl::make_moves(std::vector<std::string> const& moves) {
    wait_until_idle();
    for (std::string const& word : moves) {
        move m{};
        if (!parse_position_move(pos_, word, m)) return;
        apply_move(m);
    }
}

void valkorine_uci::impl::apply_move(move const& m) {
    ::apply_move(pos_, m);
    if (half_moves_played_ < INT_MAX) ++half_moves_played_;
    seen_positions_.record_root_move(m, get_zobrist_hash(pos_));
}

void valkorine_uci::impl::calculate(calculate_mode::type mode, position_time const& t) {
    wait_until_idle();
    scoped_lock lock(mutex_);
    do_abort.store(false, std::memory_order_relaxed);
    go_received_ = t.received();
    endless_search_ = mode == calculate_mode::infinite;
    if (endless_search_) {
        times_.set_infinite_time();
    } else {
        times_.update(t, pos_.c == color::white, half_moves_played_);
        move const m = move_without_search();
        if (m.piece != pieces::none) {
            answer_without_search(lock, m);
            return;
        }
    }
    start_search(lock);
}

// Written at once, unless an "isready" sent before this "go" still waits for its tables: its
// "readyok" comes first, and the engine thread writes the move after it.
void valkorine_uci::impl::answer_without_search(scoped_lock& lock, move const& m) {
    if (ready_requests_ == 0 || !spawned()) {
        gui_interface_->tell_best_move(move_to_long_algebraic(m));
        return;
    }
    answer_without_search_ = move_to_long_algebraic(m);
    start_search(lock);
}

void valkorine_uci::impl::start_search(scoped_lock& lock) {
    // Without an engine thread nobody would ever answer, or let the next command go on.
    if (!spawned()) return;
    tables_.build();
    searching_ = true;
    // An "isready" that waits for whole tables is answered now, before the search.
    stop_waiting_.store(true, std::memory_order_relaxed);
    tables_.wake();
    calc_cond_.signal(lock);
}

move valkorine_uci::impl::move_without_search() {
    move const from_book = book_move();
    return from_book.piece != pieces::none ? from_book : predicted_move();
}

move valkorine_uci::impl::book_move() {
    if (!conf.use_book || !book_.is_open() || half_moves_played_ > last_book_half_move || !started_from_root_)
        return move{};
    std::vector<book_entry> const entries = book_.get_entries(pos_);
    std::size_t const candidates = count_book_candidates(entries);
    if (candidates == 0) return move{};
    return entries[get_random_unsigned_long_long() % candidates].m;
}

move valkorine_uci::impl::predicted_move() {
    move const m = pv_move_picker_.can_use_move_from_pv(pos_);
    // The prediction is keyed by hash only: play it only when it is legal here.
    if (m.piece == pieces::none || !validate_move(pos_, m)) return move{};
    return m;
}

void valkorine_uci::impl::set_hash_size(unsigned long long megabytes) {
    wait_until_idle();
    scoped_lock lock(mutex_);
    conf.memory =
        static_cast<uint32_t>(std::clamp<unsigned long long>(megabytes, min_hash_megabytes, UINT32_MAX));
    // A build of another size is of no use any more: this one replaces it at once.
    tables_.build();
}

void valkorine_uci::impl::set_threads(unsigned int count) {
    wait_until_idle();
    unsigned int const most = std::max(get_cpu_count(), 1U);
    conf.thread_count = std::clamp(count, 1U, most);
}

void valkorine_uci::impl::use_book(bool on) {
    wait_until_idle();
    if (on) {
        book_.open(conf.book_dir);
    } else {
        book_.close();
    }
}

valkorine_uci::valkorine_uci(std::shared_ptr<gui_interface> const& gui) : impl_(std::make_shared<impl>(gui)) {
    gui->set_engine_interface(*this);
    if (conf.depth == -1) conf.depth = protocol_depth;
    impl_->new_game();
}

valkorine_uci::~valkorine_uci() = default;

void valkorine_uci::new_game() { impl_->new_game(); }

bool valkorine_uci::set_position(std::string const& fen) { return impl_->set_position(fen); }

void valkorine_uci::make_moves(std::string const& moves) { make_moves(tokenize(moves)); }

void valkorine_uci::make_moves(std::vector<std::string> const& moves) { impl_->make_moves(moves); }

void valkorine_uci::calculate(calculate_mode::type mode, position_time const& t) {
    impl_->calculate(mode, t);
}

void valkorine_uci::stop() { impl_->stop(); }

void valkorine_uci::prepare() { impl_->prepare(); }

void valkorine_uci::quit() { impl_->quit(); }

std::string valkorine_uci::name() const { return engine_name(); }

std::string valkorine_uci::author() const { return "Orvandell"; }

unsigned long long valkorine_uci::get_hash_size() const { return conf.memory; }

unsigned long long valkorine_uci::get_min_hash_size() const { return min_hash_megabytes; }

void valkorine_uci::set_hash_size(unsigned long long megabytes) { impl_->set_hash_size(megabytes); }

unsigned int valkorine_uci::get_threads() const { return conf.thread_count; }

unsigned int valkorine_uci::get_max_threads() const { return std::max(get_cpu_count(), 1U); }

void valkorine_uci::set_threads(unsigned int count) { impl_->set_threads(count); }

bool valkorine_uci::use_book() const { return impl_->use_book(); }

void valkorine_uci::use_book(bool on) { impl_->use_book(on); }

}  // namespace valkorine::uci
