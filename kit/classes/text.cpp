// Fixed text lines of dialogs.
#include "kit/classes/text.h"

#include "kit/classes/normal.h"

namespace kit {

int textProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) { return normalProc(wnd, msg, p1, p2); }

void paintText(Window* wnd, Canvas& canvas) {
    const TextRecord* text = textRecord(wnd);
    if (!text) return;
    // Only the characters of the text are drawn, so a line of blanks laid over
    // another text line does not wipe it out.
    std::string_view line = text->line;
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    Canvas inner = canvas.clippedTo(wnd->rect);
    inner.hotText(wnd->rect.left, wnd->rect.top, line, wnd->colors.attr(STD_COLOR),
                  wnd->colors.attr(HILITE_COLOR));
}

}  // namespace kit
