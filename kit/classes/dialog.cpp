// Dialog boxes: controls from the table, focus order, keys, ending.
#include "kit/classes/class_window.h"
#include "kit/classes/dialog.h"

#include <algorithm>
#include <cctype>

#include "kit/classes/button.h"
#include "kit/classes/class_table.h"
#include "kit/classes/normal.h"
#include "kit/classes/text.h"
#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"

namespace kit {
namespace {

void endDialog(Window* dlg, int command) {
    if (DialogRecord* d = dialogRecord(dlg)) {
        d->ended = true;
        d->endCommand = command;
    }
}

Window* createControl(Window* dlg, const ControlDef& def) {
    int attrib = 0;
    if (def.cls == LISTBOX) attrib |= HASBORDER;
    if (def.cls == BUTTON && state().shadows) attrib |= SHADOW;
    Window* ctl = createWindow(def.cls, nullptr,
                               Rect::sized(dlg->rect.left + def.x, dlg->rect.top + def.y, def.h, def.w),
                               attrib, dlg, nullptr);
    if (!ctl) return nullptr;
    ctl->control = &def;
    ctl->command = def.command;
    ctl->enabled = def.enabled != 0;
    if (TextRecord* text = textRecord(ctl)) text->line.showLasting(def.text);
    if (ButtonRecord* button = buttonRecord(ctl)) button->label.showLasting(def.text);
    return ctl;
}

// Alt+letter anywhere, the plain letter where it is not typed into a field.
bool hotKey(Window* dlg, int key) {
    char letter = keys::altLetter(key);
    if (!letter) {
        Window* focus = state().focus;
        if (focus && focus->cls == EDITBOX) return false;
        if (key <= ' ' || key >= 127) return false;
        letter = static_cast<char>(std::tolower(key));
    }
    for (Window* ctl : dlg->children) {
        const TextRecord* text = textRecord(ctl);
        const ButtonRecord* button = buttonRecord(ctl);
        const std::string_view label = text ? std::string_view(text->line)
                                       : button ? std::string_view(button->label)
                                                : std::string_view();
        if (label.empty() || hotKeyOf(label) != letter) continue;
        if (button) {
            if (!ctl->enabled) return true;
            setFocus(ctl);
            SendMsg(dlg, COMMAND, ctl->command, 0);
            return true;
        }
        // A text line's hot key goes to the field it names.
        for (Window* target : dlg->children)
            if (target->command == ctl->command && isFocusable(target)) {
                setFocus(target);
                return true;
            }
    }
    return false;
}

int dialogKey(Window* dlg, int key) {
    switch (key) {
    case keys::TAB:
    case keys::RIGHT:
    case keys::DOWN: moveFocusInDialog(dlg, 1); return 1;
    case keys::SHIFT_TAB:
    case keys::LEFT:
    case keys::UP: moveFocusInDialog(dlg, -1); return 1;
    case keys::ESC:
    case keys::ALT_F4: SendMsg(dlg, COMMAND, ID_CANCEL, 0); return 1;  // Alt+F4 closes the window it is pressed in
    case keys::ENTER: SendMsg(dlg, COMMAND, ID_OK, 0); return 1;
    case keys::F1: helpForControlHooked(state().focus ? state().focus : dlg); return 1;
    default: return hotKey(dlg, key) ? 1 : 0;
    }
}

int dialogClick(Window* dlg, int x, int y) {
    auto& st = state();
    // A press on the top row starts a drag by recording the window and the starting point in the
    // shared state. Every other click on the dialog's own surface is used up without effect.
    if (y == dlg->rect.top && dlg->rect.contains(x, y)) {
        st.mouseMode = MouseMode::MoveWindow;
        st.mouseTarget = dlg;
        st.mouseX = x;
        st.mouseY = y;
    }
    return 1;
}

}  // namespace

bool isFocusable(const Window* ctl) {
    return hasTrait(ctl, FOCUSABLE) && ctl->enabled && !ctl->hidden;
}

void moveFocusInDialog(Window* dlg, int direction) {
    const auto& kids = dlg->children;
    const int n = static_cast<int>(kids.size());
    if (n == 0) return;
    // Stays -1 when the focus is not on a child of this dialog, so a forward move then begins at
    // child 0.
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == state().focus) at = i;
    for (int step = 1; step <= n; ++step) {
        // The second "+ n" makes the remainder positive for backward moves. With 4 children, going
        // back from 0 gives -1 % 4 = -1, then 3; going forward from 3 gives 4 % 4 = 0. Disabled,
        // hidden and unfocusable children are stepped over, and after n steps the search gives up.
        const int i = ((at + direction * step) % n + n) % n;
        if (isFocusable(kids[i])) {
            setFocus(kids[i]);
            return;
        }
    }
}

int dialogProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case CREATE_WINDOW:
        if (const DialogRecord* d = dialogRecord(wnd); d && d->dialog) {
            // The list of controls is had at once, not grown one by one.
            wnd->children.reserve(wnd->children.size() + d->dialog->controls.size());
            for (const ControlDef& def : d->dialog->controls)
                if (!createControl(wnd, def)) return 0;
        }
        return 1;
    case INITIATE_DIALOG: return 1;
    case KEYBOARD: return dialogKey(wnd, static_cast<int>(p1));
    case LEFT_BUTTON: return dialogClick(wnd, static_cast<int>(p1), static_cast<int>(p2));
    case COMMAND: {
        const int command = CommandOf(p1);
        if (p2 != 0) return 1;  // focus notices
        if (command == ID_OK || command == ID_CANCEL) endDialog(wnd, command);
        else if (command == ID_HELP) helpForControlHooked(state().focus ? state().focus : wnd);
        return 1;
    }
    case ENDDIALOG: endDialog(wnd, static_cast<int>(p1)); return 1;
    default: return normalProc(wnd, msg, p1, p2);
    }
}

void paintDialog(Window* wnd, Canvas& canvas) {
    const Rect& r = wnd->rect;
    canvas.fill(r, ' ', wnd->colors.attr(STD_COLOR));
    canvas.frame(r, isActiveWindow(wnd) && !wnd->notice, wnd->colors.attr(FRAME_COLOR));
    if (!wnd->title.empty()) {
        const std::string title = " " + wnd->title + " ";
        const int x = r.left + std::max(1, (r.width() - static_cast<int>(title.size())) / 2);
        Canvas top = canvas.clippedTo(Rect{r.left + 1, r.top, r.right - 1, r.top});
        top.text(x, r.top, title, wnd->colors.attr(FRAME_COLOR));
    }
    Canvas inner = canvas.clippedTo(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    if (const DialogRecord* d = dialogRecord(wnd))
        for (std::size_t i = 0; i < d->lines.size(); ++i)
            inner.text(r.left + 2, r.top + d->textRow + static_cast<int>(i), d->lines[i],
                       wnd->colors.attr(STD_COLOR));
    if (hasAttrib(wnd, SHADOW)) canvas.shadow(r);
}

// A dialog that holds the focus itself (none of its controls can): on its
// first text line, else on its title.
std::optional<CursorSpot> dialogCursor(const Window* wnd) {
    const Rect& r = wnd->rect;
    if (const DialogRecord* d = dialogRecord(wnd); d && !d->lines.empty())
        return CursorSpot{r.left + 2, r.top + d->textRow};
    if (wnd->title.empty()) return CursorSpot{r.left + 1, r.top + 1};
    const int shown = static_cast<int>(wnd->title.size()) + 2;
    return CursorSpot{r.left + std::max(1, (r.width() - shown) / 2) + 1, r.top};
}

}  // namespace kit
