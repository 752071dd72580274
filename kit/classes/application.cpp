// The application window: title line, menu bar, desktop, status bar, the
// System Menu commands, moving and sizing, closing the run.
#include "kit/classes/application.h"

#include <algorithm>
#include <string_view>

#include "kit/classes/class_table.h"
#include "kit/classes/menubar.h"
#include "kit/classes/normal.h"
#include "kit/classes/popdown.h"
#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"
#include "kitfiles/config.h"
#include "platform/display.h"

namespace kit {
namespace {

// The window's own record: every window of the class has one.
ApplicationRecord& rec(Window* wnd) { return *applicationRecord(wnd); }

constexpr int minimumHeight = minimumWindowHeight, minimumWidth = minimumWindowWidth;

// Asked before closeApplication sets the line count back, so that only an EGA or VGA adapter is
// switched, and only to 25, 43 or 50 lines.
bool canSwitchLines(int lines) {
    const auto adapter = platform::displayFacts().adapter;
    return (adapter == platform::Adapter::EGA || adapter == platform::Adapter::VGA) &&
           (lines == 25 || lines == 43 || lines == 50);
}

// The minimised window's icon: three lines at the bottom left of the screen.
Rect iconRect(const Window* app, int rows) {
    // A 20-character title asks for 10 + 8 = 18 columns. On 25 rows the icon's top is row 22; the
    // lower bound of 0 matters only on screens of fewer than three rows.
    const int width = std::max(minimumWidth, static_cast<int>(app->title.size()) / 2 + 8);
    return Rect::sized(0, std::max(0, rows - 3), 3, width);
}

void minimize(Window* app) {
    // Saved only from the normal state. Minimizing a maximized window thus keeps the older normal
    // rectangle, and restore never brings back the full-screen or icon rectangle as if it were the
    // normal one.
    if (rec(app).state == WindowState::Normal) rec(app).restoreRect = app->rect;
    app->rect = iconRect(app, screenSize().rows);
    rec(app).state = WindowState::Minimized;
    layoutApplication(app);
}

void maximize(Window* app) {
    if (rec(app).state == WindowState::Normal) rec(app).restoreRect = app->rect;
    app->rect = Rect::sized(0, 0, screenSize().rows, screenSize().columns);
    rec(app).state = WindowState::Maximized;
    layoutApplication(app);
}

void restore(Window* app) {
    // In the normal state restoreRect may be out of date, as moving or sizing does not update it
    // here, so it must not be applied.
    if (rec(app).state == WindowState::Normal) return;
    app->rect = rec(app).restoreRect;
    rec(app).state = WindowState::Normal;
    layoutApplication(app);
}

// Move and Size from the System Menu: arrows change the window, Enter or Esc end.
bool keyboardMoveOrSize(Window* app, int key) {
    auto& st = state();
    if (st.keyMode == KeyMode::None) return false;
    int dx = 0, dy = 0;
    switch (key) {
    case keys::LEFT: dx = -1; break;
    case keys::RIGHT: dx = 1; break;
    case keys::UP: dy = -1; break;
    case keys::DOWN: dy = 1; break;
    case keys::ENTER:
    case keys::ESC: st.keyMode = KeyMode::None; return true;
    // Other keys are swallowed while the mode is on, so no menu or shortcut acts until Enter or
    // Esc ends it.
    default: return true;
    }
    if (st.keyMode == KeyMode::MoveWindow) {
        moveWindowWithin(app, dx, dy);
    } else {
        // The step goes to the lower right corner: with right at 60, the right arrow asks for 61.
        // The bars are then laid out again to follow the new edges.
        sizeWindowToCorner(app, app->rect.right + dx, app->rect.bottom + dy, minimumHeight, minimumWidth);
        layoutApplication(app);
    }
    return true;
}

// A running move or size gets the key first, then the window's own shortcuts, and what is left
// goes to the menu bar, whose answer is returned. Without a menu bar the result is 0, not handled.
int applicationKey(Window* app, int key) {
    if (keyboardMoveOrSize(app, key)) return 1;
    switch (key) {
    case keys::F1: SendMsg(app, COMMAND, ID_HELP, 0); return 1;
    case keys::ALT_MINUS: openSystemMenu(app); return 1;
    case keys::ALT_F4:
    case keys::CTRL_F4: closeApplication(app); return 1;
    case keys::ALT_F6: return 1;  // the only window there is to go to
    default: return rec(app).menuBar ? SendMsg(rec(app).menuBar, KEYBOARD, key, 0) : 0;
    }
}

// Each path returns 1, so a click that hits nothing is still used up. On the title row the control
// box and buttons are tested before dragging, or a press on them would start a move.
int applicationClick(Window* app, int x, int y) {
    auto& st = state();
    const Rect& r = app->rect;
    if (hasAttrib(app, HASTITLEBAR) && y == r.top) {
        if (hasAttrib(app, CONTROLBOX) && x == r.left + 1) {
            openSystemMenu(app);
            return 1;
        }
        // The button columns must match those paintApplication draws: with right at 79, minimize
        // is at 77 and maximize at 78.
        if (hasAttrib(app, MINMAXBOX) && x == r.right - 2) {
            if (rec(app).state == WindowState::Minimized) restore(app);
            else minimize(app);
            return 1;
        }
        if (hasAttrib(app, MINMAXBOX) && x == r.right - 1) {
            if (rec(app).state == WindowState::Normal) maximize(app);
            else restore(app);
            return 1;
        }
        if (hasAttrib(app, MOVEABLE) && rec(app).state != WindowState::Maximized) {
            // This only arms the drag: the mode, the window and the point where it was grabbed are
            // left in the shared state.
            st.mouseMode = MouseMode::MoveWindow;
            st.mouseTarget = app;
            st.mouseX = x;
            st.mouseY = y;
        }
        return 1;
    }
    // Only a normal window can be sized by its corner, since the maximized and icon rectangles are
    // worked out from the screen.
    if (x == r.right && y == r.bottom && hasAttrib(app, SIZEABLE) &&
        rec(app).state == WindowState::Normal) {
        st.mouseMode = MouseMode::SizeWindow;
        st.mouseTarget = app;
        return 1;
    }
    return 1;
}

// Returns 0 for a command it does not know, which sends applicationProc on to normalProc.
int applicationCommand(Window* app, int command) {
    auto& st = state();
    switch (command) {
    // Posted rather than done here; applicationProc closes the run when the message arrives.
    case ID_EXIT: PostMsg(app, CLOSE_WINDOW, 0, 0); return 1;
    case ID_SYSCLOSE: closeApplication(app); return 1;
    case ID_DOS: runDosShellHooked(app); return 1;
    case ID_HELP: showHelpTopicHooked(app, st.appName.c_str()); return 1;
    case ID_SYSRESTORE: restore(app); return 1;
    case ID_SYSMINIMIZE: minimize(app); return 1;
    case ID_SYSMAXIMIZE: maximize(app); return 1;
    // Move and Size only set the mode; the keys that follow do the work in keyboardMoveOrSize.
    case ID_SYSMOVE: st.keyMode = KeyMode::MoveWindow; return 1;
    case ID_SYSSIZE: st.keyMode = KeyMode::SizeWindow; return 1;
    default: return 0;
    }
}

}  // namespace

void fitApplicationToScreen(Window* app, int columns, int rows) {
    const Rect whole = Rect::sized(0, 0, rows, columns);
    // Restored, it fills the screen it is restored on.
    rec(app).restoreRect = whole;
    // The state itself is kept. An icon goes to the new bottom, top row 40 on 43 rows, while a
    // normal window takes the whole screen just as a maximized one does.
    app->rect = rec(app).state == WindowState::Minimized ? iconRect(app, rows) : whole;
    layoutApplication(app);
}

// Derives both bars from the window's rectangle and state, so it has to run after either changes.
// The menu bar takes the row above the client area and the status bar the bottom row, inside the
// side borders if there are any. Both are hidden on an icon.
void layoutApplication(Window* app) {
    const Rect& r = app->rect;
    const int inset = hasAttrib(app, HASBORDER) ? 1 : 0;
    const bool minimized = rec(app).state == WindowState::Minimized;
    if (Window* bar = rec(app).menuBar) {
        const int row = clientRect(app).top - 1;
        bar->rect = Rect{r.left + inset, row, r.right - inset, row};
        bar->hidden = minimized;
    }
    if (Window* status = rec(app).statusBar) {
        status->rect = Rect{r.left + inset, r.bottom, r.right - inset, r.bottom};
        status->hidden = minimized;
    }
}

void closeApplication(Window* app) {
    auto& st = state();
    if (st.closing) return;
    // Set before anything is torn down, so a second close request, or one raised during the steps
    // below, returns at once and destroys nothing twice.
    st.closing = true;
    st.keyMode = KeyMode::None;
    // Open menus go first, while the menu bar they belong to still exists.
    if (rec(app).menuBar) closeMenus(rec(app).menuBar);
    app->hidden = true;
    if (rec(app).menuBar) destroyWindow(rec(app).menuBar);
    if (rec(app).statusBar) destroyWindow(rec(app).statusBar);
    releaseHelpHooked();
    Terminal* term = activeTerminal();
    // A run that began with 25 lines and now measures 50 is set back to 25; an unchanged count is
    // left alone.
    if (term && term->measuredRows() != st.linesWhenMade && canSwitchLines(st.linesWhenMade))
        term->setLines(st.linesWhenMade);
    PostMsg(app, STOP, 0, 0);
}

int applicationProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD: return applicationKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON: return applicationClick(wnd, static_cast<int>(p1), static_cast<int>(p2));
    case CLOSE_WINDOW:
        // Only the main application window ends the run; another window of this class closes
        // through normalProc.
        if (wnd == state().app) {
            closeApplication(wnd);
            return 1;
        }
        return normalProc(wnd, msg, p1, p2);
    case COMMAND:
        if (applicationCommand(wnd, CommandOf(p1))) return 1;
        return normalProc(wnd, msg, p1, p2);
    case ADDSTATUS: {
        // The message parameter carries a pointer to zero-terminated text; null empties the status
        // text.
        const char* text = reinterpret_cast<const char*>(p1);
        rec(wnd).statusText = text ? text : "";
        return 1;
    }
    default: return normalProc(wnd, msg, p1, p2);
    }
}

