/*
 * Answers questions about a window class from a constant table, indexed by the class number, and
 * from an optional set of added rows. classRow is the one lookup; hasTrait and colourClassOf go
 * through it, so added classes work there like built-in ones. The built-in rows are checked at
 * compile time. Added rows are not, which is why the lookup compares their class number and the
 * walk along the bases counts its steps. addClasses changes state shared by all these lookups.
 */
#include "kit/classes/class_table.h"

#include <array>
#include <string_view>

#include "kit/classes/classes.h"
#include "kitfiles/config.h"

namespace kit {
namespace {

// Every class but the text line can take the focus in a dialog; the controls
// that report to their dialog are the list box, the edit box and the button.
constexpr int CONTROL = FOCUSABLE | NOTIFIES_DIALOG;
constexpr int BOXLIKE = DIALOG_LIKE | FOCUSABLE;

// A row's position is its index, so a new class needs its row at the same place here as in CLASS.
// Bases can chain: ERRORBOX leads to MESSAGEBOX, then DIALOG, then NORMAL.
constexpr std::array<ClassRow, CLASS_COUNT> classTable{{
    // class        base        handler          painter            name
    {NORMAL,        NORMAL,     normalProc,      paintNormal,       "NORMAL",      FOCUSABLE},
    {APPLICATION,   NORMAL,     applicationProc, paintApplication,  "APPLICATION", FOCUSABLE},
    {TEXTBOX,       NORMAL,     textBoxProc,     paintTextBox,      "TEXTBOX",     FOCUSABLE},
    {LISTBOX,       NORMAL,     listBoxProc,     paintListBox,      "LISTBOX",     CONTROL},
    {EDITBOX,       NORMAL,     editBoxProc,     paintEditBox,      "EDITBOX",     CONTROL},
    {MENUBAR,       NORMAL,     menuBarProc,     paintMenuBar,      "MENUBAR",     FOCUSABLE},
    {POPDOWNMENU,   NORMAL,     popDownProc,     paintPopDown,      "POPDOWNMENU", FOCUSABLE},
    {PICTUREBOX,    NORMAL,     normalProc,      paintNormal,       "PICTUREBOX",  FOCUSABLE},
    {DIALOG,        NORMAL,     dialogProc,      paintDialog,       "DIALOG",      BOXLIKE},
    {BOX,           NORMAL,     normalProc,      paintNormal,       "BOX",         FOCUSABLE},
    {BUTTON,        NORMAL,     buttonProc,      paintButton,       "BUTTON",      CONTROL},
    {COMBOBOX,      NORMAL,     normalProc,      paintNormal,       "COMBOBOX",    FOCUSABLE},
    {TEXT,          NORMAL,     textProc,        paintText,         "TEXT",        0},
    {RADIOBUTTON,   NORMAL,     normalProc,      paintNormal,       "RADIOBUTTON", FOCUSABLE},
    {CHECKBOX,      NORMAL,     normalProc,      paintNormal,       "CHECKBOX",    FOCUSABLE},
    {SPINBUTTON,    NORMAL,     normalProc,      paintNormal,       "SPINBUTTON",  FOCUSABLE},
    {ERRORBOX,      MESSAGEBOX, messageBoxProc,  paintDialog,       "ERRORBOX",    BOXLIKE},
    {MESSAGEBOX,    DIALOG,     messageBoxProc,  paintDialog,       "MESSAGEBOX",  BOXLIKE},
    {HELPBOX,       DIALOG,     dialogProc,      paintDialog,       "HELPBOX",     BOXLIKE},
    {STATUSBAR,     NORMAL,     statusBarProc,   paintStatusBar,    "STATUSBAR",   FOCUSABLE},
    {TITLEBAR,      NORMAL,     normalProc,      paintNormal,       "TITLEBAR",    FOCUSABLE},
    {DUMMY,         NORMAL,     normalProc,      paintNormal,       "DUMMY",       FOCUSABLE},
}};

// A row written short lacks its name (a handler or painter in the wrong place
// does not compile).
constexpr bool rowsComplete() {
    for (int i = 0; i < CLASS_COUNT; ++i) {
        const ClassRow& row = classTable[static_cast<std::size_t>(i)];
        // A row left out leaves an empty one at the end of the array, and its null name fails
        // here. A row out of place fails on the class number.
        if (row.cls != i || !row.name || !*row.name) return false;
        // Comparing with the earlier rows alone still covers each pair of names once.
        for (int j = 0; j < i; ++j)
            if (std::string_view(row.name) == classTable[static_cast<std::size_t>(j)].name) return false;
    }
    return true;
}
static_assert(rowsComplete(), "one row per class, in the order of CLASS, each with a name of its own");

// Following its bases, every class reaches one the configuration record has
// colours for.
constexpr bool basesReachRecordColours() {
    for (int i = 0; i < CLASS_COUNT; ++i) {
        int cls = i, steps = 0;
        // A class below colorClasses has colours of its own and ends the walk. The step count ends
        // it for bases that form a circle, and the test after the loop then rejects them.
        while (cls >= kitfiles::colorClasses && steps++ < CLASS_COUNT)
            cls = classTable[static_cast<std::size_t>(cls)].base;
        if (cls >= kitfiles::colorClasses || cls < 0) return false;
    }
    return true;
}
static_assert(basesReachRecordColours());

// Empty until addClasses is called. It is a view and holds no rows itself.
std::span<const ClassRow> addedRows;

}  // namespace

// Added classes are numbered on from the table: CLASS_COUNT + 2 is looked up in addedRows[2] and
// accepted only if that row names the same class. Negative and unknown numbers get the NORMAL row,
// so callers need not test for a missing one.
const ClassRow& classRow(CLASS cls) {
    if (cls >= 0 && cls < CLASS_COUNT) return classTable[static_cast<std::size_t>(cls)];
    if (cls >= CLASS_COUNT) {
        const auto added = static_cast<std::size_t>(cls - CLASS_COUNT);
        if (added < addedRows.size() && addedRows[added].cls == cls) return addedRows[added];
    }
    return classTable[NORMAL];
}

// A null window has no traits, so callers can pass one without a test.
bool hasTrait(const Window* wnd, int trait) {
    return wnd && (classRow(wnd->cls).traits & trait) != 0;
}

CLASS colourClassOf(CLASS cls) {
    const std::size_t limit = CLASS_COUNT + addedRows.size();
    for (std::size_t steps = 0; cls >= kitfiles::colorClasses || cls < 0; ++steps) {
        // A chain without a circle visits each class at most once, so more steps than there are
        // classes prove that the bases repeat.
        if (steps > limit) return NORMAL;  // bases that run in a circle
        // A negative class also ends well: classRow gives the NORMAL row, whose base is NORMAL
        // itself, number 0.
        cls = classRow(cls).base;
    }
    return cls;
}

// The new span replaces the earlier one as a whole; rows from two calls do not add up.
void addClasses(std::span<const ClassRow> rows) { addedRows = rows; }

}  // namespace kit
