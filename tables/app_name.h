#pragma once

namespace tables {

// The application's name. Start-up gives it to the kit (SetAppName), which
// names the configuration and help files after it, shows its help topic and
// names it in the DOS shell's line; it lives here, below every part of the
// program, so that any of them can name the application too.
inline constexpr const char* appName = "Tolvane Disk Utility";

}  // namespace tables
