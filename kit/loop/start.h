#pragma once
// Start-up's part in making the application window (kit/loop/start.cpp).
#include "kit/kit.h"
#include "kit/terminal/terminal.h"

namespace kit {

// The attribute bits the application window gets from its title, its menu
// and the configuration record; the colour scheme, the screen lines and the
// display facts that follow from the record.
void prepareApplicationWindow(Terminal& term, const char* title, const MenuBarDef* menu, int& attrib);

// Who holds the terminal while a child runs: the kit once it has started.
const platform::ChildRunHost& childRunHost();

}  // namespace kit
