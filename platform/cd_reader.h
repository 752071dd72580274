#pragma once
// The CD image reader seen from the program and the writer: one child
// process per image drive (cd_reader_child.h), started at the drive's first
// read and kept for the run, that parses the image with libarchive, so that
// no fault in the parser can hold or harm us. Every wait for it is watched:
// no word from it for readerSilenceMs, or its end, and it is killed, the
// read fails as for a damaged CD, and the next read starts a fresh one.
// Meanwhile the hooks keep the screen alive and hear the ways out.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cd_reader_protocol.h"
#include "platform/cd_volume.h"

namespace platform {

class CdReaderServer;

// A reader reports at least every few hundred entries and every block it
// reads; a CD drive spinning up from rest takes up to about three seconds
// before its first sector. Five seconds of silence is a reader that hangs.
inline constexpr int readerSilenceMs = 5000;

// What a failed read says, after the drive's host path.
inline constexpr std::string_view cdImageUnreadable = "the CD image could not be read";

struct CdReaderHooks {
    // Readable when a signal came for the program (-1: none to watch).
    int (*signalFd)() = nullptr;
    // Called while the reader works: answers what came (a resize, the
    // clock); false when the run is to end.
    bool (*answerWhileReading)() = nullptr;
};
void setCdReaderHooks(CdReaderHooks hooks);

// Readers started from now on are served in this process, over the same
// socket, by the thread that asks them (each request as it is sent),
// instead of in a confined child: for a caller that wants the parse's work
// in its own process and takes the risk of its faults there (the program
// and the writer never do). Unconfined, unwatched: a parse that hangs
// holds the caller.
void setCdReadersInProcess(bool inProcess);

class CdReader {
public:
    explicit CdReader(std::string hostRoot);
    ~CdReader();
    CdReader(const CdReader&) = delete;
    CdReader& operator=(const CdReader&) = delete;

    // The volume's directory, and its volume descriptor's sector (empty
    // when that cannot be read); false with what is wrong when it cannot be
    // read, the sector then nothing when the reader did not come to it.
    bool index(int imageFd, const std::function<void(const CdVolumeEntry&)>& each, std::uint64_t& volumeSize,
               std::optional<std::string>& descriptor, std::string& problem);
    // The primary volume descriptor's sector; nothing when it cannot be read.
    std::optional<std::string> descriptor(int imageFd);

    struct File {
        std::uint32_t id = 0;
        std::uint64_t generation = 0;  // of the child it was opened in
    };
    std::optional<File> open(int imageFd, const cdreader::OpenFile& file);
    // Up to n bytes at at; 0 at the end or when it cannot be read.
    std::size_t read(const File& file, std::uint64_t at, char* into, std::size_t n);
    void close(const File& file);

    // The child's process id, or -1 while none runs (or it is served here).
    pid_t pid() const { return pid_; }
    // The signal that ended the last child before it was stopped (0: none,
    // it had ended by itself, or it was ended by us alone).
    int endedBy() const { return endedBy_; }
    // Sends a request of the test builds' own (cdreader::Kind::abort or
    // forbidden) and waits for its answer: false when the child ended.
    bool askForTest(cdreader::Kind kind);

private:
    struct Answer {
        cdreader::Kind kind{};
        std::string payload;
    };
    bool start();
    void stop();
    bool request(cdreader::Kind kind, std::string_view payload, int fd, Answer& answer);
    bool send(cdreader::Kind kind, std::string_view payload, int fd);
    bool receive(Answer& answer);
    bool receiveHere(Answer& answer);
    bool takeWaiting();
    std::string hostRoot_;
    pid_t pid_ = -1;
    int socket_ = -1;
    // Served in this process: its serving end, and the answers taken off the
    // socket not yet read (taken while an answer found the socket full).
    std::unique_ptr<CdReaderServer> here_;
    bool servedHere_ = false;
    std::vector<char> inbox_;
    std::size_t inboxFrom_ = 0, inboxTo_ = 0;
    std::uint64_t generation_ = 0;
    std::uint32_t lastFileId_ = 0;
    int endedBy_ = 0;
    bool heardEnd_ = false;  // its socket closed: it is ending by itself
};

// The reader of the image at hostRoot, started on first use and kept for
// the run: ended at the program's end, and by the kernel (its parent-death
// signal) when the program ends any other way.
std::shared_ptr<CdReader> cdReaderFor(const std::string& hostRoot);

}  // namespace platform
