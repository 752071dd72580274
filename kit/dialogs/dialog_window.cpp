// A dialog or box window: made from its table or by a box, placed, run
// modally and put away.
#include "kit/dialogs/dialog_window.h"

#include <algorithm>

#include "kit/classes/class_window.h"
#include "kit/classes/dialog.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"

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

}  // namespace

// On a screen of 80 by 25, a box 7 high and 24 wide gets left 28 and top 9. One larger than the
// screen starts at 0, so its top left corner stays in view.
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
    runModalHooked(dlg);
    // The window may have been destroyed while it ran, so its record is read only after isWindow.
    // A dialog that is gone or was not marked as ended counts as not confirmed.
    const DialogRecord* ended = isWindow(dlg) ? dialogRecord(dlg) : nullptr;
    const bool ok = ended && ended->ended && ended->endCommand == ID_OK;
    // The focus leaves the dialog before the dialog is destroyed, or it would point to a window
    // that no longer exists. If the earlier window is gone or the kit is closing, it is cleared
    // instead.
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

bool showDialogAs(CLASS cls, Window* parent, const DialogDef& dialog, WNDPROC proc) {
    if (!canShow()) return false;
    Rect r = centredOnScreen(dialog.h, dialog.w);
    // A negative coordinate means centred, separately for each axis: x = 5 with y = -1 puts the
    // dialog at column 5 and centres it between top and bottom.
    if (dialog.x >= 0) r = Rect::sized(dialog.x, r.top, dialog.h, dialog.w);
    if (dialog.y >= 0) r = Rect::sized(r.left, dialog.y, dialog.h, dialog.w);
    Window* dlg = makeDialogWindow(cls, dialog.title, r, parent, proc);
    if (!dlg) return false;
    if (DialogRecord* record = dialogRecord(dlg)) record->dialog = &dialog;
    // Handling this message can refuse the dialog by a zero result, destroy it or start closing
    // the kit, so all three are checked before the window is used again.
    if (!SendMsg(dlg, CREATE_WINDOW, 0, 0) || !isWindow(dlg) || state().closing) {
        destroyWindow(dlg);
        return false;
    }
    SendMsg(dlg, INITIATE_DIALOG, 0, 0);
    SendMsg(dlg, SHOW_WINDOW, 0, 0);
    return runDialogWindow(dlg);
}

}  // namespace kit
