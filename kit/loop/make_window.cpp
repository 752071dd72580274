// MakeWindow: a window the program asks for, the application window with its
// menu bar and status bar.
#include <utility>

#include "kit/classes/application.h"
#include "kit/classes/class_window.h"
#include "kit/classes/menubar.h"
#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"
#include "kit/loop/start.h"

using namespace kit;

WINDOW MakeWindow(CLASS cls, const char* title, int left, int top, int height, int width,
                  const MenuBarDef* menu, WINDOW parent, WNDPROC proc, int attrib) {
    // Null stands for no active terminal, a window or bar that could not be created, or memory
    // that ran out; in the last case outOfMemory() has already run.
    return guardMemory(WINDOW{}, [&]() -> WINDOW {
        auto& st = state();
        Terminal* term = activeTerminal();
        if (!term) return nullptr;
        if (cls == APPLICATION) prepareApplicationWindow(*term, title, menu, attrib);
        // A negative size means the whole screen in that direction: on 80 columns by 25 rows, -1
        // and -1 give 25 high and 80 wide. Zero is kept.
        if (height < 0) height = screenSize().rows;
        if (width < 0) width = screenSize().columns;
        Window* wnd = createWindow(cls, title, Rect::sized(left, top, height, width), attrib, parent, proc);
        if (!wnd) return nullptr;
        if (cls == APPLICATION) {
            st.app = wnd;
            ApplicationRecord& app = *applicationRecord(wnd);
            app.restoreRect = wnd->rect;
            if (menu) {
                // Both bars start with an empty rectangle, so layoutApplication must come after
                // the two are made.
                app.menuBar = createWindow(MENUBAR, nullptr, Rect{}, 0, wnd, nullptr);
                if (!app.menuBar) return nullptr;
                menuBarRecord(app.menuBar)->menu = menu;
            }
            if (hasAttrib(wnd, HASSTATUSBAR)) {
                app.statusBar = createWindow(STATUSBAR, nullptr, Rect{}, 0, wnd, nullptr);
                if (!app.statusBar) return nullptr;
            }
            layoutApplication(wnd);
        }
        // Sent once the bars exist and are laid out, so a handler of the application window finds
        // them in place.
        SendMsg(wnd, CREATE_WINDOW, 0, 0);
        SendMsg(wnd, SHOW_WINDOW, 0, 0);
        return wnd;
    });
}

