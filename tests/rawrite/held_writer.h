#pragma once
// A writer started in the background and held part way through its write
// (RAWRITE_TEST_HOLD), for tests that act on a writer while it runs: a
// second writer on its device, a kill that leaves its file behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixture/temp_dir.h"

namespace rawrite_test {

class HeldWriter {
public:
    // env: "NAME=value" entries beside the hold; its standard error goes to
    // held-err in dir.
    HeldWriter(const testfixture::TempDir& dir, std::vector<std::string> words, std::vector<std::string> env)
        : dir_(dir) {
        env.push_back("RAWRITE_TEST_HOLD=write 1 " + dir.file("never"));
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

    pid_t pid() const { return pid_; }

    // Until it says it is held, up to a deadline.
    bool held() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dir_.read("held-err").find("held at write") == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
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
    pid_t pid_ = 0;
    bool started_ = false;
    bool reaped_ = false;
};

}  // namespace rawrite_test
