// ShowDialog and the look-up and text of dialog controls.
#include <algorithm>
#include <cstring>

#include "kit/classes/button.h"
#include "kit/classes/class_table.h"
#include "kit/classes/dialog.h"
#include "kit/classes/editbox.h"
#include "kit/classes/listbox.h"
#include "kit/classes/normal.h"
#include "kit/classes/text.h"
#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"
#include "kit/dialogs/dialog_window.h"

namespace kit {
namespace {

// Cuts the text to fit and ends it with a terminator: "Cancel" into 5 bytes gives "Canc". A null
// buffer or a size of zero or less is left alone.
void copyText(std::string_view text, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

}  // namespace kit

using namespace kit;

// The table is kept by address while the dialog runs, so it must stay in place until this returns.
bool ShowDialog(WINDOW parent, const DialogDef& dialog, int /*modal: every dialog is*/, WNDPROC proc) {
    return guardMemory(false, [&] { return showDialogAs(DIALOG, parent, dialog, proc); });
}

bool ShowDialog(WINDOW parent, const DialogUnit& dialog) {
    return ShowDialog(parent, dialog.table, 1, dialog.proc);
}

WINDOW ControlWindow(WINDOW dialog, int command) {
    if (!isWindow(dialog)) return nullptr;
    // A text line shares its command with the field it labels; the field wins.
    Window* text = nullptr;
    // The first focusable match ends the search at once; the first match of another kind is only
    // remembered. A label and an edit box that share a command thus give the edit box, in
    // whichever order they stand.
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
            // An unknown command gives an empty text, so the caller does not read what the buffer
            // held before.
            copyText("", buffer, size);
            return;
        }
        // Only a text line, an edit box and a button hold a text.
        if (const TextRecord* line = textRecord(ctl)) copyText(line->line, buffer, size);
        else if (const EditBoxRecord* edit = editBoxRecord(ctl)) copyText(edit->text, buffer, size);
        else if (const ButtonRecord* button = buttonRecord(ctl)) copyText(button->label, buffer, size);
        else copyText("", buffer, size);
    });
}

void SetEditLimit(WINDOW dialog, int command, int characters) {
    Window* ctl = ControlWindow(dialog, command);
    // A negative limit becomes 0 before the cast; as an unsigned number, -1 would turn into the
    // largest limit there is.
    if (EditBoxRecord* edit = editBoxRecord(ctl)) edit->editLimit = static_cast<std::size_t>(std::max(0, characters));
}

void SetControlText(WINDOW dialog, int command, const char* text) {
    guardMemory([&] {
        Window* ctl = ControlWindow(dialog, command);
        if (!ctl) return;
        const std::string_view t = text ? text : "";
        // An edit box takes its text through setEditText, while a text line and a button have
        // theirs stored directly. A control of another class is left unchanged.
        if (editBoxRecord(ctl)) setEditText(ctl, t);
        else if (TextRecord* line = textRecord(ctl)) line->line = t;
        else if (ButtonRecord* button = buttonRecord(ctl)) button->label = t;
    });
}

void GetListText(WINDOW dialog, char* buffer, int size, int command) {
    guardMemory([&] {
        const ListBoxRecord* box = listBoxRecord(ControlWindow(dialog, command));
        // Without a list box or a valid selection the buffer stays as it was, unlike in
        // GetControlText, which empties it. A caller that reads the buffer in either case must set
        // it first.
        if (!box || box->selection < 0 || box->selection >= static_cast<int>(box->items.size())) return;
        copyText(box->items[static_cast<std::size_t>(box->selection)], buffer, size);
    });
}