namespace {

// The title's place: centred between the control box and the buttons, one
// blank from each, and cut where it would reach them.
struct TitlePlace {
    int x = 0;
    std::string_view shown;
};
// With both boxes, an 18-column icon at column 0 has lo 3 and hi 13, so a 20-character title is
// cut to 11 and starts at 3. On 80 columns the same title fits whole and starts at 30.
TitlePlace titlePlace(const Window* wnd) {
    const Rect& r = wnd->rect;
    const int inset = hasAttrib(wnd, HASBORDER) ? 1 : 0;
    const int lo = hasAttrib(wnd, CONTROLBOX) ? r.left + 3 : r.left + inset;
    const int hi = hasAttrib(wnd, MINMAXBOX) ? r.right - 4 : r.right - inset;
    const int room = std::max(0, hi - lo + 1);
    const std::string_view title = std::string_view(wnd->title).substr(
        0, std::min(wnd->title.size(), static_cast<std::size_t>(room)));
    const int tlen = static_cast<int>(title.size());
    const int centred = r.left + (r.width() - tlen) / 2;
    // The inner max keeps the upper bound from falling below lo in a very narrow window, where
    // std::clamp would be undefined.
    return TitlePlace{std::clamp(centred, lo, std::max(lo, hi - tlen + 1)), title};
}

}  // namespace

