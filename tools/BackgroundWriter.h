#pragma once

#include "File.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

namespace morvex {

// Writes buffers to a file on a thread of its own, in the order given, while the
// caller fills the next: a large file's reading and converting then overlap its
// writing, which on most file systems costs more than both. Up to kMostWaiting
// writes wait at once, so that the thread finds the next one ready when it ends one
// and never waits to be woken. Where no thread can be started, each write runs on
// the caller's thread when it is given.
class BackgroundWriter {
public:
    static constexpr std::size_t kMostWaiting = 2;

    explicit BackgroundWriter(File& file);
    // Waits for the writes given, then ends the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Gives `size` bytes from `data` to be written after the writes given before;
    // they stay untouched until WaitUntilWaiting says that the write is done. At most
    // kMostWaiting writes may wait: the caller waits for one before it gives another.
    void Write(const std::uint8_t* data, std::size_t size);
    // Waits until at most `count` writes given are not done, the oldest ending
    // first; throws the failure (FileError) of one that failed, whereupon the writes
    // after it are dropped, not made.
    void WaitUntilWaiting(std::size_t count);

private:
    struct Piece {
        const std::uint8_t* data;
        std::size_t size;
    };

    void Work();

    File& file_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::array<Piece, kMostWaiting> queue_{}; // a ring, from `first_` on
    std::size_t first_ = 0;
    std::size_t waiting_ = 0; // given and not done, the one being written included
    bool stopping_ = false;   // the thread is to end
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace morvex
