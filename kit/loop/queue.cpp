// DispatchMessages and the message loop with its nested modal passes.
#include <algorithm>

#include "kit/classes/dialog.h"
#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"
#include "kit/help/help_state.h"
#include "kit/loop/compose.h"
#include "kit/loop/input.h"
#include "kit/loop/queue.h"

namespace kit {

namespace {

// The loop's frame is composed again only when something happened since the
// last: a wait that timed out shows what is on the screen already. A frame
// asked for elsewhere (a notice, a line of progress) is always composed,
// and the loop's next one too, as the code around it may change more.
void presentFrame(bool fromLoop) {
    Terminal* term = activeTerminal();
    auto& st = state();
    if (!term || st.stopDelivered || term->inputPending()) return;
    if (!fromLoop || st.composedAt != st.changes) composeScreen();
    st.composedAt = fromLoop ? st.changes : noComposition;
    term->present(st.screen);
}

void deliverPosted() {
    auto& st = state();
    // Only what was posted before this pass; what the handlers post waits.
    std::size_t count = st.queue.size();
    while (count-- > 0 && !st.queue.empty()) {
        PostedMessage m = st.queue.front();
        st.queue.pop_front();
        if (m.msg == STOP) {
            st.stopDelivered = true;
            if (Terminal* term = st.terminal) term->stop();
            // The run is over: the closed application window and all that
            // was left with it go now.
            destroyAllWindows();
            return;
        }
        SendMsg(m.wnd, m.msg, m.p1, m.p2);
    }
}

// Idle means idle: with no clock on the screen nothing is due to change, and
// the wait lasts until something happens.
int timeUntilTick(Terminal* term) {
    if (!clockShown()) return -1;
    long long now = term->monotonicMs();
    long long wait = state().nextTickMs - now;
    return static_cast<int>(std::clamp<long long>(wait, 0, 1000));
}

}  // namespace

void refreshScreen() { presentFrame(false); }

void dispatchOnce() {
    guardMemory([] {
        auto& st = state();
        Terminal* term = activeTerminal();
        if (!term || st.stopDelivered) return;
        presentFrame(true);
        // Posted messages go first: input waits until they are delivered.
        if (st.queue.empty()) {
            // The frame is up and nothing is queued: the kit's idle moment,
            // when the work put off from start-up is done.
            readHelpIfDue();
            Event e = term->nextEvent(timeUntilTick(term));
            clockTick();
            deliverEvent(e);
        }
        deliverPosted();
    });
}

void runModal(Window* wnd) {
    auto& st = state();
    // What the caller did before the loop is drawn.
    noteChange();
    while (isWindow(wnd) && !dialogEnded(wnd) && !st.closing && !st.stopDelivered) dispatchOnce();
}

}  // namespace kit

using namespace kit;

bool DispatchMessages() {
    auto& st = state();
    if (!st.started || st.stopDelivered) return false;
    // The caller may have changed windows between two calls.
    noteChange();
    if (st.closing && st.queue.empty()) {
        // Closed with no STOP to deliver (no window to post it for, or no
        // memory left to post it with): end the run here.
        st.stopDelivered = true;
        if (Terminal* term = activeTerminal()) term->stop();
        destroyAllWindows();
        return false;
    }
    dispatchOnce();
    return !st.stopDelivered;
}
