// ShowDialog and the look-up and text of dialog controls.
#include <algorithm>
#include <cstring>

#include "kit/classes/classes.h"
#include "kit/core/kit_state.h"
#include "kit/dialogs/oom.h"
#include "kit/loop/queue.h"

namespace kit {
namespace {

bool canShow() {
    auto& st = state();
    return st.started && !st.closing && !st.stopDelivered && st.terminal;
}

Window* firstFocusable(Window* dlg) {
    for (Window* ctl : dlg->children)
        if (isFocusable(ctl)) return ctl;
    return nullptr;
}

void copyText(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

Rect centredOnScreen(int height, int width) {
    const auto [cols, rows] = screenSize();
    return Rect::sized(std::max(0, (cols - width) / 2), std::max(0, (rows - height) / 2), height, width);
}

// Runs a dialog or box window modally and puts it away; true when it ended
// with ID_OK.
bool runDialogWindow(Window* dlg) {
    auto& st = state();
    Window* before = st.focus;
    if (Window* first = firstFocusable(dlg)) setFocus(first);
    runModal(dlg);
    const bool ok = isWindow(dlg) && dlg->ended && dlg->endCommand == ID_OK;
    if (isWindow(before) && !st.closing) setFocus(before);
    else if (st.focus && dialogOf(st.focus) == dlg) st.focus = nullptr;
    destroyWindow(dlg);
    return ok;
}

Window* makeDialogWindow(CLASS cls, const char* title, Rect rect, Window* parent, WNDPROC proc) {
    auto& st = state();
    Window* dlg = createWindow(cls, title, rect,
                               HASBORDER | HASTITLEBAR | MOVEABLE | (st.shadows ? SHADOW : 0),
                               parent ? parent : st.app, proc);
    if (!dlg) return nullptr;
    dlg->overlay = true;
    st.overlays.push_back(dlg);
    return dlg;
}

}  // namespace kit

using namespace kit;

bool ShowDialog(WINDOW parent, const DialogDef& dialog, int /*modal: every dialog is*/, WNDPROC proc) {
    return guardMemory(false, [&] { return showDialogAs(DIALOG, parent, dialog, proc); });
}

bool ShowDialog(WINDOW parent, const DialogUnit& dialog) {
    return ShowDialog(parent, dialog.table, 1, dialog.proc);
}

bool kit::showDialogAs(CLASS cls, Window* parent, const DialogDef& dialog, WNDPROC proc) {
    if (!canShow()) return false;
    Rect r = centredOnScreen(dialog.h, dialog.w);
    if (dialog.x >= 0) r = Rect::sized(dialog.x, r.top, dialog.h, dialog.w);
    if (dialog.y >= 0) r = Rect::sized(r.left, dialog.y, dialog.h, dialog.w);
    Window* dlg = makeDialogWindow(cls, dialog.title, r, parent, proc);
    if (!dlg) return false;
    dlg->dialog = &dialog;
    if (!SendMsg(dlg, CREATE_WINDOW, 0, 0) || !isWindow(dlg) || state().closing) {
        destroyWindow(dlg);
        return false;
    }
    SendMsg(dlg, INITIATE_DIALOG, 0, 0);
    SendMsg(dlg, SHOW_WINDOW, 0, 0);
    return runDialogWindow(dlg);
}

WINDOW ControlWindow(WINDOW dialog, int command) {
    if (!isWindow(dialog)) return nullptr;
    // A text line shares its command with the field it labels; the field wins.
    Window* text = nullptr;
    for (Window* ctl : dialog->children) {
        if (ctl->command != command) continue;
        if (hasTrait(ctl, FOCUSABLE)) return ctl;
        if (!text) text = ctl;
    }
    return text;
}

void GetControlText(WINDOW dialog, int command, char* buffer, int size) {
    guardMemory([&] {
        Window* ctl = ControlWindow(dialog, command);
        if (!ctl) {
            copyText("", buffer, size);
            return;
        }
        if (ctl->cls == TEXT) copyText(ctl->lines.empty() ? "" : ctl->lines[0], buffer, size);
        else copyText(ctl->text, buffer, size);
    });
}

void SetEditLimit(WINDOW dialog, int command, int characters) {
    Window* ctl = ControlWindow(dialog, command);
    if (ctl && ctl->cls == EDITBOX) ctl->editLimit = static_cast<std::size_t>(std::max(0, characters));
}

void SetControlText(WINDOW dialog, int command, const char* text) {
    guardMemory([&] {
        Window* ctl = ControlWindow(dialog, command);
        if (!ctl) return;
        const std::string_view t = text ? text : "";
        if (ctl->cls == EDITBOX) setEditText(ctl, t);
        else if (ctl->cls == TEXT) ctl->lines = {std::string(t)};
        else ctl->text.assign(t);
    });
}

void GetListText(WINDOW dialog, char* buffer, int size, int command) {
    guardMemory([&] {
        Window* box = ControlWindow(dialog, command);
        if (!box || box->selection < 0 || box->selection >= static_cast<int>(box->items.size())) return;
        copyText(box->items[static_cast<std::size_t>(box->selection)], buffer, size);
    });
}
