// AddAttribute and ClearAttribute: the attribute word of a window.
#include "kit/core/window.h"

using namespace kit;

void AddAttribute(WINDOW wnd, int attrib) {
    if (isWindow(wnd)) wnd->attrib |= attrib;
}

void ClearAttribute(WINDOW wnd, int attrib) {
    if (isWindow(wnd)) wnd->attrib &= ~attrib;
}
