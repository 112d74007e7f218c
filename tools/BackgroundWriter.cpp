/*
 * Hands buffers from the caller to one worker thread through a small ring, guarded by one mutex
 * and one condition variable. Write queues a piece, Work writes it with the lock released, and
 * WaitUntilWaiting tells the caller which buffers are free again and rethrows a failure caught on
 * the worker.
 */
#include "BackgroundWriter.h"

#include <system_error>
#include <utility>

namespace morvex {

BackgroundWriter::BackgroundWriter(File& file) : file_(file) {
    try {
        thread_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // No thread: Write writes on the caller's thread.
    }
}

BackgroundWriter::~BackgroundWriter() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [this] { return waiting_ == 0; });
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BackgroundWriter::Write(const std::uint8_t* data, std::size_t size) {
    if (!thread_.joinable()) {
        // Without a thread, a failure is thrown from here, not from WaitUntilWaiting.
        file_.Write(data, size);
        return;
    }
    {
        const std::lock_guard hold(lock_);
        if (failure_) { // told by the next wait; nothing more is written
            return;
        }
        // With `first_` 1 and one piece waiting, the next goes to slot (1 + 1) % 2 = 0.
        queue_[(first_ + waiting_) % kMostWaiting] = {data, size};
        ++waiting_;
    }
    changed_.notify_all();
}

void BackgroundWriter::WaitUntilWaiting(std::size_t count) {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this, count] { return waiting_ <= count; });
    if (failure_) {
        // Taking the failure out lets later writes be queued again.
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}

void BackgroundWriter::Work() {
    std::unique_lock hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return waiting_ > 0 || stopping_; });
        if (waiting_ == 0) {
            return;
        }
        // The piece stays counted in `waiting_` while it is written, so its buffer is not reported
        // done early.
        const Piece piece = queue_[first_];
        hold.unlock();
        std::exception_ptr failure;
        try {
            file_.Write(piece.data, piece.size);
        } catch (...) {
            failure = std::current_exception();
        }
        hold.lock();
        if (failure) {
            failure_ = failure;
            waiting_ = 0; // the writes after it are dropped
        } else {
            first_ = (first_ + 1) % kMostWaiting;
            --waiting_;
        }
        changed_.notify_all();
    }
}

} // namespace morvex
