#pragma once
// The handler and painter of every window class. Each handler passes what it
// does not handle on to its base class; kit/classes/class_table.cpp puts them
// in the class's row.
#include "kit/draw/canvas.h"
#include "kit/classes/class_table.h"
#include "kit/core/window.h"

namespace kit {

int normalProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int applicationProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int menuBarProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int popDownProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int statusBarProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int dialogProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int messageBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int buttonProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int textProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int editBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int listBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);
int textBoxProc(Window* wnd, MESSAGE msg, PARAM p1, PARAM p2);

// Paints a window as its class's row says.
void paintWindow(Window* wnd, Canvas& canvas);
// A plain window: its standard colour and, with HASBORDER, a frame.
void paintNormal(Window* wnd, Canvas& canvas);
void paintApplication(Window* wnd, Canvas& canvas);
void paintMenuBar(Window* wnd, Canvas& canvas);
void paintPopDown(Window* wnd, Canvas& canvas);
void paintStatusBar(Window* wnd, Canvas& canvas);
void paintDialog(Window* wnd, Canvas& canvas);
void paintButton(Window* wnd, Canvas& canvas);
void paintText(Window* wnd, Canvas& canvas);
void paintEditBox(Window* wnd, Canvas& canvas);
void paintListBox(Window* wnd, Canvas& canvas);
void paintTextBox(Window* wnd, Canvas& canvas);

// Where the cursor rests while a window of the class has the focus.
std::optional<CursorSpot> applicationCursor(const Window* wnd);
std::optional<CursorSpot> menuBarCursor(const Window* wnd);
std::optional<CursorSpot> popDownCursor(const Window* wnd);
std::optional<CursorSpot> dialogCursor(const Window* wnd);
std::optional<CursorSpot> buttonCursor(const Window* wnd);
std::optional<CursorSpot> editBoxCursor(const Window* wnd);
std::optional<CursorSpot> listBoxCursor(const Window* wnd);
std::optional<CursorSpot> textBoxCursor(const Window* wnd);

// Shared by the handlers.
Window* dialogOf(Window* control);
void notifyDialog(Window* control, int notice);
// Gives the window the focus (kit/classes/normal.cpp).
void setFocus(Window* wnd);
void notifyLine(Window* listBox, int notice);
void setEditText(Window* editBox, std::string_view text);
bool isFocusable(const Window* control);
void moveFocusInDialog(Window* dialog, int direction);
// A dialog of the given class (DIALOG, HELPBOX) from its table, run modally.
bool showDialogAs(CLASS cls, Window* parent, const DialogDef& dialog, WNDPROC proc);
// The pieces it is made of, for boxes and pop-ups that have no table.
Rect centredOnScreen(int height, int width);
Window* makeDialogWindow(CLASS cls, const char* title, Rect rect, Window* parent, WNDPROC proc);
// Runs a dialog or box window modally and puts it away; true when it ended with ID_OK.
bool runDialogWindow(Window* dlg);
void layoutApplication(Window* app);
// A new size of the screen: the window fills it, or as an icon stands at its
// bottom.
void fitApplicationToScreen(Window* app, int columns, int rows);
void openMenu(Window* menuBar, int index);
void closeMenus(Window* menuBar);
void openSystemMenu(Window* wnd);
// Puts a pull-down or the System Menu away and gives the focus back.
void dismissPopDown(Window* menu);
bool isActiveWindow(const Window* wnd);
// The F1 chain: control, dialog, class name.
void helpForControl(Window* control);
bool showHelpTopic(Window* wnd, const char* name);
void runDosShell(Window* app);
void closeApplication(Window* app);

}  // namespace kit
