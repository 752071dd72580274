#include "platform/cd_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>

#include "platform/cd_reader_child.h"
#include "platform/cd_reader_wire.h"
#include "platform/cd_volume.h"

namespace platform {

namespace {

using cdreader::Kind;

CdReaderHooks& hooks() {
    static CdReaderHooks h;
    return h;
}

std::atomic<bool> inProcess{false};

// Reading prepared once per process for readers served in it, as a fresh
// child prepares it; what went wrong, else empty.
const std::string& inProcessRefusal() {
    static const std::string problem = [] {
        std::string why;
        return prepareCdReading(why) ? std::string() : why;
    }();
    return problem;
}

std::int64_t nowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// The screen is looked after this often while the reader works (the clock
// ticks each second).
constexpr int answerEveryMs = 200;

template <typename T>
bool take(std::string_view& from, T& value) {
    if (from.size() < sizeof value) return false;
    std::memcpy(&value, from.data(), sizeof value);
    from.remove_prefix(sizeof value);
    return true;
}

bool takeText(std::string_view& from, std::string& text) {
    std::uint32_t length = 0;
    if (!take(from, length) || from.size() < length) return false;
    text.assign(from.substr(0, length));
    from.remove_prefix(length);
    return true;
}

}  // namespace

void setCdReaderHooks(CdReaderHooks h) { hooks() = h; }

void setCdReadersInProcess(bool here) { inProcess = here; }

CdReader::CdReader(std::string hostRoot) : hostRoot_(std::move(hostRoot)) {}

CdReader::~CdReader() { stop(); }

bool CdReader::start() {
    if (socket_ >= 0) return true;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    // Room for a large index in few turns between the two.
    for (int end : pair)
        for (int option : {SO_SNDBUF, SO_RCVBUF}) {
            const int bytes = 1 << 20;
            ::setsockopt(end, SOL_SOCKET, option, &bytes, sizeof bytes);
        }
    if (inProcess) {
        for (int end : pair) ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
        here_ = std::make_unique<CdReaderServer>(pair[1], inProcessRefusal(), [this] { return takeWaiting(); });
        servedHere_ = true;
        socket_ = pair[0];
        ++generation_;
        return true;
    }
    const pid_t parent = ::getpid();
    // No handler of ours may run in the child before it has put back the
    // default actions (ours write to the terminal).
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, &before);
    const pid_t pid = ::fork();
    if (pid == 0) runCdReader(pair[1], parent);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(pair[1]);
    if (pid < 0) {
        ::close(pair[0]);
        return false;
    }
    const int flags = ::fcntl(pair[0], F_GETFL);
    ::fcntl(pair[0], F_SETFL, flags | O_NONBLOCK);
    pid_ = pid;
    socket_ = pair[0];
    ++generation_;
    return true;
}

void CdReader::stop() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    here_.reset();
    servedHere_ = false;
    inboxFrom_ = inboxTo_ = 0;
    if (pid_ > 0) {
        // Whatever ended it first is what its status says. Its socket closes
        // a moment before it can be waited for: a child that closed it is
        // given that moment.
        siginfo_t info{};
        bool ended = false;
        for (int i = 0; i < (heardEnd_ ? 250 : 1) && !ended; ++i) {
            if (i > 0) ::usleep(2000);
            info = {};
            ended = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    info.si_pid == pid_;
        }
        endedBy_ = ended && (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) ? info.si_status : 0;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    heardEnd_ = false;
}

bool CdReader::send(Kind kind, std::string_view payload, int fd) {
    if (!cdreader::sendMessage(socket_, kind, payload, fd)) return false;
    // Served here: taken at once, its answers left on the socket. A serving
    // end that is done is closed, as a child's would be.
    if (here_ && !here_->serveOne()) here_.reset();
    return true;
}

