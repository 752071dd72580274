// Which help F1 asks for in a dialog or message box: the control's topic,
// then the dialog's, then its window class's.
#include "kit/help/help.h"

#include "kit/classes/class_table.h"
#include "kit/classes/dialog.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"
#include "kit/help/help_window.h"

namespace kit {

void helpForControl(Window* control) {
    Window* dlg = dialogOf(control);
    if (control && control->control && control->control->help &&
        showHelpTopic(control, control->control->help))
        return;
    const DialogRecord* record = dialogRecord(dlg);
    if (record && record->dialog && record->dialog->helpName && showHelpTopic(dlg, record->dialog->helpName))
        return;
    if (!dlg) return;
    const char* className = classRow(dlg->cls).name;
    if (dlg->cls != DIALOG) {
        // Message boxes: the first button is ID_OK, the second ID_CANCEL.
        const char* buttonHelp = control && control->cls == BUTTON
                                     ? (control->command == ID_OK ? "ID_OK" : "ID_CANCEL")
                                     : nullptr;
        if (buttonHelp && showHelpTopic(control, buttonHelp)) return;
        if (showHelpTopic(dlg, "MsgBox")) return;
    }
    showHelpTopic(dlg, className);
}

}  // namespace kit
