#pragma once
// Runs the whole program in-process on the scripted terminal: links app.
#include <string>

#include "fixture/temp_dir.h"
#include "support/kit_session.h"
#include "support/scripted_terminal.h"

namespace testsupport {

class ProgramRun {
public:
    // Terminal sizes go columns before rows, as terminals say them (80x25).
    explicit ProgramRun(int columns = 80, int rows = 25,
                        platform::Adapter adapter = platform::Adapter::VGA, int videoMode = 3,
                        bool colour = true);
    ~ProgramRun();

    kit::ScriptedTerminal term;
    // The program's own folder: the configuration file is looked for here.
    testfixture::TempDir programDir;

    // The program, from start-up to its exit status. The script must be
    // queued on term before.
    int run();
    std::string configPath() const;
};

// The program starts into Make Disks: cancelling its introduction and then
// its closing notice leaves the main screen.
void toMainScreen(kit::ScriptedTerminal& term);

// Alt+X, and the question "Exit Tolvane Disk Utility?" checked on the screen.
void askExit(kit::ScriptedTerminal& term);
// The question asked and answered 'y': the run ends there, provided the keys
// reach the application window.
void confirmExit(kit::ScriptedTerminal& term);

}  // namespace testsupport
