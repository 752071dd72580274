// SendMsg, PostMsg and DefaultWndProc: a message handed to a window's
// procedure, else to its class's handler, or queued for the loop.
#include "kit/classes/class_table.h"
#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"

using namespace kit;

int SendMsg(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (!isWindow(wnd)) return 0;
    noteChange();
    // A window procedure is the edge no exception may cross.
    return guardMemory(0, [&] { return wnd->proc ? wnd->proc(wnd, msg, p1, p2) : DefaultWndProc(wnd, msg, p1, p2); });
}

void PostMsg(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (!isWindow(wnd) && msg != STOP) return;
    noteChange();
    guardMemory([&] { state().queue.push_back(PostedMessage{wnd, msg, p1, p2}); });
}

int DefaultWndProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (!isWindow(wnd)) return 0;
    return classRow(wnd->cls).proc(wnd, msg, p1, p2);
}
