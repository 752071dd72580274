#pragma once
// The window kit's surface, named as the program calls it: windows, window
// procedures, messages, menu and dialog tables, message boxes.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "kit/terminal/keys.h"
#include "platform/process.h"

using PARAM = std::intptr_t;

namespace kit { struct Window; }
using WINDOW = kit::Window*;

enum MESSAGE : int {
    START, STOP, COMMAND,
    CREATE_WINDOW, SHOW_WINDOW, HIDE_WINDOW, CLOSE_WINDOW,
    SETFOCUS, PAINT, BORDER, TITLE,
    ADDTEXT, CLEARTEXT, SETTEXT,
    LB_SELECTION, LB_CHOOSE,
    INITIATE_DIALOG, ENTERFOCUS, LEAVEFOCUS,
    DISPLAY_HELP, ADDSTATUS,
    KEYBOARD,        // p1 key code
    LEFT_BUTTON,     // p1 column, p2 line (screen)
    DOUBLE_CLICK,    // p1 column, p2 line
    MOUSE_MOVED,     // p1 column, p2 line, with the button held
    BUTTON_RELEASED, // p1 column, p2 line
    MOUSE_WHEEL,     // p1 notches, negative up; to the window under the pointer
    CLOCKTICK,
    ENDDIALOG,       // p1 the command that ends it
    MESSAGE_COUNT
};

// Window classes, in the order of the configuration record's colour table.
enum CLASS : int {
    NORMAL, APPLICATION, TEXTBOX, LISTBOX, EDITBOX, MENUBAR, POPDOWNMENU,
    PICTUREBOX, DIALOG, BOX, BUTTON, COMBOBOX, TEXT, RADIOBUTTON, CHECKBOX,
    SPINBUTTON, ERRORBOX, MESSAGEBOX, HELPBOX, STATUSBAR, TITLEBAR, DUMMY,
    CLASS_COUNT
};

// Attribute word bits. The first five are the ones the program asks for.
enum : int {
    MOVEABLE = 0x0002,
    SIZEABLE = 0x0004,
    MINMAXBOX = 0x0400,
    HASBORDER = 0x4000,
    HASSTATUSBAR = 0x8000,
    // Added by the kit.
    HASMENUBAR = 0x0001,
    HASTITLEBAR = 0x0008,
    CONTROLBOX = 0x0010,
    VISIBLE = 0x0020,
    SAVESELF = 0x0040,
    VSCROLLBAR = 0x0080,
    SHADOW = 0x0100,
};

using WNDPROC = int (*)(WINDOW, MESSAGE, PARAM, PARAM);

// Command identifiers of the kit itself. The standard ones are also the
// program's: its buttons and menu selections send them, and the kit's
// dialogs, message boxes and application window answer them.
enum : int {
    ID_DOS = 7,
    ID_EXIT = 8,
    ID_OK = 51,
    ID_CANCEL = 52,
    ID_HELP = 53,
    ID_SYSRESTORE = 200, ID_SYSMOVE, ID_SYSSIZE, ID_SYSMINIMIZE, ID_SYSMAXIMIZE, ID_SYSCLOSE,
};

// The command identifier a COMMAND carries in the low 16 bits of p1.
constexpr int CommandOf(PARAM p1) { return static_cast<int>(p1 & 0xFFFF); }

// ---- Menu tables ----------------------------------------------------------

struct MenuItemDef {
    const char* title;     // "~" marks the hot key; "\xC4" alone is a separator
    int command;
    int accelerator;       // kit key code, 0 for none
    int attrib;            // 0: enabled, no toggle
    const char* help;      // help name, nullptr for none
};

struct PullDownDef {
    const char* title;
    void (*prepare)(WINDOW, const PullDownDef*);  // nullptr for none
    const char* statusText;
    int cascade;           // -1: not cascaded
    int selection;         // highlighted when it opens
    std::span<const MenuItemDef> items;
};

struct MenuBarDef {
    std::span<const PullDownDef> menus;
};

inline constexpr const char* menuSeparator = "\xC4";

// ---- Dialog tables --------------------------------------------------------

struct ControlDef {
    CLASS cls;             // TEXT, EDITBOX, LISTBOX or BUTTON
    int x, y, h, w;        // column and line from the dialog's top left corner
    const char* text;      // nullptr for none
    int command;
    const char* help;
    int enabled = 1;
};

struct DialogDef {
    const char* helpName;
    const char* title;
    int x, y, h, w;        // -1 for x or y centres the dialog on the screen
    std::span<const ControlDef> controls;
};

// The operations follow, each group under the file that defines it.

// ---- kit/loop/start.cpp -------------------------------------------------------
// Starts the kit on the terminal chosen with kit::useTerminal (the tty
// terminal, driven through terminfo, when none was chosen). False when no terminal can be had.
bool StartKit();
// The exit status that a run whose StartKit failed ends with: 0 when there
// was no terminal at all; cannotDriveTerminal when there was one of a type
// the kit cannot drive (unknown, or without cursor addressing), which
// StartKit has then said in one line on standard error.
inline constexpr int cannotDriveTerminal = 3;
int StartKitStatus();
void SetArguments(int argc, char** argv);
void SetAppName(const char* name);
int LoadSettings();

