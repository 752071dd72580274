#pragma once
// How a run of the kit is wired: which terminal, which program path.
#include <string>

#include "kit/terminal/terminal.h"

namespace kit {

// The terminal for the next StartKit (not owned). Without one StartKit opens
// the tty terminal, driven through terminfo.
void useTerminal(Terminal* terminal);
Terminal* terminal();

// The path the kit treats as its own executable (configuration and help files
// are looked for beside it). In-process test runs point it at a temporary
// folder; otherwise it is the running executable's real path.
void overrideProgramPath(std::string path);
std::string programPath();

// Ends a run of the kit at once: every window goes, the terminal is given
// back, and the kit counts as not started.
void endKit();

// The screen as last composed (what the terminal was last given).
const ScreenBuffer& screen();

}  // namespace kit
