/*
 * Starts a program with posix_spawn, collects its two output streams through pipes and turns its
 * end into a ChildResult. runChild prepares pipes, file actions, arguments and environment,
 * spawns, closes its own copies of the child's pipe ends, then hands the read ends to collect.
 * That loop waits for both streams to end and for the process to exit; if it gives up, runChild
 * kills the child. The child is reaped last, once its output has been drained, and a run that
 * never got as far as a child comes back with started false.
 */
#include "child_run.h"

#include "fixture/as_nobody.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <cerrno>
#include <string_view>

extern char** environ;

namespace rawrite_test {
namespace {

// Owns one descriptor, with -1 for none. It can be moved into a new object but not assigned, so a
// descriptor has one owner at a time.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // The source gives up its number; otherwise both destructors would close it, the second
    // perhaps hitting a descriptor opened since.
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

// On failure both ends are -1, which callers check through get(). O_CLOEXEC keeps these ends out
// of the child, where a stray write end would hold back end of file; the copies made by dup2 do
// not carry the flag.
Pipe makePipe() {
    std::array<int, 2> fds{-1, -1};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) return {};
    return {Fd{fds[0]}, Fd{fds[1]}};
}

// CI may start us without a standard input; a pipe must never land on 0-2.
void ensureStandardDescriptors() {
    // open returns the lowest free number, so going upwards fills each gap with exactly the
    // missing descriptor.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);
    }
}

// Filters the inherited entries first and appends extra afterwards, so a DOS_DRIVE_ variable given
// in extra still gets through. An inherited PATH=/bin with PATH set to /x in extra leaves the
// single entry PATH=/x.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& extra) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text{*entry};
        if (text.starts_with("DOS_DRIVE_") || text.starts_with("RAWRITE_TEST_")) continue;
        const auto name = text.substr(0, text.find('='));
        if (extra.contains(std::string{name})) continue;
        env.emplace_back(text);
    }
    for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
    return env;
}

// The result points into the strings of texts, so that vector must stay alive and unchanged until
// the spawn. The closing nullptr is the end mark that argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Reads what the child writes until both pipes close or the deadline passes.
bool collect(int outFd, int errFd, int pidFd, ChildResult& result, std::chrono::steady_clock::time_point until) {
    std::array<pollfd, 3> polls{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}, pollfd{pidFd, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    // The pidfd turns readable when the child ends. Waiting for it as well keeps the deadline in
    // force for a child that closes both outputs and runs on.
    bool exited = pidFd < 0;  // without a pidfd, waitpid alone waits
    while (polls[0].fd >= 0 || polls[1].fd >= 0 || !exited) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Less than a millisecond left is cut to 0 and counts as expired.
        if (left.count() <= 0) return false;
        const int ready = ::poll(polls.data(), polls.size(), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return false;
        for (std::size_t i = 0; i < 2; ++i) {
            if (polls[i].fd < 0 || polls[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(polls[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips negative descriptors, so -1 retires a stream at its end or on a read
                // error, and also serves as the loop's mark for a finished stream.
                polls[i].fd = -1;
            }
        }
        if (polls[2].fd >= 0 && polls[2].revents != 0) {
            // Exit alone does not end the loop: the pipes may still hold unread output, and a
            // process that inherited them can keep them open until the deadline.
            exited = true;
            polls[2].fd = -1;
        }
    }
    return true;
}

}  // namespace

ChildResult runChild(const ChildRun& run) {
    ensureStandardDescriptors();
    ChildResult result;
    Pipe out = makePipe();
    Pipe err = makePipe();
    Pipe in = run.input == Input::text ? makePipe() : Pipe{};
    if (out.read.get() < 0 || err.read.get() < 0) return result;
    if (run.input == Input::text) {
        // Small texts fit the pipe's buffer, so the write cannot block.
        if (::write(in.write.get(), run.inputText.data(), run.inputText.size()) < 0) return result;
        // The child sees the end of its input only once this write end is closed.
        in.write.reset();
    }

    FileActions actions;
    posix_spawn_file_actions_adddup2(actions.get(), out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err.write.get(), STDERR_FILENO);
    switch (run.input) {
    case Input::devNull:
        posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        break;
    case Input::closed:
        posix_spawn_file_actions_addclose(actions.get(), STDIN_FILENO);
        break;
    case Input::text:
        posix_spawn_file_actions_adddup2(actions.get(), in.read.get(), STDIN_FILENO);
        break;
    }

    std::vector<std::string> args = run.args;
    // Without root the user cannot be changed, so the program then runs as the current user. With
    // root, setpriv becomes argv[0] and the program's own arguments follow the "--".
    if (run.asNobody && ::geteuid() == 0) {
        const auto [uid, gid] = testfixture::nobodyIds();
        args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                                   "--regid=" + std::to_string(gid), "--clear-groups", "--"});
    }
    std::vector<std::string> env = childEnvironment(run.env);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] has to be a usable path.
    if (posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data()) != 0) return result;
    result.started = true;
    // While the parent holds a write end, reading that pipe never reports end of file and collect
    // would run to its deadline.
    out.write.reset();
    err.write.reset();
    in.read.reset();

    // The raw call: some C libraries declare pidfd_open without C linkage.
    Fd pidFd{static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))};
    const auto until = std::chrono::steady_clock::now() + run.deadline;
    if (!collect(out.read.get(), err.read.get(), pidFd.get(), result, until)) {
        result.timedOut = true;
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    // Also needed after the kill, to reap the child. A child that SIGKILL ended gives 128 + 9 =
    // 137.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitCode = 128 + WTERMSIG(status);
    }
    return result;
}

}  // namespace rawrite_test
