#pragma once
// Message boxes: a dialog whose question form also answers to Y and N.
#include "kit/classes/dialog.h"
#include "kit/core/window.h"

namespace kit {

struct MessageBoxRecord : RecordOfType<MessageBoxRecord, DialogRecord> {
    MessageKind messageKind = MessageKind::Information;
};
inline MessageBoxRecord* messageBoxRecord(Window* wnd) { return recordOf<MessageBoxRecord>(wnd); }
inline const MessageBoxRecord* messageBoxRecord(const Window* wnd) { return recordOf<MessageBoxRecord>(wnd); }

int messageBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);

}  // namespace kit
