#pragma once
// Dialog boxes: controls from the table, focus order, keys, ending.
#include <string>
#include <vector>

#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

// Dialogs, message boxes and help windows.
struct DialogRecord : RecordOfType<DialogRecord> {
    const DialogDef* dialog = nullptr;  // its table, for a dialog made from one
    bool ended = false;
    int endCommand = 0;
    std::vector<std::string> lines;     // text lines of a box that has no controls for them
    int textRow = 1;                    // the line of the first text line
};
inline DialogRecord* dialogRecord(Window* wnd) { return recordOf<DialogRecord>(wnd); }
inline const DialogRecord* dialogRecord(const Window* wnd) { return recordOf<DialogRecord>(wnd); }
// A window run modally has ended (only a dialog-like one can).
inline bool dialogEnded(const Window* wnd) {
    const DialogRecord* d = dialogRecord(wnd);
    return d && d->ended;
}

int dialogProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintDialog(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> dialogCursor(const Window* wnd);

bool isFocusable(const Window* control);
void moveFocusInDialog(Window* dialog, int direction);

}  // namespace kit
