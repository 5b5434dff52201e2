#include "core/table_memory.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

std::atomic<bool> const never_cancelled{false};
std::atomic<bool> const always_cancelled{true};

namespace {

// Below this share a thread costs more to start than it saves.
constexpr uint64_t min_bytes_per_thread = 32ULL << 20;

class fill_thread final : public thread {
public:
    fill_thread(table_fill& fill, std::atomic<bool> const& cancel) : fill_(fill), cancel_(cancel) {}
    ~fill_thread() override { join(); }

protected:
    // The blocks are shared out as they are begun, so a helper that ends early leaves nothing
    // behind: the others, or the next run, write its share.
    void onRun() override { fill_.run(1, cancel_); }

private:
    table_fill& fill_;
    std::atomic<bool> const& cancel_;
};

}  // namespace

unsigned int table_fill::every_processor() { return std::max(get_cpu_count(), 1U); }

void table_fill::reset(void* data, uint64_t bytes) {
    scoped_lock lock(mtx_);
    data_ = static_cast<char*>(data);
    bytes_ = data ? bytes : 0;
    blocks_ = (bytes_ + block_bytes - 1) / block_bytes;
    next_block_ = 0;
    written_blocks_ = 0;
    block_written_.assign(blocks_, false);
    written_.store(0, std::memory_order_release);
}

bool table_fill::run(unsigned threads, std::atomic<bool> const& cancel) {
    if (cancel.load(std::memory_order_relaxed)) return whole();
    uint64_t const left = bytes_ - written();
    uint64_t const helpers = std::clamp<uint64_t>(left / min_bytes_per_thread, 1, std::max(threads, 1U)) - 1;
    std::vector<std::unique_ptr<fill_thread>> started;
    for (uint64_t i = 0; i < helpers; ++i) {
        started.push_back(std::make_unique<fill_thread>(*this, cancel));
        started.back()->spawn();
    }
    write_blocks(cancel);
    // Joined before the result is read; a helper that could not be started has left its share
    // to the others.
    started.clear();
    return whole();
}

void table_fill::run_until(uint64_t bytes) {
    scoped_lock lock(mtx_);
    uint64_t const end_block = (std::min(bytes, bytes_) + block_bytes - 1) / block_bytes;
    while (written_blocks_ < end_block) {
        uint64_t block;
        if (claim(block, end_block)) {
            lock.unlock();
            write_block(block);
            lock.lock();
        } else {
            advanced_.wait(lock);
        }
    }
}

void table_fill::write_blocks(std::atomic<bool> const& cancel) {
    scoped_lock lock(mtx_);
    uint64_t block;
    while (!cancel.load(std::memory_order_relaxed) && claim(block, blocks_)) {
        lock.unlock();
        write_block(block);
        lock.lock();
    }
}

bool table_fill::claim(uint64_t& block, uint64_t end_block) {
    if (next_block_ >= end_block) return false;
    block = next_block_++;
    return true;
}

void table_fill::zero(char* begin, uint64_t bytes) { std::memset(begin, 0, static_cast<size_t>(bytes)); }

void table_fill::write_block(uint64_t block) {
    uint64_t const begin = block * block_bytes;
    zero(data_ + begin, std::min(block_bytes, bytes_ - begin));
    scoped_lock lock(mtx_);
    block_written_[block] = true;
    while (written_blocks_ < blocks_ && block_written_[written_blocks_]) ++written_blocks_;
    written_.store(std::min(written_blocks_ * block_bytes, bytes_), std::memory_order_release);
    advanced_.signal(lock);
}