// What waits on the socket, into the inbox; false when nothing does (the
// serving end answered all it was asked, or is gone).
bool CdReader::takeWaiting() {
    constexpr std::size_t room = 64 * 1024;
    if (inboxFrom_ == inboxTo_) inboxFrom_ = inboxTo_ = 0;
    if (inbox_.size() - inboxTo_ < room && inboxFrom_ > 0) {
        std::copy(inbox_.begin() + static_cast<std::ptrdiff_t>(inboxFrom_),
                  inbox_.begin() + static_cast<std::ptrdiff_t>(inboxTo_), inbox_.begin());
        inboxTo_ -= inboxFrom_;
        inboxFrom_ = 0;
    }
    if (inbox_.size() - inboxTo_ < room) inbox_.resize(inboxTo_ + room);
    for (;;) {
        const ssize_t got = ::recv(socket_, inbox_.data() + inboxTo_, inbox_.size() - inboxTo_, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        inboxTo_ += static_cast<std::size_t>(got);
        return true;
    }
}

// Every request was served as it was sent: its answers are on the socket
// or in the inbox already, and none is waited for.
bool CdReader::receiveHere(Answer& answer) {
    const auto holds = [this](std::size_t n) {
        while (inboxTo_ - inboxFrom_ < n)
            if (!takeWaiting()) return false;
        return true;
    };
    for (;;) {
        cdreader::Header header{};
        if (!holds(sizeof header)) return false;
        std::memcpy(&header, inbox_.data() + inboxFrom_, sizeof header);
        if (header.length > cdreader::largestMessage || !holds(sizeof header + header.length)) return false;
        const char* payload = inbox_.data() + inboxFrom_ + sizeof header;
        inboxFrom_ += sizeof header + header.length;
        if (header.kind == Kind::progress) continue;
        answer.kind = header.kind;
        answer.payload.assign(payload, header.length);
        return true;
    }
}

bool CdReader::receive(Answer& answer) {
    if (servedHere_) return receiveHere(answer);
    std::int64_t silentSince = nowMs();
    std::int64_t lastAnswer = silentSince;
    bool ending = false;
    bool silent = false;
    // Waits for the socket, looking after the screen and the ways out.
    const std::function<bool()> wait = [&]() -> bool {
        for (;;) {
            const std::int64_t now = nowMs();
            if (now - silentSince >= readerSilenceMs) {
                silent = true;
                return false;
            }
            const int signalFd = hooks().signalFd ? hooks().signalFd() : -1;
            pollfd fds[2] = {{socket_, POLLIN, 0}, {signalFd, POLLIN, 0}};
            const auto left = static_cast<int>(std::min<std::int64_t>(readerSilenceMs - (now - silentSince), answerEveryMs));
            const int ready = ::poll(fds, signalFd >= 0 ? 2 : 1, left);
            if (ready < 0 && errno != EINTR) return false;
            const bool signalled = signalFd >= 0 && (fds[1].revents & POLLIN);
            if (hooks().answerWhileReading && (signalled || nowMs() - lastAnswer >= answerEveryMs)) {
                lastAnswer = nowMs();
                if (!hooks().answerWhileReading()) {
                    ending = true;
                    return false;
                }
            }
            if (fds[0].revents) return true;
        }
    };
    const auto gone = [&] {
        heardEnd_ = !silent && !ending;
        return false;
    };
    for (;;) {
        cdreader::Header header{};
        if (!cdreader::receiveBytes(socket_, &header, sizeof header, nullptr, &wait)) return gone();
        if (header.length > cdreader::largestMessage) return false;
        answer.kind = header.kind;
        answer.payload.assign(header.length, '\0');
        if (!cdreader::receiveBytes(socket_, answer.payload.data(), answer.payload.size(), nullptr, &wait))
            return gone();
        if (header.kind != Kind::progress) return !ending;
        silentSince = nowMs();
    }
}

bool CdReader::request(Kind kind, std::string_view payload, int fd, Answer& answer) {
    if (!start()) return false;
    if (send(kind, payload, fd) && receive(answer)) return true;
    // Dead, silent, or the run is ending: the reader goes, a fresh one comes
    // at the next read.
    stop();
    return false;
}

bool CdReader::index(int imageFd, const std::function<void(const CdVolumeEntry&)>& each,
                     std::uint64_t& volumeSize, std::optional<std::string>& descriptor, std::string& problem) {
    descriptor.reset();
    Answer answer;
    const auto unreadable = [&] {
        problem = std::string(cdImageUnreadable);
        return false;
    };
    if (!request(Kind::index, {}, imageFd, answer)) return unreadable();
    CdVolumeEntry e;  // one for all: its texts keep their room
    const auto takeEntries = [&](std::string_view rest) {
        while (!rest.empty()) {
            std::uint8_t kind = 0;
            if (!take(rest, kind) || !take(rest, e.ordinal) || !take(rest, e.size) || !take(rest, e.stretch) ||
                !takeText(rest, e.name) || !takeText(rest, e.target) || kind > 3)
                return false;
            e.kind = static_cast<CdVolumeEntry::Kind>(kind);
            each(e);
        }
        return true;
    };
    while (answer.kind == Kind::entries) {
        if (!takeEntries(answer.payload)) {
            stop();
            return unreadable();
        }
        if (!receive(answer)) {
            stop();
            return unreadable();
        }
    }
    if (answer.kind == Kind::bytes) {
        if (!answer.payload.empty() && answer.payload.size() != 2048) {
            stop();
            return unreadable();
        }
        std::string sector = std::move(answer.payload);
        if (!receive(answer) || answer.kind != Kind::failed) {
            stop();
            return unreadable();
        }
        descriptor = std::move(sector);
    }
    if (answer.kind == Kind::failed) {
        problem = answer.payload;
        return false;
    }
    std::string_view rest = answer.payload;
    std::uint8_t described = 0;
    if (answer.kind != Kind::indexed || !take(rest, volumeSize) || !take(rest, described) ||
        (described && rest.size() < 2048))
        return unreadable();
    descriptor.emplace();
    if (described) {
        descriptor->assign(rest.substr(0, 2048));
        rest.remove_prefix(2048);
    }
    if (!takeEntries(rest)) {
        stop();
        return unreadable();
    }
    return true;
}

std::optional<std::string> CdReader::descriptor(int imageFd) {
    Answer answer;
    if (!request(Kind::descriptor, {}, imageFd, answer) || answer.kind != Kind::bytes) return std::nullopt;
    return std::move(answer.payload);
}

std::optional<CdReader::File> CdReader::open(int imageFd, const cdreader::OpenFile& file) {
    // Told without an answer, as a close is: a file that could not be
    // opened fails at its first read, as a damaged CD's does.
    if (!start()) return std::nullopt;
    cdreader::OpenFile named = file;
    named.id = ++lastFileId_;
    const std::string_view payload(reinterpret_cast<const char*>(&named), sizeof named);
    if (!send(Kind::open, payload, imageFd)) {
        stop();
        return std::nullopt;
    }
    return File{named.id, generation_};
}

std::size_t CdReader::read(const File& file, std::uint64_t at, char* into, std::size_t n) {
    if (file.generation != generation_ || socket_ < 0) return 0;
    std::size_t done = 0;
    while (done < n) {
        const cdreader::ReadFile ask{at + done, file.id,
                                     static_cast<std::uint32_t>(std::min<std::size_t>(n - done, cdreader::largestRead))};
        Answer answer;
        if (!request(Kind::read, std::string_view(reinterpret_cast<const char*>(&ask), sizeof ask), -1, answer) ||
            answer.kind != Kind::bytes || answer.payload.size() > ask.length)
            return 0;
        std::memcpy(into + done, answer.payload.data(), answer.payload.size());
        done += answer.payload.size();
        if (answer.payload.size() < ask.length) break;
    }
    return done;
}

void CdReader::close(const File& file) {
    if (file.generation != generation_ || socket_ < 0) return;
    std::string id(reinterpret_cast<const char*>(&file.id), sizeof file.id);
    if (!send(Kind::close, id, -1)) stop();
}

bool CdReader::askForTest(Kind kind) {
    Answer answer;
    return request(kind, {}, -1, answer);
}

namespace {

struct Readers {
    std::mutex guard;
    std::map<std::string, std::shared_ptr<CdReader>> byRoot;
};

Readers& readers() {
    static Readers r;
    return r;
}

}  // namespace

std::shared_ptr<CdReader> cdReaderFor(const std::string& hostRoot) {
    Readers& r = readers();
    const std::lock_guard lock(r.guard);
    auto& reader = r.byRoot[hostRoot];
    if (!reader) reader = std::make_shared<CdReader>(hostRoot);
    return reader;
}

}  // namespace platform
