#pragma once
// Fixed text lines of dialogs.
#include "kit/classes/control_text.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

struct TextRecord : RecordOfType<TextRecord> {
    ControlText line;  // with its hot key's tilde
};
inline TextRecord* textRecord(Window* wnd) { return recordOf<TextRecord>(wnd); }
inline const TextRecord* textRecord(const Window* wnd) { return recordOf<TextRecord>(wnd); }

int textProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintText(Window* wnd, Canvas& canvas);

}  // namespace kit
