#include "platform/cd_reader_child.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cd_reader_wire.h"
#include "platform/cd_volume.h"

namespace platform {

namespace {

using cdreader::Kind;

// The calls reading an image needs once the library is loaded (found by
// running the reader under strace over the sample CD and plain, Rock Ridge,
// Joliet and zisofs images): taking requests and descriptors and answering
// them, reading the image, memory for the library, closing what is done
// with, and the end.
constexpr int allowedCalls[] = {
    SCMP_SYS(recvmsg), SCMP_SYS(sendmsg), SCMP_SYS(sendto),  SCMP_SYS(pread64),    SCMP_SYS(lseek),
    SCMP_SYS(close),   SCMP_SYS(mmap),    SCMP_SYS(munmap),  SCMP_SYS(mremap),     SCMP_SYS(brk),
    SCMP_SYS(madvise), SCMP_SYS(exit_group),
};

bool dropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

// The filter's library, loaded in the reader alone (as libarchive is), so
// that the program starts without it.
struct FilterLibrary {
    decltype(&::seccomp_init) init = nullptr;
    decltype(&::seccomp_rule_add) ruleAdd = nullptr;
    decltype(&::seccomp_load) load = nullptr;
    decltype(&::seccomp_release) release = nullptr;
};
FilterLibrary filterLibrary;

template <typename F>
bool lookUp(void* handle, const char* name, F& into) {
    into = reinterpret_cast<F>(::dlsym(handle, name));
    return into != nullptr;
}

bool loadFilterLibrary(std::string& problem) {
    constexpr const char* soname = "libseccomp.so.2";
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    FilterLibrary& l = filterLibrary;
    if (handle && lookUp(handle, "seccomp_init", l.init) && lookUp(handle, "seccomp_rule_add", l.ruleAdd) &&
        lookUp(handle, "seccomp_load", l.load) && lookUp(handle, "seccomp_release", l.release))
        return true;
    const char* why = handle ? "a call of it is missing" : ::dlerror();
    problem = std::string("the CD image reader confines itself with ") + soname +
              ", which could not be loaded (install the Debian package libseccomp2)" +
              (why ? std::string(": ") + why : std::string());
    return false;
}

bool confine() {
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    if (!dropCapabilities()) return false;
    const FilterLibrary& l = filterLibrary;
    scmp_filter_ctx filter = l.init(SCMP_ACT_KILL_PROCESS);
    if (!filter) return false;
    bool ok = true;
    for (int call : allowedCalls) ok = ok && l.ruleAdd(filter, SCMP_ACT_ALLOW, call, 0) == 0;
    ok = ok && l.load(filter) == 0;
    l.release(filter);
    return ok;
}

// Nothing of the program's own: default signal actions, and only the
// socket left open, as descriptor 0.
void leaveTheProgram(int socket) {
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (socket != 0) {
        ::dup2(socket, 0);
        ::close(socket);
    }
    ::fcntl(0, F_SETFD, 0);
    ::close_range(1, ~0u, 0);
}

template <typename T>
void put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

struct OpenCdFile {
    int fd = -1;
    cdreader::OpenFile file{};
    std::unique_ptr<CdEntryStream> stream;
    ~OpenCdFile() {
        stream.reset();
        if (fd >= 0) ::close(fd);
    }
};

class Server {
public:
    Server(int socket, const std::function<bool()>* whileFull) : socket_(socket), whileFull_(whileFull) {}
    // Takes one request and answers it; false when the socket closed or
    // gave what is no request.
    bool serveOne() {
        cdreader::Header header{};
        int fd = -1;
        if (!cdreader::receiveBytes(socket_, &header, sizeof header, &fd)) return false;
        std::string payload(header.length, '\0');
        if (header.length > cdreader::largestRead || !cdreader::receiveBytes(socket_, payload.data(), payload.size())) {
            if (fd >= 0) ::close(fd);
            return false;
        }
        answer(header.kind, payload, fd);
        return true;
    }

private:
    void answer(Kind kind, const std::string& payload, int fd) {
        switch (kind) {
        case Kind::index: index(fd); break;
        case Kind::descriptor: descriptor(fd); break;
        case Kind::open: open(payload, fd); return;  // the file keeps fd
        case Kind::read: read(payload); break;
        case Kind::close: {
            std::uint32_t id = 0;
            if (payload.size() == sizeof id) std::memcpy(&id, payload.data(), sizeof id);
            files_.erase(id);
            break;
        }
#ifdef TOLVANE_TEST_SEAMS
        case Kind::abort:
        case Kind::forbidden:
            // Taken at the next index, as a fault in the parser would strike.
            misbehave_ = kind;
            send(Kind::opened, {});
            break;
#endif
        default: failed("the CD image reader was asked something it does not know"); break;
        }
        if (fd >= 0) ::close(fd);
    }

