// The DOS shell command: the user's own screen, the command processor named by
// COMSPEC (platform/command_processor.h), and everything back afterwards.
#include "kit/shell/shell.h"

#include <optional>
#include <string>

#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"
#include "kitfiles/config.h"
#include "platform/command_processor.h"
#include "platform/display.h"
#include "platform/process.h"

namespace kit {

namespace {

// Compares with the lines the terminal has now: the screen's own row count
// lags behind a switch until its Resize event is taken, and no events are
// taken while the shell runs.
void switchLinesTo(Terminal* term, int lines) {
    const auto adapter = platform::displayFacts().adapter;
    const bool egaOrVga = adapter == platform::Adapter::EGA || adapter == platform::Adapter::VGA;
    if (term->measuredRows() != lines && egaOrVga && (lines == 25 || lines == 43 || lines == 50))
        term->setLines(lines);
}

}  // namespace

void runDosShell(Window* app) {
    auto& st = state();
    Terminal* term = activeTerminal();
    if (!term) return;
    Window* noted = st.focus;
    app->hidden = true;
    term->leaveForShell();
    switchLinesTo(term, st.linesWhenMade);
    // On a line of its own: the command processor's prompt starts below it.
    term->writeRaw("To return to " + st.appName + ", execute the DOS exit command.\r\n");
    if (const std::optional<std::string> comspec = platform::commandProcessor()) {
        // The shell has the user's screen already: no hand-over around it.
        const std::string& path = *comspec;
        const std::string_view args[] = {path};
        platform::runProgram(path, args, platform::noChildRunHost());
    }
    switchLinesTo(term, kitfiles::configRecord().screenLines());
    term->returnFromShell();
    app->hidden = false;
    followTerminalSizeHooked();
    if (isWindow(noted)) setFocus(noted);
    else setFocus(app);
}

}  // namespace kit
