// Dialogs that refuse their OK while a field is empty, and the refusal itself.
#include <algorithm>

#include "kit/kit.h"

void RefuseWithStatus(WINDOW dialog, const char* text) {
    SendMsg(GetParent(dialog), ADDSTATUS, reinterpret_cast<PARAM>(text), 0);
}

int RequiredFieldsProc(std::span<const RequiredField> fields, const char* refusal, WINDOW wnd,
                       MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == CREATE_WINDOW) {
        const int result = DefaultWndProc(wnd, msg, p1, p2);
        for (const RequiredField& field : fields) {
            // The terminator takes one byte of the buffer.
            SetEditLimit(wnd, field.command, field.size - 1);
            SetControlText(wnd, field.command, field.buffer);
        }
        return result;
    }
    // Focus notices of the OK button are no OK.
    if (msg == COMMAND && CommandOf(p1) == ID_OK && p2 == 0) {
        for (const RequiredField& field : fields) GetControlText(wnd, field.command, field.buffer, field.size);
        const bool anyEmpty = std::ranges::any_of(fields, [](const RequiredField& field) {
            return field.buffer[0] == '\0';
        });
        if (anyEmpty) {
            RefuseWithStatus(wnd, refusal);
            return 0;
        }
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}
