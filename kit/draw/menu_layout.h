#pragma once
// Where menu titles and pull-downs stand.
#include <string>
#include <vector>

#include "kit/core/window.h"

namespace kit {

// Column of the first character of a menu bar title, the bar's left edge at barLeft.
int menuTitleX(const MenuBarDef& menu, int barLeft, int index);
// The title under a column, or -1.
int menuTitleAt(const MenuBarDef& menu, int barLeft, int x);
Rect popDownRect(const PullDownDef& pd, int x, int y, int screenColumns);
// The next selection from start in direction (+1/-1) that can be chosen.
int firstSelectable(const PullDownDef& pd, const std::vector<char>& disabled, int start, int direction);
bool isSeparator(const MenuItemDef& item);
std::string acceleratorName(int key);

}  // namespace kit
