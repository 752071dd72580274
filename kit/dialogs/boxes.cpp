// Message boxes and momentary notices.
#include <algorithm>
#include <string>
#include <vector>

#include "kit/classes/button.h"
#include "kit/classes/class_window.h"
#include "kit/classes/dialog.h"
#include "kit/classes/msgbox.h"
#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"
#include "kit/core/upward_hooks.h"
#include "kit/dialogs/dialog_window.h"

namespace kit {

namespace {

// Cuts at each newline and keeps empty pieces, so the result has at least one line: "" gives one
// empty line, and "a\n" gives "a" and an empty line. Both kinds of box work out their height from
// this count.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto nl = text.find('\n', start);
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// A line wider than the screen leaves room for is broken at its last blank
// that fits, else cut: a box is never wider than the screen, and its text
// keeps two columns each side.
void wrapLongLines(std::vector<std::string>& lines, int room) {
    // A room of zero or less becomes 1, so that each pass of the inner loop takes at least one
    // character off the line and the loop ends.
    const auto w = static_cast<std::size_t>(std::max(1, room));
    std::vector<std::string> out;
    for (std::string_view rest : lines) {
        while (rest.size() > w) {
            std::size_t cut = w;
            // The search takes in one character past the width, so a blank right after a full
            // piece counts. With w = 5, "hello world" is cut at 5 into "hello" and "world". A
            // blank at index 0 is passed over, as cutting there would take nothing off.
            const auto blank = rest.substr(0, w + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) cut = blank;
            std::string piece{rest.substr(0, cut)};
            while (!piece.empty() && piece.back() == ' ') piece.pop_back();
            out.push_back(std::move(piece));
            rest.remove_prefix(cut);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        }
        // The remainder is added even when empty, so an empty line of the text keeps its row in
        // the box.
        out.emplace_back(rest);
    }
    // The views walked above point into the old strings, so the new list is built apart and takes
    // their place only after the loop.
    lines = std::move(out);
}

int widest(const std::vector<std::string>& lines) {
    int w = 0;
    for (const auto& l : lines) w = std::max(w, static_cast<int>(l.size()));
    return w;
}

Window* addButton(Window* box, int x, int y, const char* label, int command) {
    auto& st = state();
    // x and y count from the box's top left corner and become screen positions here. The button is
    // one row high and 8 columns wide, the length to which the labels below are padded.
    Window* b = createWindow(BUTTON, nullptr, Rect::sized(box->rect.left + x, box->rect.top + y, 1, 8),
                             st.shadows ? SHADOW : 0, box, nullptr);
    if (!b) return nullptr;
    buttonRecord(b)->label = std::string_view(label ? label : "");
    b->command = command;
    return b;
}

}  // namespace
}  // namespace kit

using namespace kit;

