#pragma once
// The system's own tools for tests that need the real thing: mount,
// losetup and the like, found in the usual places and run as children.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "child_run.h"

namespace rawrite_test {

inline std::optional<std::string> tool(std::string_view name) {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string path = std::string{dir} + std::string{name};
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

inline ChildResult runTool(const std::string& path, std::vector<std::string> args) {
    ChildRun run;
    run.args = std::move(args);
    run.args.insert(run.args.begin(), path);
    return runChild(run);
}

// A file system mounted on a directory, unmounted at the end.
class Mount {
public:
    Mount(std::vector<std::string> options, const std::string& source, const std::filesystem::path& on) : on_(on) {
        const auto mount = tool("mount");
        if (!mount) return;
        options.push_back(source);
        options.push_back(on.string());
        mounted_ = runTool(*mount, options).exitCode == 0;
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    ~Mount() {
        if (const auto umount = tool("umount"); mounted_ && umount) runTool(*umount, {on_.string()});
    }
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path on_;
    bool mounted_ = false;
};

// A loop device over a file, detached again at the end. With partitions,
// the kernel reads its partition table and makes a device of each.
class LoopDevice {
public:
    explicit LoopDevice(const std::filesystem::path& backing, bool partitions = false, bool readOnly = false) {
        const auto losetup = tool("losetup");
        if (!losetup) return;
        std::vector<std::string> args{"--find", "--show"};
        if (partitions) args.emplace_back("--partscan");
        if (readOnly) args.emplace_back("--read-only");
        args.push_back(backing.string());
        const ChildResult result = runTool(*losetup, args);
        if (result.exitCode != 0) return;
        device_ = result.out.substr(0, result.out.find('\n'));
        losetup_ = *losetup;
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    ~LoopDevice() {
        if (!device_.empty()) runTool(losetup_, {"--detach", device_});
    }
    const std::string& device() const { return device_; }

private:
    std::string device_;
    std::string losetup_;
};

// Loop devices need root and the loop driver.
inline std::optional<std::string> whyNoLoopDevices() {
    if (::geteuid() != 0) return "loop devices need root";
    if (!tool("losetup")) return "no losetup";
    return std::nullopt;
}

}  // namespace rawrite_test
