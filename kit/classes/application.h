#pragma once
// The application window: title line, menu bar, desktop, status bar.
#include <string>

#include "kit/classes/class_table.h"
#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

enum class WindowState { Normal, Minimized, Maximized };

struct ApplicationRecord : RecordOfType<ApplicationRecord> {
    Window* menuBar = nullptr;
    Window* statusBar = nullptr;
    std::string statusText;
    WindowState state = WindowState::Normal;
    Rect restoreRect;  // where Restore puts it back
    void forget(const Window* gone) override {
        if (menuBar == gone) menuBar = nullptr;
        if (statusBar == gone) statusBar = nullptr;
    }
};
inline ApplicationRecord* applicationRecord(Window* wnd) { return recordOf<ApplicationRecord>(wnd); }
inline const ApplicationRecord* applicationRecord(const Window* wnd) { return recordOf<ApplicationRecord>(wnd); }
inline Window* statusBarOf(const Window* app) {
    const ApplicationRecord* r = applicationRecord(app);
    return r ? r->statusBar : nullptr;
}

int applicationProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
void paintApplication(Window* wnd, Canvas& canvas);
std::optional<CursorSpot> applicationCursor(const Window* wnd);

void layoutApplication(Window* app);
// A new size of the screen: the window fills it, or as an icon stands at its
// bottom.
void fitApplicationToScreen(Window* app, int columns, int rows);
void closeApplication(Window* app);

}  // namespace kit
