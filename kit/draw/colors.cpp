#include "kit/draw/colors.h"

#include <array>

#include "kit/kit.h"
#include "kitfiles/config.h"

namespace kit {
namespace {

enum : unsigned char {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE,
    INHERIT = 0xFF,
};

// The configuration record holds the colours of the first classes of CLASS,
// in its order; a class after them takes its base's (kit/classes/class_table.cpp).
static_assert(DUMMY + 1 == kitfiles::colorClasses,
              "the classes of the configuration record's colour table come first, in its order");
static_assert(CLASS_COUNT >= kitfiles::colorClasses);

// standard, selected, frame, highlight: foreground and background each.
using ClassColors = kitfiles::ConfigRecord::ClassColors;
using Table = std::array<ClassColors, kitfiles::colorClasses>;

constexpr ClassColors inherit{INHERIT, INHERIT, INHERIT, INHERIT, INHERIT, INHERIT, INHERIT, INHERIT};

constexpr Table colourTable = [] {
    Table t{};
    t[NORMAL] = {LIGHTGRAY, BLUE, WHITE, BLACK, LIGHTGRAY, BLUE, WHITE, BLUE};
    t[APPLICATION] = {LIGHTGRAY, BLUE, BLACK, LIGHTGRAY, LIGHTGRAY, BLUE, WHITE, BLUE};
    t[TEXTBOX] = {BLACK, LIGHTGRAY, WHITE, BLACK, BLACK, LIGHTGRAY, RED, LIGHTGRAY};
    t[LISTBOX] = {BLACK, LIGHTGRAY, WHITE, BLUE, BLACK, LIGHTGRAY, BLUE, LIGHTGRAY};
    t[EDITBOX] = {BLACK, CYAN, WHITE, BLACK, BLACK, CYAN, WHITE, CYAN};
    t[MENUBAR] = {BLACK, LIGHTGRAY, WHITE, BLACK, BLACK, LIGHTGRAY, RED, LIGHTGRAY};
    t[POPDOWNMENU] = {BLACK, LIGHTGRAY, WHITE, BLACK, BLACK, LIGHTGRAY, RED, LIGHTGRAY};
    t[PICTUREBOX] = t[NORMAL];
    t[DIALOG] = {BLACK, LIGHTGRAY, WHITE, BLUE, WHITE, LIGHTGRAY, RED, LIGHTGRAY};
    t[BOX] = t[DIALOG];
    t[BUTTON] = {BLACK, GREEN, WHITE, GREEN, DARKGRAY, LIGHTGRAY, YELLOW, GREEN};
    t[COMBOBOX] = t[EDITBOX];
    t[TEXT] = inherit;
    t[RADIOBUTTON] = t[DIALOG];
    t[CHECKBOX] = t[DIALOG];
    t[SPINBUTTON] = t[DIALOG];
    t[ERRORBOX] = {WHITE, RED, BLACK, LIGHTGRAY, WHITE, RED, YELLOW, RED};
    t[MESSAGEBOX] = {BLACK, LIGHTGRAY, WHITE, BLUE, WHITE, LIGHTGRAY, RED, LIGHTGRAY};
    t[HELPBOX] = {BLACK, CYAN, WHITE, BLUE, WHITE, CYAN, YELLOW, CYAN};
    t[STATUSBAR] = {BLACK, CYAN, WHITE, BLACK, BLACK, CYAN, RED, CYAN};
    t[TITLEBAR] = {BLACK, CYAN, WHITE, BLUE, WHITE, CYAN, WHITE, BLUE};
    t[DUMMY] = {LIGHTGRAY, BLACK, LIGHTGRAY, BLACK, LIGHTGRAY, BLACK, LIGHTGRAY, BLACK};
    return t;
}();

// The two-colour schemes differ only in their plain, standing-out and error
// colours; every class but the error box and text takes one of the first two.
// What takes the focus (buttons, list lines, menu titles and items) is
// plain and stands out by its selected colours when it has the focus, so
// that on a screen without colours the focus is the one thing inverted.
constexpr Table twoToneTable(ClassColors plain, ClassColors inverse, ClassColors error) {
    Table t{};
    for (auto& c : t) c = plain;
    t[EDITBOX] = inverse;
    t[COMBOBOX] = inverse;
    t[STATUSBAR] = inverse;
    t[ERRORBOX] = error;
    t[TEXT] = inherit;
    return t;
}

// Light text on black with reverse video for what stands out.
constexpr Table monoTable = twoToneTable({LIGHTGRAY, BLACK, BLACK, LIGHTGRAY, LIGHTGRAY, BLACK, WHITE, BLACK},
                                         {BLACK, LIGHTGRAY, WHITE, BLACK, BLACK, LIGHTGRAY, WHITE, LIGHTGRAY},
                                         {WHITE, BLACK, BLACK, LIGHTGRAY, WHITE, BLACK, WHITE, BLACK});

// Dark text on light, the other way round for what stands out.
constexpr Table reverseTable = twoToneTable({BLACK, LIGHTGRAY, LIGHTGRAY, BLACK, BLACK, LIGHTGRAY, WHITE, LIGHTGRAY},
                                            {LIGHTGRAY, BLACK, BLACK, LIGHTGRAY, LIGHTGRAY, BLACK, WHITE, BLACK},
                                            {BLACK, LIGHTGRAY, LIGHTGRAY, BLACK, BLACK, LIGHTGRAY, BLACK, WHITE});

// Every class of a table is seen: its text stands out from its background,
// or it takes its parent's colours.
constexpr bool everyClassVisible(const Table& table) {
    for (const ClassColors& c : table)
        if (c != inherit && c[0] == c[1]) return false;
    return true;
}
static_assert(everyClassVisible(colourTable));
static_assert(everyClassVisible(monoTable));
static_assert(everyClassVisible(reverseTable));

}  // namespace

void loadBuiltInColors(int scheme) {
    const Table& table = scheme == MONO_SCHEME      ? monoTable
                         : scheme == REVERSE_SCHEME ? reverseTable
                                                    : colourTable;
    auto& cfg = kitfiles::configRecord();
    for (int cls = 0; cls < kitfiles::colorClasses; ++cls) cfg.setClassColors(cls, table[static_cast<std::size_t>(cls)]);
}

}  // namespace kit
