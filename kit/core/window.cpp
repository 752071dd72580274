// The window record and tree, and GetParent and GetClass.
#include "kit/core/window.h"

#include <algorithm>
#include <cstddef>

#include "kit/core/kit_state.h"
#include "platform/heap.h"

namespace kit {

namespace {

constexpr std::size_t notListed = static_cast<std::size_t>(-1);

// The newest windows are the ones most asked after and most often closed:
// the lists are searched from their ends, by a plain loop over the pointers
// (this is asked on every message).
std::size_t placeFromEnd(const std::vector<Window*>& list, const Window* wnd) {
    const Window* const* first = list.data();
    for (std::size_t i = list.size(); i > 0; --i)
        if (first[i - 1] == wnd) return i - 1;
    return notListed;
}

void eraseFromEnd(std::vector<Window*>& list, const Window* wnd) {
    if (const std::size_t at = placeFromEnd(list, wnd); at != notListed)
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
}

// Room for one more, grown by doubling: a room of exactly one more each time
// moved the whole list for every window a dialog made.
void roomForOneMore(std::vector<Window*>& list, std::size_t least) {
    if (list.size() < list.capacity()) return;
    list.reserve(std::max(least, list.capacity() * 2));
}

}  // namespace

bool isWindow(const Window* wnd) {
    if (!wnd) return false;
    const auto& all = state().windows;
    // The application window, the oldest, is asked after as often as the
    // newest ones.
    if (!all.empty() && all.front() == wnd) return true;
    return placeFromEnd(all, wnd) != notListed;
}

bool hasAttrib(const Window* wnd, int bits) { return (wnd->attrib & bits) != 0; }

Rect clientRect(const Window* wnd) {
    Rect r = wnd->rect;
    if (hasAttrib(wnd, HASBORDER)) {
        ++r.left;
        --r.right;
        ++r.top;
        --r.bottom;
    } else {
        if (hasAttrib(wnd, HASTITLEBAR)) ++r.top;
        if (hasAttrib(wnd, HASSTATUSBAR)) --r.bottom;
    }
    if (hasAttrib(wnd, HASMENUBAR)) ++r.top;
    return r;
}

Window* adoptWindow(platform::HeapPtr<Window> made) {
    Window* wnd = made.get();
    noteChange();
    // Room first, so that the window is either in both lists or in none.
    auto& all = state().windows;
    roomForOneMore(all, 32);
    if (wnd->parent) roomForOneMore(wnd->parent->children, 4);
    all.push_back(made.release());
    if (wnd->parent) wnd->parent->children.push_back(wnd);
    return wnd;
}

void destroyWindow(Window* wnd) {
    if (!isWindow(wnd)) return;
    noteChange();
    auto& st = state();
    while (!wnd->children.empty()) destroyWindow(wnd->children.back());
    if (wnd->parent) eraseFromEnd(wnd->parent->children, wnd);
    eraseFromEnd(st.overlays, wnd);
    eraseFromEnd(st.windows, wnd);
    purgeMessages(wnd);
    if (st.focus == wnd) st.focus = nullptr;
    if (st.app == wnd) st.app = nullptr;
    if (st.lastClicked == wnd) st.lastClicked = nullptr;
    if (st.mouseTarget == wnd) {
        st.mouseTarget = nullptr;
        st.mouseMode = MouseMode::None;
    }
    for (Window* other : st.windows)
        if (other->record) other->record->forget(wnd);
    platform::heapDelete(wnd);
}

void destroyAllWindows() {
    auto& st = state();
    if (st.windows.empty()) return;
    noteChange();
    // All go at once: none is left to forget the others or to be found in a
    // list, so each list is emptied once. A window's end touches no other
    // window; the newest go first, children before their parents.
    std::vector<Window*> all;
    all.swap(st.windows);
    st.overlays.clear();
    st.queue.clear();
    st.focus = st.app = st.lastClicked = st.mouseTarget = nullptr;
    st.mouseMode = MouseMode::None;
    for (auto it = all.rbegin(); it != all.rend(); ++it) platform::heapDelete(*it);
}

void moveWindowBy(Window* wnd, int dx, int dy) {
    wnd->rect.left += dx;
    wnd->rect.right += dx;
    wnd->rect.top += dy;
    wnd->rect.bottom += dy;
    for (Window* child : wnd->children) moveWindowBy(child, dx, dy);
}

}  // namespace kit

namespace kit {
namespace {

// Columns of a window's title line that stay on the screen when it is moved.
constexpr int reachableColumns = 8;

int clampToInt(long long v, long long lo, long long hi) {
    return static_cast<int>(std::clamp(v, lo, std::max(lo, hi)));
}

}  // namespace

std::pair<int, int> moveWindowWithin(Window* wnd, long long dx, long long dy) {
    const auto [columns, rows] = screenSize();
    const long long width = wnd->rect.width();
    const long long keep = std::min<long long>(width, reachableColumns);
    const int left = clampToInt(wnd->rect.left + dx, keep - width, columns - keep);
    const int top = clampToInt(wnd->rect.top + dy, 0, rows - 1);
    const std::pair<int, int> moved{left - wnd->rect.left, top - wnd->rect.top};
    moveWindowBy(wnd, moved.first, moved.second);
    return moved;
}

void sizeWindowToCorner(Window* wnd, long long right, long long bottom, int minHeight, int minWidth) {
    const auto [columns, rows] = screenSize();
    const long long leastRight = static_cast<long long>(wnd->rect.left) + minWidth - 1;
    const long long leastBottom = static_cast<long long>(wnd->rect.top) + minHeight - 1;
    // No edge grows past the screen's edge (or past where a moved window's
    // edge already is); the smallest size wins over both.
    const long long mostRight = std::max<long long>(columns - 1, wnd->rect.right);
    const long long mostBottom = std::max<long long>(rows - 1, wnd->rect.bottom);
    wnd->rect.right = static_cast<int>(std::max(std::min(right, mostRight), leastRight));
    wnd->rect.bottom = static_cast<int>(std::max(std::min(bottom, mostBottom), leastBottom));
}

}  // namespace kit

using namespace kit;

WINDOW GetParent(WINDOW wnd) { return isWindow(wnd) ? wnd->parent : nullptr; }
CLASS GetClass(WINDOW wnd) { return isWindow(wnd) ? wnd->cls : NORMAL; }
