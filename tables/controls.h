#pragma once
// Rows that many dialog tables share.
#include "kit/kit.h"
#include "tables/commands.h"

namespace tables {

// A fixed text line: one row high, as wide as given.
constexpr ControlDef line(int x, int y, int w, const char* text) {
    return {TEXT, x, y, 1, w, text, ID_TEXT, "ID_TEXT"};
}

constexpr ControlDef okButton(int x, int y) { return {BUTTON, x, y, 1, 8, "   ~OK   ", ID_OK, "ID_OK", 1}; }

constexpr ControlDef cancelButton(int x, int y) {
    return {BUTTON, x, y, 1, 8, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1};
}

}  // namespace tables
