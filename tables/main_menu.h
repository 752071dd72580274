#pragma once
#include "kit/kit.h"

// The menu bar of the application window.
extern const MenuBarDef MainMenu;
