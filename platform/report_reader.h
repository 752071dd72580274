#pragma once
// The read end of a report pipe: the lines that a reporting program (our own
// writer) sends, handed on whole as they arrive.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class ReportReader {
public:
    // Takes the descriptor; onReport gets each line without its line feed.
    ReportReader(int fd, const std::function<void(std::string_view)>& onReport);
    ReportReader(const ReportReader&) = delete;
    ReportReader& operator=(const ReportReader&) = delete;
    ~ReportReader();

    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Reads what is there; at the end of the pipe the descriptor is closed.
    void readSome();

    // After the program's end: what it left in the pipe, until the pipe ends
    // or grace has passed, whichever comes first. A process that the program
    // left behind may hold the pipe open for ever, and must not hold us.
    // When wakeFd (-1: none) becomes readable, goOn is asked; false stops at
    // once. The descriptor is closed in every case.
    void readRest(std::chrono::milliseconds grace, int wakeFd, const std::function<bool()>& goOn);

private:
    void close();

    int fd_;
    const std::function<void(std::string_view)>& onReport_;
    std::string partial_;
};

}  // namespace platform
