// The help window: a topic from the help file in a modal window with its
// links, Close, Back, Prev and Next, and the history of topics shown.
#include "kit/help/help_window.h"

#include <algorithm>
#include <cctype>

#include "kit/classes/textbox.h"
#include "kit/core/kit_state.h"
#include "kit/core/memory_guard.h"
#include "kit/dialogs/dialog_window.h"
#include "kit/help/help_box.h"
#include "kit/help/help_popup.h"
#include "kit/help/help_state.h"
#include "platform/display.h"

namespace kit {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void dropNewline(std::string& s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
}

// The text follows the title up to the next name line or the end.
void fillText(Window* textBox, kitfiles::HelpReader& reader) {
    TextBoxRecord& box = *textBoxRecord(textBox);
    auto& help = helpState();
    char line[kitfiles::helpLineSize];
    for (int number = 0; reader.nextLine(line) && line[0] != '<'; ++number) {
        std::string text = line;
        dropNewline(text);
        kitfiles::HelpLine parsed = kitfiles::parseHelpLine(text, number);
        SendMsg(textBox, ADDTEXT, reinterpret_cast<PARAM>(parsed.shown.c_str()), 0);
        for (kitfiles::HelpLink& link : parsed.links) {
            box.spans.push_back(TextSpan{link.line, link.firstColumn, link.lastColumn});
            help.links.push_back(std::move(link));
        }
    }
    if (static_cast<int>(box.lines.size()) > textBox->rect.height()) AddAttribute(textBox, VSCROLLBAR);
}

// Ends the window so that the named topic is shown next. A name that finds
// no topic would close help and show nothing: the window stays instead.
void showNext(Window* wnd, const std::string& name) {
    auto& help = helpState();
    if (name.empty() || !helpIndex().find(name)) return;
    help.request = name;
    SendMsg(wnd, ENDDIALOG, 0, 0);
}

void followLink(Window* wnd, Window* textBox, int notice) {
    auto& help = helpState();
    const TextBoxRecord* text = textBoxRecord(textBox);
    if (!text) return;
    const int at = text->selection;
    if (at < 0 || at >= static_cast<int>(help.links.size())) return;
    const kitfiles::HelpLink link = help.links[static_cast<std::size_t>(at)];
    if (link.kind == '*') {
        showDefinition(link.target, notice != LB_CHOOSE);
        return;
    }
    // A single click only selects a cross-reference.
    if (notice != LEFT_BUTTON) showNext(wnd, link.target);
}

int helpCommand(Window* wnd, int command, PARAM notice) {
    auto& help = helpState();
    if (command == ID_HELPTEXT && notice != 0) {
        if (notice == LB_CHOOSE || notice == LEFT_BUTTON || notice == DOUBLE_CLICK)
            followLink(wnd, ControlWindow(wnd, ID_HELPTEXT), static_cast<int>(notice));
        return 1;
    }
    if (notice != 0) return DefaultWndProc(wnd, COMMAND, command, notice);
    switch (command) {
    case ID_CANCEL: help.history.clear(); break;
    case ID_OK: return 1;  // Enter on the text: help has no default button
    case ID_BACK:
        if (help.history.size() > 1) {
            help.history.pop_back();
            help.request = help.history.back();
            SendMsg(wnd, ENDDIALOG, 0, 0);
        }
        return 1;
    case ID_PREV: showNext(wnd, help.shown.prevName); return 1;
    case ID_NEXT: showNext(wnd, help.shown.nextName); return 1;
    default: break;
    }
    return DefaultWndProc(wnd, COMMAND, command, notice);
}

int helpWindowProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    auto& help = helpState();
    switch (msg) {
    case CREATE_WINDOW:
        help.window = wnd;
        if (kitfiles::HelpTopic* topic = helpIndex().find(help.shownAs)) topic->window = wnd;
        break;
    case INITIATE_DIALOG:
        if (Window* text = ControlWindow(wnd, ID_HELPTEXT); text && help.reader) {
            // The text area is drawn in the help window's colours.
            text->colors = wnd->colors;
            fillText(text, *help.reader);
        }
        break;
    case COMMAND: return helpCommand(wnd, CommandOf(p1), p2);
    default: break;
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}

Rect placement(const Window* asker, const HelpBoxSize& size) {
    auto& st = state();
    const auto [columns, rows] = screenSize();
    const Window* beside = asker;
    while (beside && !beside->overlay && beside->parent) beside = beside->parent;
    if (!isWindow(asker) || !beside || !beside->overlay || asker == st.app || asker->cls == MENUBAR)
        return centredOnScreen(size.height, size.width);
    return placedBeside(beside->rect, size.height, size.width, columns, rows);
}

void forgetWindow(Window* wnd) {
    auto& help = helpState();
    if (kitfiles::HelpTopic* topic = helpIndex().find(help.shownAs); topic && topic->window == wnd)
        topic->window = nullptr;
    help.window = nullptr;
    help.asker = nullptr;
    help.reader = nullptr;
    help.links.clear();
}

}  // namespace

