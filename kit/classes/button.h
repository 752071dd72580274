#pragma once
// Push buttons.
#include "kit/classes/class_table.h"
#include "kit/classes/control_text.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

struct ButtonRecord : RecordOfType<ButtonRecord> {
    ControlText label;  // with its hot key's tilde
};
inline ButtonRecord* buttonRecord(Window* wnd) { return recordOf<ButtonRecord>(wnd); }
inline const ButtonRecord* buttonRecord(const Window* wnd) { return recordOf<ButtonRecord>(wnd); }

int buttonProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintButton(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> buttonCursor(const Window* wnd);

}  // namespace kit
