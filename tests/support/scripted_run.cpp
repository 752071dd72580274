/*
 * Runs the program in-process against a scripted terminal. Steps queued on the terminal beforehand
 * drive the run, and the helpers below only append such steps, so nothing happens until the
 * program asks for input.
 */
#include "support/scripted_run.h"

#include <gtest/gtest.h>

#include "app/main_entry.h"
#include "kit/terminal/keys.h"
#include "kit/kit.h"
#include "kit/runtime.h"

namespace testsupport {

ProgramRun::ProgramRun(int columns, int rows, platform::Adapter adapter, int videoMode, bool colour)
    : term(columns, rows, adapter, videoMode, colour) {}

ProgramRun::~ProgramRun() {
    // The destructor body runs before the members are destroyed, so the kit ends and lets go of
    // term while term still exists.
    kit::endKit();
    kit::useTerminal(nullptr);
    kit::overrideProgramPath("");
}

std::string ProgramRun::configPath() const { return programDir.file("Tolvane Disk Utility.cfg"); }

int ProgramRun::run() {
    kit::useTerminal(&term);
    kit::overrideProgramPath(programDir.file("tolvane-disk-utility"));
    std::string argv0 = programDir.file("tolvane-disk-utility");
    char* argv[] = {argv0.data(), nullptr};
    return app::tolvaneMain(1, argv);
}

void toMainScreen(kit::ScriptedTerminal& term) {
    term.key(keys::ESC);
    term.key(keys::ESC);
}

void askExit(kit::ScriptedTerminal& term) {
    term.key(keys::ALT_X);
    // Checked between the two keys, before any answer is consumed.
    term.then([&term] { EXPECT_TRUE(term.contains("Exit Tolvane Disk Utility?")) << screenDump(term); });
}

void confirmExit(kit::ScriptedTerminal& term) {
    askExit(term);
    term.key('y');
}

}  // namespace testsupport
