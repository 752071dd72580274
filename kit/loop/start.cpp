// Starting the kit, the settings, and the application window's settings.
#include <cstdio>
#include <cstdlib>

#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"
#include "kit/core/upward_hooks.h"
#include "kit/core/window.h"
#include "kit/dialogs/oom.h"
#include "kit/draw/colors.h"
#include "kit/help/help.h"
#include "kit/help/help_state.h"
#include "kit/help/help_window.h"
#include "kit/loop/input.h"
#include "kit/loop/queue.h"
#include "kit/loop/start.h"
#include "kit/runtime.h"
#include "kit/shell/shell.h"
#include "kit/terminal/keys.h"
#include "kit/terminal/tty_terminal.h"
#include "kitfiles/config.h"
#include "platform/cd_reader.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/self_path.h"

namespace kit {
namespace {

Terminal* chosenTerminal = nullptr;
int startStatus = 0;

void handOverToChild() {
    if (Terminal* term = activeTerminal()) {
        refreshScreen();
        term->handOverToChild();
    }
}

// A closing run starts nothing more: program code that goes on after the
// out-of-memory notice must not write a floppy the user was not asked about.
bool runGoesOn() {
    const auto& st = state();
    return !st.closing && !st.stopDelivered;
}

void takeBackFromChild() {
    if (Terminal* term = activeTerminal()) {
        term->takeBackFromChild();
        term->invalidate();
    }
}

// What came meanwhile: a resize followed and painted, a request to end
// delivered (and, where altF4Ends, Alt+F4 taken for one); keys answer
// nothing. False when the run is to end.
bool answerWhileWaiting(Terminal& term, bool altF4Ends) {
    // Bounded: a terminal that keeps sending cannot hold us here.
    for (int i = 0; i < 256; ++i) {
        Event e = term.nextEvent(0);
        if (e.kind == Event::Kind::None) break;
        if (e.kind == Event::Kind::Resize) followTerminalSize();
        if (altF4Ends && e.kind == Event::Kind::Key && e.key == keys::ALT_F4) e.kind = Event::Kind::Quit;
        if (e.kind == Event::Kind::Quit) {
            deliverEvent(e);
            return false;
        }
    }
    clockTick();
    refreshScreen();
    return runGoesOn();
}

// While a child runs that leaves us the screen: a resize is followed and
// painted, a request to end closes the application window; keys typed
// meanwhile answer nothing. False when the run is to end.
bool answerWhileChildRuns() {
    Terminal* term = activeTerminal();
    return term && answerWhileWaiting(*term, false);
}

// While the CD image reader works: as while a child runs, and Alt+F4, the
// way out a user presses during a wait, ends the run as a signal does.
bool answerWhileReading() {
    Terminal* term = activeTerminal();
    return term ? answerWhileWaiting(*term, true) : runGoesOn();
}

int childSignalFd() {
    Terminal* term = activeTerminal();
    return term ? term->signalFd() : -1;
}

bool childRunEndRequested() {
    Terminal* term = activeTerminal();
    return term && term->endRequested();
}

void dropTypedAhead() {
    if (Terminal* term = activeTerminal()) term->dropTypedAhead();
}

bool canSwitchLines(int lines) {
    const auto adapter = platform::displayFacts().adapter;
    return (adapter == platform::Adapter::EGA || adapter == platform::Adapter::VGA) &&
           (lines == 25 || lines == 43 || lines == 50);
}

// The record's screen settings on the application window.
void applyConfig(int& attrib) {
    auto& cfg = kitfiles::configRecord();
    int scheme = cfg.colorScheme();
    if (scheme != MONO_SCHEME && scheme != REVERSE_SCHEME) scheme = COLOR_SCHEME;
    const int mode = platform::displayFacts().videoMode;
    if ((mode == 2 || mode == 7) && scheme == COLOR_SCHEME) scheme = MONO_SCHEME;
    loadBuiltInColors(scheme);
    state().shadows = scheme == COLOR_SCHEME;
    state().twoTones = scheme != COLOR_SCHEME;
    auto setBit = [&attrib](int bit, bool on) { attrib = on ? (attrib | bit) : (attrib & ~bit); };
    setBit(HASBORDER, cfg.border());
    setBit(HASTITLEBAR, cfg.titleBar());
    setBit(HASSTATUSBAR, cfg.statusBar());
}

}  // namespace

void prepareApplicationWindow(Terminal& term, const char* title, const MenuBarDef* menu, int& attrib) {
    if (title) attrib |= HASTITLEBAR;
    attrib |= CONTROLBOX | SAVESELF;
    if (menu) attrib |= HASMENUBAR;
    applyConfig(attrib);
    state().linesWhenMade = term.rows();
    const int lines = kitfiles::configRecord().screenLines();
    if (term.rows() != lines && canSwitchLines(lines)) term.setLines(lines);
    learnScreenSize(term);
}

namespace {

class KitChildRunHost final : public platform::ChildRunHost {
public:
    void handOver() const override { handOverToChild(); }
    void takeBack() const override { takeBackFromChild(); }
    bool mayStart() const override { return runGoesOn(); }
    int signalFd() const override { return childSignalFd(); }
    bool answerWhileRunning() const override { return answerWhileChildRuns(); }
    bool endRequested() const override { return childRunEndRequested(); }
    void dropTypedAhead() const override { kit::dropTypedAhead(); }
};

// A kit started again keeps the screen's cells, which its first frame
// paints over: a new run need not make them again. The new state is made
// before the old one is touched, so a state that cannot be had leaves the
// cells where they were.
void clearStateKeepingCells(KitState& st) {
    KitState fresh;
    fresh.screen = std::move(st.screen);
    st = std::move(fresh);
}

}  // namespace

const platform::ChildRunHost& childRunHost() {
    static const KitChildRunHost host;
    // Before the kit starts and after it ends nobody holds the terminal.
    return state().started ? host : platform::noChildRunHost();
}

void installChildHooks() { platform::setCdReaderHooks({childSignalFd, answerWhileReading}); }

void useTerminal(Terminal* t) { chosenTerminal = t; }
Terminal* terminal() { return state().terminal; }
const ScreenBuffer& screen() { return state().screen; }

void endKit() {
    auto& st = state();
    destroyAllWindows();
    if (st.started && st.terminal && !st.stopDelivered) st.terminal->stop();
    platform::setCdReaderHooks({childSignalFd, answerWhileReading});
    clearStateKeepingCells(st);
    resetHelp();
}

// The floors below reach the dialogs, help, the shell and the loop through
// these, so that none of them names a header above its own.
void installUpwardHooks() {
    auto& hooks = upwardHooks();
    hooks.outOfMemory = showOutOfMemory;
    hooks.showHelpTopic = showHelpTopic;
    hooks.helpForControl = helpForControl;
    hooks.releaseHelp = releaseHelp;
    hooks.runDosShell = runDosShell;
    hooks.runModal = runModal;
    hooks.refreshScreen = refreshScreen;
    hooks.followTerminalSize = followTerminalSize;
}

// Everything StartKit does; it may throw std::bad_alloc.
bool startKit() {
    installUpwardHooks();
    auto& st = state();
    destroyAllWindows();
    std::unique_ptr<Terminal> previous = std::move(st.ownedTerminal);
    clearStateKeepingCells(st);
    previous.reset();
    kitfiles::resetConfig();
    resetHelp();
    Terminal* term = chosenTerminal;
    if (!term) {
        st.ownedTerminal = makeTtyTerminal();
        term = st.ownedTerminal.get();
    }
    startStatus = 0;
    if (!term || !term->start()) {
        if (term) {
            if (const std::string why = term->startFailure(); !why.empty()) {
                std::fprintf(stderr, "%s\n", why.c_str());
                startStatus = cannotDriveTerminal;
            }
        }
        st.ownedTerminal.reset();
        return false;
    }
    st.terminal = term;
    st.started = true;
    platform::setDisplayFacts(platform::DisplayFacts{.columns = term->columns(), .rows = term->rows(),
                                                     .adapter = term->adapter(), .videoMode = term->videoMode()});
    learnScreenSize(*term);
    installChildHooks();
    st.nextTickMs = term->monotonicMs() + 1000;
    return true;
}

}  // namespace kit

using namespace kit;

bool StartKit() {
    try {
        return startKit();
    } catch (const std::bad_alloc&) {
        // Too early for the notice: the terminal goes back as it was, and the
        // program ends as when the kit cannot start.
        auto& st = state();
        if (st.started && st.terminal) st.terminal->stop();
        st.started = false;
        return false;
    }
}

void SetArguments(int argc, char** argv) {
    guardMemory([&] {
        auto& args = state().arguments;
        args.clear();
        for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    });
}

void SetAppName(const char* name) {
    guardMemory([&] { state().appName = name ? name : ""; });
}

int LoadSettings() {
    return guardMemory(0, [] {
        return kitfiles::loadSettingsFrom(kitfiles::configFileName(kit::programPath(), state().appName));
    });
}

int StartKitStatus() { return startStatus; }
