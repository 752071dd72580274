#pragma once
// What the kit holds of the help file for a run: the topic index, the history
// of topics shown, and the help window while one is open.
#include <optional>
#include <string>
#include <vector>

#include "kit/core/window.h"
#include "kitfiles/help_index.h"

namespace kit {

struct HelpState {
    kitfiles::HelpIndex index;         // read through helpIndex()
    // The help file LoadHelp found, while its topics are not read yet: the
    // first frame does not wait for them.
    std::optional<std::string> indexDueFrom;
    std::vector<std::string> history;  // topic names, the newest last
    Window* window = nullptr;          // the open help window
    Window* asker = nullptr;           // the window it was asked for by: it is placed by that
    kitfiles::HelpTopic shown;         // the topic it shows (a copy)
    std::string shownAs;               // the name it was found by: finds it again
    kitfiles::HelpReader* reader = nullptr;  // positioned after the title while it opens
    std::vector<kitfiles::HelpLink> links;   // the links of its text, in order
    std::string request;               // the topic to show once the window has gone
    std::string posted;                // the name a posted DISPLAY_HELP carries
};

HelpState& helpState();

// The topic index, its topics read from the file first when they are still
// due: the first help request, or the kit's first idle moment.
kitfiles::HelpIndex& helpIndex();
// Reads the topics if they are due (the kit is about to wait for input).
void readHelpIfDue();

// The file's base name: the program's folder and the application name.
std::string helpBasePath();

// Forgets the index, the history and the code tree (the application window
// closes).
void releaseHelp();
// All of it, for a new run of the kit.
void resetHelp();

}  // namespace kit
