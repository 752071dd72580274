#pragma once
// A signal that would end us part way (HUP, INT, QUIT, TERM, PIPE, ALRM,
// USR1, XCPU, a fault, ...) first removes the file this run made, as a
// failed write does, says so, and then ends us by that same signal. A signal
// we were started with ignored stays ignored.
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace rawrite::endsignals {

// name: the command as called, for the line on standard error.
void install(std::string_view name);

// The file the handler removes: made by this run at path, (device, inode).
// Only that very file goes; whatever took its place stays.
void removeOnSignal(const std::string& path, dev_t device, ino_t inode);
void forget();

// The ending signals are held back while it lives: opening the target and
// noting the file it made are one step to a signal.
class Held {
public:
    Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held();

private:
    sigset_t old_{};
};

}  // namespace rawrite::endsignals
