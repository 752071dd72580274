// Message boxes: a dialog whose question form also answers to Y and N.
#include "kit/classes/msgbox.h"

#include "kit/classes/dialog.h"
#include "kit/core/kit_state.h"

namespace kit {

int messageBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    const MessageBoxRecord* box = messageBoxRecord(wnd);
    if (msg == KEYBOARD && box && box->messageKind == MessageKind::Question) {
        switch (p1) {
        case 'y':
        case 'Y': SendMsg(wnd, COMMAND, ID_OK, 0); return 1;
        case 'n':
        case 'N': SendMsg(wnd, COMMAND, ID_CANCEL, 0); return 1;
        default: break;
        }
    }
    return dialogProc(wnd, msg, p1, p2);
}

}  // namespace kit
