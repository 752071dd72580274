#pragma once
// Runs a real program as a child: argument vector, chosen environment and
// standard input, output captured, and a deadline after which it is killed.
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace rawrite_test {

enum class Input { devNull, closed, text };

struct ChildRun {
    std::vector<std::string> args;  // args[0] is the program's path
    // Added to the environment; DOS_DRIVE_* and RAWRITE_TEST_* from the
    // test's own environment are never passed on.
    std::map<std::string, std::string> env;
    Input input = Input::devNull;
    std::string inputText;  // for Input::text
    std::chrono::seconds deadline{60};
    // Run as root, the child first drops to the user nobody (setpriv sets
    // its groups, group and user before it starts the program).
    bool asNobody = false;
};

struct ChildResult {
    int exitCode = -1;  // 128 + signal when killed
    bool timedOut = false;
    bool started = false;
    std::string out;
    std::string err;
};

ChildResult runChild(const ChildRun& run);

}  // namespace rawrite_test
