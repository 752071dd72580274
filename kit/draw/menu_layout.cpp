/*
 * Works out where menu titles and pull-downs stand from the menu tables alone, keeping no state.
 * menuTitleAt inverts menuTitleX, and popDownRect measures its box with isSeparator and
 * acceleratorName.
 */
#include "kit/draw/menu_layout.h"

#include <algorithm>
#include <cstring>

#include "kit/draw/canvas.h"

namespace kit {

namespace {
constexpr int titleGap = 2;  // blanks between titles
}

int menuTitleX(const MenuBarDef& menu, int barLeft, int index) {
    int x = barLeft + 1;
    for (int i = 0; i < index; ++i) x += shownLength(menu.menus[i].title) + titleGap;
    return x;
}

// A title's zone takes in one blank on either side, so with a gap of two the zones meet without
// overlapping: for a bar at 0 and two titles of length 4, columns 0 to 5 give 0 and 6 to 11 give
// 1.
int menuTitleAt(const MenuBarDef& menu, int barLeft, int x) {
    for (int i = 0; i < static_cast<int>(menu.menus.size()); ++i) {
        const int left = menuTitleX(menu, barLeft, i) - 1;
        const int right = left + shownLength(menu.menus[i].title) + 1;
        if (x >= left && x <= right) return i;
    }
    return -1;
}

bool isSeparator(const MenuItemDef& item) {
    return item.title && std::strcmp(item.title, menuSeparator) == 0;
}

std::string acceleratorName(int key) {
    if (key == 0) return {};
    if (char c = keys::altLetter(key)) return std::string("Alt+") + static_cast<char>(c - 32 * (c >= 'a' && c <= 'z'));
    for (int n = 1; n <= 10; ++n) {
        if (key == keys::fKey(n)) return "F" + std::to_string(n);
        if (key == keys::shiftF(n)) return "Shift+F" + std::to_string(n);
        if (key == keys::ctrlF(n)) return "Ctrl+F" + std::to_string(n);
        if (key == keys::altF(n)) return "Alt+F" + std::to_string(n);
    }
    return {};
}

Rect popDownRect(const PullDownDef& pd, int x, int y, int screenColumns) {
    int widest = 0;
    for (const auto& item : pd.items) {
        if (isSeparator(item)) continue;
        int w = shownLength(item.title);
        const auto accel = acceleratorName(item.accelerator);
        // A title of length 4 with "Alt+X" needs 4 + 3 + 5 = 12 columns, which makes the box 16
        // wide.
        if (!accel.empty()) w += 3 + static_cast<int>(accel.size());
        widest = std::max(widest, w);
    }
    const int width = widest + 4;
    const int height = static_cast<int>(pd.items.size()) + 2;
    x = std::clamp(x, 0, std::max(0, screenColumns - width));
    return Rect::sized(x, y, height, width);
}

// Tries start itself first, then steps with wrap-around for at most one round; disabled must hold
// an entry for each item.
int firstSelectable(const PullDownDef& pd, const std::vector<char>& disabled, int start, int direction) {
    const int n = static_cast<int>(pd.items.size());
    if (n == 0) return -1;
    // The remainder of a negative number is negative in C++, hence the added n: with 5 items, -1
    // becomes 4.
    int i = ((start % n) + n) % n;
    for (int tries = 0; tries < n; ++tries) {
        const auto& item = pd.items[i];
        if (!isSeparator(item) && !disabled[i]) return i;
        i = ((i + direction) % n + n) % n;
    }
    return -1;
}

}  // namespace kit
