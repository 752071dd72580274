// The status bar: "F1=Help", the status text, the clock with its blinking colon.
#include "kit/classes/statusbar.h"

#include <cstdio>

#include "kit/classes/application.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"

namespace kit {

// Formats the time and paints the bar: the hint at the left, the clock flush right, the status
// text centred between them. A clock tick stores nothing, because painting asks the terminal for
// the time and takes the blink from the shared colonShown flag.
std::string clockText(const TimeOfDay& t, bool colon) {
    const int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d%c%02d%s", hour, colon ? ':' : ' ', t.minute % 60,
                  t.hour < 12 ? "am " : "pm ");
    return buf;
}

int statusBarProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == CLOCKTICK) return 1;  // painting reads the time
    return normalProc(wnd, msg, p1, p2);
}

void paintStatusBar(Window* wnd, Canvas& canvas) {
    auto& st = state();
    const Rect& r = wnd->rect;
    const auto attr = wnd->colors.attr(STD_COLOR);
    canvas.fill(r, ' ', attr);
    canvas.text(r.left, r.top, "F1=Help", attr);
    const std::string clock =
        st.terminal ? clockText(st.terminal->timeOfDay(), st.colonShown) : std::string();
    const int clockX = r.right + 1 - static_cast<int>(clock.size());
    const ApplicationRecord* app = applicationRecord(st.app);
    if (app && !app->statusText.empty()) {
        const int room = clockX - (r.left + 8);
        const int len = static_cast<int>(app->statusText.size());
        // With 60 columns of room a text of 20 starts 20 columns into the gap. A text longer than
        // the room starts at the gap's left and is cut by the clip, which leaves one blank column
        // before the clock.
        const int x = r.left + 8 + (room > len ? (room - len) / 2 : 0);
        Canvas inner = canvas.clippedTo(Rect{r.left + 8, r.top, clockX - 2, r.top});
        inner.text(x, r.top, app->statusText, attr);
    }
    canvas.text(clockX, r.top, clock, attr);
}

}  // namespace kit
