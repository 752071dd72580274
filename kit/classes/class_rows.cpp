// The kit's window classes, one row each.
#include "kit/classes/class_rows.h"

#include <array>
#include <string_view>

#include "kit/classes/application.h"
#include "kit/classes/button.h"
#include "kit/classes/dialog.h"
#include "kit/classes/editbox.h"
#include "kit/classes/listbox.h"
#include "kit/classes/menubar.h"
#include "kit/classes/msgbox.h"
#include "kit/classes/normal.h"
#include "kit/classes/popdown.h"
#include "kit/classes/statusbar.h"
#include "kit/classes/text.h"
#include "kit/classes/textbox.h"
#include "kitfiles/config.h"

namespace kit {
namespace {

// Every class but the text line can take the focus in a dialog; the controls
// that report to their dialog are the list box, the edit box and the button.
constexpr int CONTROL = FOCUSABLE | NOTIFIES_DIALOG;
constexpr int BOXLIKE = DIALOG_LIKE | FOCUSABLE;

constexpr std::array<ClassRow, CLASS_COUNT> classTable{{
    // class      base        handler          painter            name           traits     cursor             record (none: its base's)
    {NORMAL,       NORMAL,     normalProc,      paintNormal,       "NORMAL",      FOCUSABLE, nullptr, nullptr},
    {APPLICATION,  NORMAL,     applicationProc, paintApplication,  "APPLICATION", FOCUSABLE, applicationCursor, &recordKind<ApplicationRecord>},
    {TEXTBOX,      NORMAL,     textBoxProc,     paintTextBox,      "TEXTBOX",     FOCUSABLE, textBoxCursor, &recordKind<TextBoxRecord>},
    {LISTBOX,      NORMAL,     listBoxProc,     paintListBox,      "LISTBOX",     CONTROL,   listBoxCursor, &recordKind<ListBoxRecord>},
    {EDITBOX,      NORMAL,     editBoxProc,     paintEditBox,      "EDITBOX",     CONTROL,   editBoxCursor, &recordKind<EditBoxRecord>},
    {MENUBAR,      NORMAL,     menuBarProc,     paintMenuBar,      "MENUBAR",     FOCUSABLE, menuBarCursor, &recordKind<MenuBarRecord>},
    {POPDOWNMENU,  NORMAL,     popDownProc,     paintPopDown,      "POPDOWNMENU", FOCUSABLE, popDownCursor, &recordKind<PopDownRecord>},
    {PICTUREBOX,   NORMAL,     normalProc,      paintNormal,       "PICTUREBOX",  FOCUSABLE, nullptr, nullptr},
    {DIALOG,       NORMAL,     dialogProc,      paintDialog,       "DIALOG",      BOXLIKE,   dialogCursor, &recordKind<DialogRecord>},
    {BOX,          NORMAL,     normalProc,      paintNormal,       "BOX",         FOCUSABLE, nullptr, nullptr},
    {BUTTON,       NORMAL,     buttonProc,      paintButton,       "BUTTON",      CONTROL,   buttonCursor, &recordKind<ButtonRecord>},
    {COMBOBOX,     NORMAL,     normalProc,      paintNormal,       "COMBOBOX",    FOCUSABLE, nullptr, nullptr},
    {TEXT,         NORMAL,     textProc,        paintText,         "TEXT",        0,         nullptr, &recordKind<TextRecord>},
    {RADIOBUTTON,  NORMAL,     normalProc,      paintNormal,       "RADIOBUTTON", FOCUSABLE, nullptr, nullptr},
    {CHECKBOX,     NORMAL,     normalProc,      paintNormal,       "CHECKBOX",    FOCUSABLE, nullptr, nullptr},
    {SPINBUTTON,   NORMAL,     normalProc,      paintNormal,       "SPINBUTTON",  FOCUSABLE, nullptr, nullptr},
    {ERRORBOX,     MESSAGEBOX, messageBoxProc,  paintDialog,       "ERRORBOX",    BOXLIKE,   dialogCursor, nullptr},
    {MESSAGEBOX,   DIALOG,     messageBoxProc,  paintDialog,       "MESSAGEBOX",  BOXLIKE,   dialogCursor, &recordKind<MessageBoxRecord>},
    {HELPBOX,      DIALOG,     dialogProc,      paintDialog,       "HELPBOX",     BOXLIKE,   dialogCursor, nullptr},
    {STATUSBAR,    NORMAL,     statusBarProc,   paintStatusBar,    "STATUSBAR",   FOCUSABLE, nullptr, nullptr},
    {TITLEBAR,     NORMAL,     normalProc,      paintNormal,       "TITLEBAR",    FOCUSABLE, nullptr, nullptr},
    {DUMMY,        NORMAL,     normalProc,      paintNormal,       "DUMMY",       FOCUSABLE, nullptr, nullptr},
}};

// A row written short lacks its name (a handler or painter in the wrong place
// does not compile).
constexpr bool rowsComplete() {
    for (int i = 0; i < CLASS_COUNT; ++i) {
        const ClassRow& row = classTable[static_cast<std::size_t>(i)];
        if (row.cls != i || !row.name || !*row.name) return false;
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
        while (cls >= kitfiles::colorClasses && steps++ < CLASS_COUNT)
            cls = classTable[static_cast<std::size_t>(cls)].base;
        if (cls >= kitfiles::colorClasses || cls < 0) return false;
    }
    return true;
}
static_assert(basesReachRecordColours());

}  // namespace

std::span<const ClassRow> kitClassRows() { return classTable; }

}  // namespace kit