Rect helpWindowPlace(const Window* helpWindow) {
    HelpBoxSize size;
    size.height = helpWindow->rect.height();
    size.width = helpWindow->rect.width();
    return placement(isWindow(helpState().asker) ? helpState().asker : nullptr, size);
}

bool showHelpTopic(Window* wnd, const char* requested) {
    auto& help = helpState();
    auto& st = state();
    if (help.window) return true;
    if (!requested) return false;
    const std::string name = requested;  // the caller's text may be ours, and change
    const kitfiles::HelpTopic* topic = helpIndex().find(name);
    if (!topic) return false;
    help.shown = *topic;
    // Its own name may find an earlier topic ('?' matches any character).
    help.shownAs = name;
    if (help.history.empty() || !sameName(help.history.back(), name)) help.history.push_back(name);
    kitfiles::HelpReader reader;
    if (reader.open(help.index.basePath()) == kitfiles::HelpForm::None) return false;
    if (!reader.moveTo(help.shown.position)) return false;
    char line[kitfiles::helpLineSize];
    std::string title;
    // A topic that ends at its name line has neither title nor text.
    bool hasText = false;
    if (reader.nextLine(line) && line[0] != '<') {
        title = line;
        dropNewline(title);
        hasText = true;
    }
    const HelpBoxSize size =
        helpBoxSize(hasText ? help.shown.lineCount : 0, help.shown.width, screenHeightByRule(),
                    screenSize().columns);
    const Rect at = placement(wnd, size);
    help.asker = wnd;
    HelpBoxCopy table(size, title, at.left, at.top);
    if (help.history.size() <= 1) table.disable(ID_BACK);
    // A neighbour the index does not hold is no way on, as no name is none.
    const auto leadsNowhere = [](const std::string& neighbour) {
        return neighbour.empty() || helpIndex().find(neighbour) == nullptr;
    };
    if (leadsNowhere(help.shown.prevName)) table.disable(ID_PREV);
    if (leadsNowhere(help.shown.nextName)) table.disable(ID_NEXT);
    help.reader = hasText ? &reader : nullptr;
    help.request.clear();
    help.links.clear();
    showDialogAs(HELPBOX, st.app, table.table(), helpWindowProc);
    forgetWindow(help.window);
    reader.close();
    // Back, Prev, Next and cross-references ask the application window for
    // the next topic once this window has gone.
    if (!help.request.empty() && isWindow(st.app) && !st.closing) {
        help.posted = std::move(help.request);
        help.request.clear();
        PostMsg(st.app, DISPLAY_HELP, reinterpret_cast<PARAM>(help.posted.c_str()), 0);
    }
    return true;
}

}  // namespace kit

bool ShowHelpTopic(WINDOW wnd, const char* name) {
    return kit::guardMemory(false, [&] { return kit::showHelpTopic(wnd, name); });
}