// True only when the box ended with ID_OK. No, a box that could not be made and a kit that is not
// running or is closing all give false, so a caller cannot tell them apart.
bool ShowMessage(WINDOW parent, const char* title, const char* text, MessageKind kind) {
    return guardMemory(false, [&] {
        auto& st = state();
        if (!st.started || st.closing || st.stopDelivered || !st.terminal) return false;
        std::vector<std::string> lines = splitLines(text ? text : "");
        // The 4 columns taken off here are the margins added back in the width below: on 80
        // columns a line breaks at 76 and the box is at most 80 wide.
        wrapLongLines(lines, screenSize().columns - 4);
        const bool question = kind == MessageKind::Question;
        // Only an information box shows the caller's title; an error box has its own and a
        // question has none.
        const char* shownTitle = kind == MessageKind::Error ? "Error" : question ? "" : title ? title : "";
        // Two buttons of 8 with a gap of 4 make 20, which is why the second one is placed at x +
        // 12.
        const int buttonsWidth = question ? 20 : 8;
        // The widest of text, buttons and title decides. The question "Quit?" gives the larger of
        // 9, 24 and 4, so 24 columns, with the buttons at columns 2 and 14.
        const int width = std::min(
            std::max({widest(lines) + 4, buttonsWidth + 4, static_cast<int>(std::string_view(shownTitle).size()) + 4}),
            std::max(10, screenSize().columns));
        const int n = static_cast<int>(lines.size());
        // Must agree with the button row, n + 3. One line of text gives 7 rows with the button in
        // row 4, which leaves row 5 for its shadow and row 6 for the border.
        const int height = n + 6;
        Window* box = makeDialogWindow(kind == MessageKind::Error ? ERRORBOX : MESSAGEBOX, shownTitle,
                                       centredOnScreen(height, width), parent, nullptr);
        if (!box) return false;
        MessageBoxRecord& shown = *messageBoxRecord(box);
        shown.messageKind = kind;
        shown.lines = lines;
        shown.textRow = 2;
        const int row = n + 3;
        if (question) {
            const int x = (width - buttonsWidth) / 2;
            // A question is shown with both answers or not at all; if either button fails, the box
            // goes too.
            if (!addButton(box, x, row, "  Yes   ", ID_OK) || !addButton(box, x + 12, row, "   No   ", ID_CANCEL)) {
                destroyWindow(box);
                return false;
            }
        } else if (!addButton(box, (width - 8) / 2, row, "   OK   ", ID_OK)) {
            destroyWindow(box);
            return false;
        }
        // This destroys the box, so neither it nor its record may be used afterwards.
        return runDialogWindow(box);
    });
}

bool MessageBox(const char* title, const char* text) {
    return ShowMessage(nullptr, title, text, MessageKind::Information);
}
bool YesNoBox(const char* text) { return ShowMessage(nullptr, nullptr, text, MessageKind::Question); }
bool ErrorMessage(const char* text) { return ShowMessage(nullptr, nullptr, text, MessageKind::Error); }

// Returns at once instead of running modally. The notice is still up then, and the caller needs
// the handle to change its lines.
WINDOW ShowMomentary(const char* text) {
    return guardMemory(WINDOW{}, [&]() -> WINDOW {
        auto& st = state();
        if (!st.started || st.stopDelivered || !st.terminal) return nullptr;
        const std::vector<std::string> lines = splitLines(text ? text : "");
        const int width = std::min(widest(lines) + 4, std::max(10, screenSize().columns));
        const int height = static_cast<int>(lines.size()) + 2;
        Window* w = createWindow(MESSAGEBOX, nullptr, centredOnScreen(height, width),
                                 HASBORDER | (st.shadows ? SHADOW : 0), st.app, nullptr);
        if (!w) return nullptr;
        w->overlay = true;
        // SetMomentaryLine accepts only windows with this mark.
        w->notice = true;
        DialogRecord& shown = *dialogRecord(w);
        shown.lines = lines;
        shown.textRow = 1;
        st.overlays.push_back(w);
        // The work that follows handles no events: show the notice now.
        refreshScreenHooked();
        return w;
    });
}

void SetMomentaryLine(WINDOW notice, int line, const char* text) {
    guardMemory([&] {
        // The handle is checked with isWindow before it is dereferenced, as the notice may be gone
        // by now.
        DialogRecord* box = isWindow(notice) && notice->notice ? dialogRecord(notice) : nullptr;
        // The number of lines is fixed when the notice is made. A line can be replaced but not
        // added, and the box keeps its size.
        if (!box || line < 0 || line >= static_cast<int>(box->lines.size())) return;
        std::string& shown = box->lines[static_cast<std::size_t>(line)];
        const std::string_view wanted = text ? text : "";
        // An unchanged text costs no redraw, so a loop may report its progress at every step.
        if (shown == wanted) return;
        shown = wanted;
        refreshScreenHooked();
    });
}

void FlushTypeAhead() {
    if (Terminal* term = activeTerminal()) term->dropTypedAhead();
}