// ---- kit/loop/make_window.cpp -------------------------------------------------
WINDOW MakeWindow(CLASS cls, const char* title, int left, int top, int height, int width,
                  const MenuBarDef* menu, WINDOW parent, WNDPROC proc, int attrib);

// ---- kit/core/window.cpp ------------------------------------------------------
// Facts about a window the program may ask.
WINDOW GetParent(WINDOW wnd);
CLASS GetClass(WINDOW wnd);

// ---- kit/core/attributes.cpp --------------------------------------------------
void AddAttribute(WINDOW wnd, int attrib);
void ClearAttribute(WINDOW wnd, int attrib);

// ---- kit/classes/messages.cpp -------------------------------------------------
int SendMsg(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
void PostMsg(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);
int DefaultWndProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2);

// ---- kit/loop/queue.cpp -------------------------------------------------------
bool DispatchMessages();

// ---- kit/help/help_state.cpp --------------------------------------------------
void LoadHelp();

// ---- kit/help/help_window.cpp -------------------------------------------------
// Shows the named help topic for the window; true when it was shown (or a
// help window is open already), false when no topic or file was found.
bool ShowHelpTopic(WINDOW wnd, const char* name);

// ---- kit/dialogs/dialog_api.cpp --------------------------------------------------
// Shows the dialog and returns when it ends: true when it ended with ID_OK.
// Every dialog is modal, whatever modal says (the program passes non-zero);
// the kit has no dialog that stays open beside the application window.
bool ShowDialog(WINDOW parent, const DialogDef& dialog, int modal, WNDPROC proc);
// One dialog as one unit: its table and the procedure that answers it,
// paired once beside the procedure so that no caller pairs them by hand.
struct DialogUnit {
    const DialogDef& table;
    WNDPROC proc;
};
// Shows the unit's table with its procedure, as ShowDialog does.
bool ShowDialog(WINDOW parent, const DialogUnit& dialog);
WINDOW ControlWindow(WINDOW dialog, int command);
// Copies at most size-1 characters of the control's text, terminated.
void GetControlText(WINDOW dialog, int command, char* buffer, int size);
void SetControlText(WINDOW dialog, int command, const char* text);
// An edit box takes at most this many characters from then on.
void SetEditLimit(WINDOW dialog, int command, int characters);
// Copies the list box's selected line; copies nothing when none is selected.
void GetListText(WINDOW dialog, char* buffer, int size, int command);

// ---- kit/dialogs/boxes.cpp -------------------------------------------------------
enum class MessageKind { Information, Question, Error };
// Information: title and "   OK   ". Question: no title, "  Yes   " / "   No   ",
// Y and N keys. Error: title "Error", error colours. True only when closed by
// the first button. A line wider than the screen leaves room for is wrapped
// at its last blank that fits.
bool ShowMessage(WINDOW parent, const char* title, const char* text, MessageKind kind);
bool MessageBox(const char* title, const char* text);
bool YesNoBox(const char* text);
bool ErrorMessage(const char* text);
// An untitled framed notice; stays until sent CLOSE_WINDOW.
WINDOW ShowMomentary(const char* text);
// Replaces one line of a notice (counted from 0) and puts on the terminal
// what changed; the notice keeps its size, a longer text is cut.
void SetMomentaryLine(WINDOW notice, int line, const char* text);
// Drops what was typed before now, so that only a key pressed after the next
// question is on the screen answers it.
void FlushTypeAhead();

// ---- kit/loop/child_run.cpp --------------------------------------------------
// The platform's program runs with the kit holding the terminal: it goes to
// the child and comes back repainted, what the user does meanwhile is
// answered, and nothing starts once the run is ending.
int RunProgram(std::string_view dosProgram, std::span<const std::string_view> args);
platform::ProgramEnd RunProgramTold(std::string_view dosProgram, std::span<const std::string_view> args);
platform::ProgramEnd RunReportingProgram(const std::optional<platform::ProgramChoice>& choice,
                                         std::span<const std::string_view> args,
                                         const std::function<void(std::string_view)>& onReport);

// ---- kit/dialogs/required_fields.cpp ---------------------------------------------
// Refuses what the user gave a dialog: the text goes to the status bar of
// the dialog's parent (the application window) and the dialog stays open.
void RefuseWithStatus(WINDOW dialog, const char* text);
// An edit field the user must fill, and the buffer of size bytes that
// presets it and keeps what was typed.
struct RequiredField {
    int command;
    char* buffer;
    int size;
};
// The procedure of a dialog whose fields must all be filled. Made: each
// field takes at most what its buffer holds and shows it. OK (not a focus
// notice): each field is copied back to its buffer, and while any is empty
// the OK is refused with the refusal text. Everything else is the dialog's
// default handling.
int RequiredFieldsProc(std::span<const RequiredField> fields, const char* refusal, WINDOW wnd,
                       MESSAGE msg, PARAM p1, PARAM p2);
