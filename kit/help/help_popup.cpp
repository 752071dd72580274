/*
 * Shows a short help topic in a modal pop-up that a key or mouse button ends. showDefinition finds
 * the topic in the index, sizes the box, reads the text and runs the window; popupProc marks the
 * dialog record as ended. The text is read before the window is made, so a failed read leaves
 * nothing to undo.
 */
#include "kit/help/help_popup.h"

#include <algorithm>

#include "kit/classes/application.h"
#include "kit/classes/dialog.h"
#include "kit/classes/normal.h"
#include "kit/core/kit_state.h"
#include "kit/core/upward_hooks.h"
#include "kit/dialogs/dialog_window.h"
#include "kit/help/help_box.h"
#include "kit/help/help_state.h"
#include "platform/display.h"

namespace kit {

namespace {

// The topic's title and its text lines as written, markup and all.
struct Definition {
    std::string title;
    std::vector<std::string> lines;
};

std::string withoutNewline(const char* line) {
    std::string s = line;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// Returns false when the file cannot be opened or the topic's position not reached. A topic that
// ends at its name line still succeeds, with an empty title and no lines.
bool readDefinition(const kitfiles::HelpTopic& topic, int maxLines, Definition& out) {
    kitfiles::HelpReader reader;
    if (reader.open(helpIndex().basePath()) == kitfiles::HelpForm::None) return false;
    if (!reader.moveTo(topic.position)) return false;
    char line[kitfiles::helpLineSize];
    if (!reader.nextLine(line) || line[0] == '<') return true;
    out.title = withoutNewline(line);
    // The count is tested before reading, so text beyond maxLines is cut off; a line starting with
    // '<' begins the next topic.
    while (static_cast<int>(out.lines.size()) < maxLines && reader.nextLine(line) && line[0] != '<')
        out.lines.push_back(withoutNewline(line));
    return true;
}

Rect centredBelowMenuBar(int height, int width) {
    auto& st = state();
    const auto [columns, rows] = screenSize();
    int top = 0;
    const ApplicationRecord* app = applicationRecord(st.app);
    // The bar's bottom row is inclusive, so the first free row is one below it.
    if (app && app->menuBar && !app->menuBar->hidden) top = app->menuBar->rect.bottom + 1;
    else if (st.app) top = clientRect(st.app).top;
    top = std::clamp(top, 0, std::max(0, rows - height));
    return Rect::sized(std::max(0, (columns - width) / 2), top, height, width);
}

int popupProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    switch (msg) {
    case KEYBOARD:
    case LEFT_BUTTON:
    case DOUBLE_CLICK:
    case BUTTON_RELEASED:
        if (DialogRecord* d = dialogRecord(wnd)) d->ended = true;
        return 1;
    // Swallowed, so moving with the button held neither closes the pop-up nor reaches the default
    // handling.
    case MOUSE_MOVED: return 1;
    default: return DefaultWndProc(wnd, msg, p1, p2);
    }
}

}  // namespace

void showDefinition(const std::string& target, bool fromMouse) {
    auto& st = state();
    const kitfiles::HelpTopic* topic = helpIndex().find(target);
    if (!topic || st.closing) return;
    const HelpBoxSize size = helpBoxSize(topic->lineCount, topic->width, screenHeightByRule(),
                    screenSize().columns);
    Definition def;
    if (!readDefinition(*topic, size.textLines, def)) return;
    Window* popup = makeDialogWindow(HELPBOX, def.title.c_str(), centredBelowMenuBar(size.height, size.width),
                                     st.app, popupProc);
    if (!popup) return;
    DialogRecord& shown = *dialogRecord(popup);
    shown.lines = std::move(def.lines);
    shown.textRow = 1;
    // Noted before setFocus changes it, so that the focus can go back when the pop-up ends.
    Window* before = st.focus;
    setFocus(popup);
    // The release of the button that opened it goes to the pop-up; so does
    // the release of a click anywhere else, which closes it too.
    if (isWindow(popup) && (fromMouse || st.mouseMode == MouseMode::None)) {
        st.mouseMode = MouseMode::None;
        st.mouseTarget = popup;
    }
    runModalHooked(popup);
    destroyWindow(popup);
    // The earlier window may have gone while the modal loop ran, so it is checked again before it
    // gets the focus.
    if (isWindow(before) && !st.closing) setFocus(before);
}

}  // namespace kit