// With no control to stand on, the hidden cursor rests on the title, where a
// reader of the screen finds the window's name.
std::optional<CursorSpot> applicationCursor(const Window* wnd) {
    const Rect& r = wnd->rect;
    if (!hasAttrib(wnd, HASTITLEBAR)) {
        const Rect client = clientRect(wnd);
        return CursorSpot{client.left, client.top, false};
    }
    // Uses the same place as the painting, so the cursor stays on the title's first character when
    // it is shifted or cut.
    return CursorSpot{titlePlace(wnd).x, r.top, false};
}

// Later layers cover earlier ones: background, frame, title row, title, then the boxes. The frame
// is double while the window is active.
void paintApplication(Window* wnd, Canvas& canvas) {
    const Rect& r = wnd->rect;
    const bool texture = kitfiles::configRecord().texture();
    canvas.fill(r, texture ? glyph::lightShade : ' ', wnd->colors.attr(STD_COLOR));
    const bool active = isActiveWindow(wnd);
    if (hasAttrib(wnd, HASBORDER)) canvas.frame(r, active, wnd->colors.attr(FRAME_COLOR));
    if (!hasAttrib(wnd, HASTITLEBAR)) return;
    const int inset = hasAttrib(wnd, HASBORDER) ? 1 : 0;
    const auto titleAttr = wnd->colors.attr(SELECT_COLOR);
    // Covers the frame's top line but leaves its two corners.
    canvas.fill(Rect{r.left + inset, r.top, r.right - inset, r.top}, ' ', titleAttr);
    if (const TitlePlace title = titlePlace(wnd); !title.shown.empty())
        canvas.text(title.x, r.top, title.shown, titleAttr);
    if (hasAttrib(wnd, CONTROLBOX)) canvas.put(r.left + 1, r.top, glyph::controlBox, titleAttr);
    if (hasAttrib(wnd, MINMAXBOX)) {
        canvas.put(r.right - 2, r.top, glyph::downArrow, titleAttr);
        // The glyph follows what a click does in applicationClick: the up arrow maximizes a normal
        // window, the other restores.
        canvas.put(r.right - 1, r.top,
                   rec(wnd).state == WindowState::Normal ? glyph::upArrow : glyph::updown, titleAttr);
    }
}

}  // namespace kit
