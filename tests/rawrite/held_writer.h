#pragma once
// A writer started in the background and held part way through a phase
// (RAWRITE_TEST_HOLD), for tests that act on a writer while it runs: a
// second writer on its device, a kill that leaves its file behind, a target
// cut short before the read-back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixture/temp_dir.h"

namespace rawrite_test {

class HeldWriter {
public:
    // env: "NAME=value" entries beside the hold; its standard error goes to
    // held-err in dir. Held once the phase has reached the percentage, until
    // release().
    HeldWriter(const testfixture::TempDir& dir, std::vector<std::string> words, std::vector<std::string> env,
               std::string phase = "write", int percent = 1)
        : dir_(dir), phase_(std::move(phase)) {
        env.push_back("RAWRITE_TEST_HOLD=" + phase_ + " " + std::to_string(percent) + " " + dir.file("release"));
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, dir.file("held-err").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        started_ = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;
    ~HeldWriter() { kill(); }

    bool started() const { return started_; }
    pid_t pid() const { return pid_; }

    // Until it says it is held, up to a deadline.
    bool held() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dir_.read("held-err").find("held at " + phase_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Lets it go on; its exit code (128 + the signal that ended it), or -1
    // when it has not ended by the deadline (it is killed then).
    int release() {
        dir_.write("release", "");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Ends it with SIGKILL, which no handler sees, and reaps it.
    void kill() {
        if (!started_ || reaped_) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

private:
    const testfixture::TempDir& dir_;
    std::string phase_;
    pid_t pid_ = 0;
    bool started_ = false;
    bool reaped_ = false;
};

}  // namespace rawrite_test
