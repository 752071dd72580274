#pragma once
#include "kit/kit.h"

namespace tables {

// The menu bar of the application window.
extern const MenuBarDef MainMenu;

}  // namespace tables