    bool send(Kind kind, std::string_view payload) {
        return cdreader::sendMessage(socket_, kind, payload, -1, whileFull_);
    }
    void failed(std::string_view why) { send(Kind::failed, why); }
    void progress(std::uint64_t done) {
        std::string out;
        put(out, done);
        send(Kind::progress, out);
    }

    void index(int fd) {
        if (fd < 0) return failed("no image was given");
#ifdef TOLVANE_TEST_SEAMS
        if (misbehave_ == Kind::abort) std::abort();
        if (misbehave_ == Kind::forbidden) ::syscall(SYS_getpid);
#endif
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end <= 0) return failed(end == 0 ? "is empty: no medium, or not a CD image" : std::strerror(errno));
        const auto size = static_cast<std::uint64_t>(end);
        std::string out;
        const auto each = [&out](const CdVolumeEntry& e) {
            put(out, static_cast<std::uint8_t>(e.kind));
            put(out, e.ordinal);
            put(out, e.size);
            put(out, e.stretch);
            put(out, static_cast<std::uint32_t>(e.name.size()));
            out += e.name;
            put(out, static_cast<std::uint32_t>(e.target.size()));
            out += e.target;
        };
        // Each piece of the index goes as soon as it is large enough; it is
        // the reader's progress too.
        const auto sendSome = [this, &out](std::uint64_t n) {
            if (out.size() >= 64 * 1024) {
                send(Kind::entries, out);
                out.clear();
            } else if (n > 0) {
                progress(n);
            }
        };
        std::string problem;
        // The volume descriptor too: what tells this disc from the next.
        char sector[descriptorBytes];
        const auto describe = [&] { return readDescriptor(fd, sector) == static_cast<ssize_t>(sizeof sector); };
        if (!readCdDirectory(fd, size, each, problem, sendSome)) {
            // Told before why, so that a disc that cannot be read costs no
            // second turn to tell it from the next (none when it has none).
            send(Kind::bytes, describe() ? std::string_view(sector, sizeof sector) : "");
            return failed(problem);
        }
        // The end, with the last entries: one answer for a small CD.
        std::string last;
        put(last, size);
        const bool described = describe();
        put(last, static_cast<std::uint8_t>(described));
        if (described) last.append(sector, sizeof sector);
        send(Kind::indexed, last + out);
    }

    static constexpr std::size_t descriptorBytes = 2048;
    // The primary volume descriptor's sector, at 32 KiB: what pread gives.
    static ssize_t readDescriptor(int fd, char (&sector)[descriptorBytes]) {
        return fd < 0 ? -1 : ::pread(fd, sector, sizeof sector, 16 * 2048);
    }

    void descriptor(int fd) {
        char bytes[descriptorBytes];
        const ssize_t got = readDescriptor(fd, bytes);
        if (got != static_cast<ssize_t>(sizeof bytes)) return failed(got < 0 ? std::strerror(errno) : "too short");
        send(Kind::bytes, std::string_view(bytes, sizeof bytes));
    }

    // Unanswered: a file that cannot be opened here is one no read finds.
    void open(const std::string& payload, int fd) {
        cdreader::OpenFile file{};
        if (fd < 0 || payload.size() != sizeof file) {
            if (fd >= 0) ::close(fd);
            return;
        }
        std::memcpy(&file, payload.data(), sizeof file);
        auto& f = files_[file.id];
        if (f.fd >= 0) ::close(f.fd);
        f.stream.reset();
        f.fd = fd;
        f.file = file;
    }

