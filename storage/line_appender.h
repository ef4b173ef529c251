#pragma once
// Lines added to one text file in the order they are given, without ever
// waiting on the caller's thread: a line that meets another process's hold
// on the file waits on a thread of its own, and every later line waits
// behind it, so the file gets them in their order. Lines given together are
// written together, so that no other program's line comes between them.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace storage {

// How long a waiting line is retried, in open attempts of 0 ... 9 ms: a
// dozen seconds, far longer than another copy holds the file for a save.
constexpr int WaitingLineAttempts = 3000;

class LineAppender {
public:
    // An empty path writes nothing.
    explicit LineAppender(std::string path);
    // Writes the lines still waiting first (each as long as its retries last).
    ~LineAppender();
    LineAppender(const LineAppender&) = delete;
    LineAppender& operator=(const LineAppender&) = delete;

    const std::string& path() const { return m_path; }

    // Written at once (appendLine) when nothing waits and the file is free;
    // otherwise queued behind the lines that wait.
    void append(std::string line);
    // The lines in one write, queued as one.
    void append(std::vector<std::string> lines);
    // Returns once every line given so far is written or lost.
    void waitUntilWritten();

private:
    void writeWaitingLines();

    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::string>> m_waiting;  // in their order; the front one is being written
    bool m_stopping = false;
    std::thread m_writer;  // started by the first line that waits
};

}  // namespace storage
