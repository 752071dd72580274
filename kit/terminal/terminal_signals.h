#pragma once
// The signals that concern the terminal while the kit holds it: a request to
// end (SIGTERM, SIGHUP, SIGINT) becomes a flag and a wake-up on a pipe, a
// resize (SIGWINCH) likewise, a stop (SIGTSTP) gives the terminal back
// until the continue, and every other signal that would end the
// program (a crash, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, ...) gives the
// terminal back first, then ends it by that same signal.
#include <string_view>

struct termios;

namespace kit::termsignals {

// Installs the handlers. restoreBytes is what a crash writes to the terminal
// (leave the alternate screen, cursor on, mouse off); modes are the terminal
// modes to put back. False when the wake-up pipe cannot be had. Only the
// faults' handlers go in at once; the other signals are held back until
// completeInstall, so that the first frame waits for no more than it needs.
bool install(std::string_view restoreBytes, const termios& modes);
// The remaining handlers in place, then the held signals let through (those
// that came meanwhile are handled now). Once; uninstall does it too.
void completeInstall();
// Replaces what a crash writes (once the terminal's own strings are known).
// A stop (SIGTSTP) writes it too before the program stops.
void setRestoreBytes(std::string_view restoreBytes);
// What a continue after a stop writes (our screen back) and the modes the
// program runs in; a resize is reported then, for a full repaint.
void setResume(std::string_view resumeBytes, const termios& programModes);
// Puts the previous handlers back.
void uninstall();

// Readable when a signal arrived since the last drain.
int wakeFd();
void drainWake();

bool quitRequested();
// Ctrl+C read as a key on our screen: the same request as SIGINT's.
void requestQuit();
// True once per SIGWINCH.
bool takeResize();

// While a child program has the terminal, Ctrl+C is the child's business.
void setChildRunning(bool running);
// The screen is being given back for good: a stop from now on neither
// gives it back again nor takes it again after the continue.
void setLeaving();

}  // namespace kit::termsignals
