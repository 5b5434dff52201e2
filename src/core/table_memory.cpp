#include "core/table_memory.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/unix.hpp"

std::atomic<bool> const never_cancelled{false};

namespace {

// One huge page: a clear stops within a few milliseconds of a cancel, and no two threads write
// the same huge page.
constexpr uint64_t block_bytes = 2ULL << 20;
// Below this share a thread costs more to start than it saves.
constexpr uint64_t min_bytes_per_thread = 32ULL << 20;

bool clear_blocks(char* begin, uint64_t bytes, std::atomic<bool> const& cancel) {
    for (uint64_t done = 0; done < bytes; done += block_bytes) {
        if (cancel.load(std::memory_order_relaxed)) return false;
        std::memset(begin + done, 0, static_cast<size_t>(std::min(block_bytes, bytes - done)));
    }
    return true;
}

class clearing_thread final : public thread {
public:
    clearing_thread(char* begin, uint64_t bytes, std::atomic<bool> const& cancel)
        : begin_(begin), bytes_(bytes), cancel_(cancel) {}
    ~clearing_thread() override { join(); }

    // Clears the share here when no thread could be started for it; false when cancelled.
    bool finish() {
        if (!spawned()) return clear_blocks(begin_, bytes_, cancel_);
        join();
        return completed_;
    }

protected:
    void onRun() override { completed_ = clear_blocks(begin_, bytes_, cancel_); }

private:
    char* const begin_;
    uint64_t const bytes_;
    std::atomic<bool> const& cancel_;
    bool completed_ = false;
};

}  // namespace

bool clear_table_memory(void* data, uint64_t bytes, std::atomic<bool> const& cancel) {
    char* const begin = static_cast<char*>(data);
    uint64_t const shares =
        std::clamp<uint64_t>(bytes / min_bytes_per_thread, 1, std::max(get_cpu_count(), 1U));
    uint64_t const share_blocks = (bytes / shares + block_bytes - 1) / block_bytes;
    uint64_t const share = share_blocks * block_bytes;

    std::vector<std::unique_ptr<clearing_thread>> helpers;
    for (uint64_t start = share; start < bytes; start += share) {
        helpers.push_back(
            std::make_unique<clearing_thread>(begin + start, std::min(share, bytes - start), cancel));
        helpers.back()->spawn();
    }
    bool completed = clear_blocks(begin, std::min(share, bytes), cancel);
    for (auto& helper : helpers) completed = helper->finish() && completed;
    return completed;
}