    void read(const std::string& payload) {
        cdreader::ReadFile request{};
        if (payload.size() != sizeof request) return failed("a read of nothing");
        std::memcpy(&request, payload.data(), sizeof request);
        const auto it = files_.find(request.id);
        if (it == files_.end() || request.length > cdreader::largestRead) return failed("no such file is open");
        // One room for every read, grown to the largest asked, never cleared:
        // only what the read filled is sent.
        if (readRoom_ < request.length) {
            readBuffer_ = std::make_unique_for_overwrite<char[]>(request.length);
            readRoom_ = request.length;
        }
        const std::size_t got = readAt(it->second, request.at, readBuffer_.get(), request.length);
        send(Kind::bytes, std::string_view(readBuffer_.get(), got));
    }

    // Straight from the volume where the bytes are proven to lie there;
    // else through libarchive from where the stream stands (a read behind
    // it starts the stream again).
    std::size_t readAt(OpenCdFile& f, std::uint64_t at, char* into, std::size_t n) {
        const cdreader::OpenFile& file = f.file;
        if (at >= file.size) return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, file.size - at));
        if (file.stretch != CdVolumeEntry::noStretch) {
            for (;;) {
                const ssize_t got = ::pread(f.fd, into, n, static_cast<off_t>(file.stretch + at));
                if (got >= 0) return static_cast<std::size_t>(got);
                if (errno != EINTR) return 0;
            }
        }
        if (!f.stream || f.stream->failed() || f.stream->position() > at) {
            f.stream = std::make_unique<CdEntryStream>(f.fd, file.volumeSize, file.ordinal);
            progress(0);
        }
        // Room for what is skipped only when something is.
        constexpr std::size_t skipBytes = 64 * 1024;
        std::unique_ptr<char[]> skipped;
        if (f.stream->position() < at) skipped = std::make_unique_for_overwrite<char[]>(skipBytes);
        while (f.stream->position() < at) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(skipBytes, at - f.stream->position()));
            if (f.stream->read(skipped.get(), want) == 0) return 0;
            progress(f.stream->position());
        }
        return f.stream->read(into, n);
    }

    int socket_;
    const std::function<bool()>* whileFull_;
    std::map<std::uint32_t, OpenCdFile> files_;
    std::unique_ptr<char[]> readBuffer_;
    std::size_t readRoom_ = 0;
    [[maybe_unused]] Kind misbehave_ = Kind::index;
};

}  // namespace

void serveCdReader(int socket) {
    Server server(socket, nullptr);
    while (server.serveOne()) {
    }
}

struct CdReaderServer::Serving {
    Server server;
};

CdReaderServer::CdReaderServer(int socket, std::string refusal, std::function<bool()> whileFull)
    : socket_(socket), refusal_(std::move(refusal)), whileFull_(std::move(whileFull)) {
    if (refusal_.empty()) serving_ = std::make_unique<Serving>(Serving{Server(socket_, &whileFull_)});
}

CdReaderServer::~CdReaderServer() {
    serving_.reset();
    ::close(socket_);
}

bool CdReaderServer::serveOne() {
    if (serving_) return serving_->server.serveOne();
    refuseCdReading(socket_, refusal_);
    return false;
}

void refuseCdReading(int socket, std::string_view problem) {
    cdreader::Header header{};
    int fd = -1;
    if (cdreader::receiveBytes(socket, &header, sizeof header, &fd)) cdreader::sendMessage(socket, Kind::failed, problem);
    if (fd >= 0) ::close(fd);
}

void runCdReader(int socket, int parent) {
    // Ended with the program however it ends, even by SIGKILL.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    leaveTheProgram(socket);
    std::string problem;
    if (!prepareCdReading(problem) || !loadFilterLibrary(problem)) {
        refuseCdReading(0, problem);
        ::_exit(1);
    }
    if (!confine()) ::_exit(1);
    serveCdReader(0);
    ::_exit(0);
}

}  // namespace platform
