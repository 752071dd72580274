#pragma once
// A program run in a pseudo-terminal whose output is read by a terminal
// emulator (libvterm), for tests of what a user would see and get back.
// Every wait has a deadline; nothing blocks for ever; the child is killed
// when the session ends.
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ptytest {

struct PtyOptions {
    std::vector<std::string> argv;   // argv[0] is the program's path
    std::vector<std::string> env;    // the child's whole environment, "NAME=value"
    std::string cwd;                 // empty: ours
    int columns = 80;   // terminal sizes: columns before rows, as terminals say them
    int rows = 25;
};

// Keys as xterm sends them.
namespace xterm {
inline constexpr std::string_view esc = "\x1b";
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view up = "\x1bOA";
inline constexpr std::string_view down = "\x1bOB";
inline constexpr std::string_view right = "\x1bOC";
inline constexpr std::string_view left = "\x1bOD";
inline constexpr std::string_view f1 = "\x1bOP";
inline constexpr std::string_view f10 = "\x1b[21~";
inline constexpr std::string_view altF4 = "\x1b[1;3S";
inline constexpr std::string_view ctrlF4 = "\x1b[1;5S";
inline std::string alt(char c) { return std::string(esc) + c; }
}  // namespace xterm

struct CellLook {
    std::string text;   // UTF-8, a blank for an empty cell
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    int fg = -1;        // palette index, -1 the default colour, -2 a direct colour
    int bg = -1;
};

// The terminal modes that matter for giving a terminal back.
bool sameModes(const termios& a, const termios& b);
std::string describeModes(const termios& t);

class PtySession {
public:
    explicit PtySession(PtyOptions options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // False when the pseudo-terminal or the child could not be made.
    bool started() const;
    pid_t pid() const;

    // ---- Output. Reads what the child wrote, waiting at most timeoutMs for
    // the first bytes; false when nothing came.
    bool pump(int timeoutMs);
    // Reads on until the condition holds or the time is up.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs);
    bool waitForText(std::string_view text, int timeoutMs);
    bool waitForNoText(std::string_view text, int timeoutMs);

    // ---- The emulated screen.
    int rows() const;
    int columns() const;
    std::string row(int y) const;                      // UTF-8, full width
    std::string screenText() const;                    // rows joined by '\n'
    bool contains(std::string_view text) const;
    std::pair<int, int> find(std::string_view text) const;   // {column, row} or {-1, -1}
    CellLook cell(int x, int y) const;
    bool altScreen() const;
    bool cursorVisible() const;
    int mouseMode() const;                             // VTERM_PROP_MOUSE_*
    std::pair<int, int> cursor() const;                // {column, row}
    const std::string& output() const;                 // every byte received
    void clearOutput();

    // ---- Input.
    void send(std::string_view bytes);
    // True once the child has read every byte sent so far (what the kernel
    // still had on its way to the terminal included); false at the timeout.
    bool waitForInputRead(int timeoutMs);
    // Mouse reports as the terminal sends them for the mode the program asked for.
    void mouseMove(int x, int y);
    void mousePress(int x, int y, int button = 1);
    void mouseRelease(int x, int y, int button = 1);
    void click(int x, int y);
    void resize(int columns, int rows);   // the kernel tells the child with SIGWINCH
    void signal(int sig);
    // The terminal goes away (its window closed): the master side is closed,
    // the child gets SIGHUP and no more output is read.
    void hangUp();

    // ---- The end.
    bool waitForExit(int timeoutMs);
    bool exited() const;
    int waitStatus() const;               // as waitpid gives it
    termios modesAtStart() const;         // the pty's modes before the child ran
    termios modesNow() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ptytest
