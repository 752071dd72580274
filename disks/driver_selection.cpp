#include "disks/driver_selection.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "disks/driver_state.h"
#include "tables/commands.h"

namespace disks {

namespace {

// What tells one driver dialog from the others.
struct DriverKind {
    int editCommand;
    int listCommand;
    platform::HeapPtr<SelectionList> DriverChoices::*list;  // null inside: no list read yet
    platform::HeapBlock DriverChoices::*selection;          // selectionBufferSize bytes
    std::int16_t DriverChoices::*index;
    const char* refusal;
};

enum Kind { Scsi, Ethernet, CdRom };

constexpr std::array<DriverKind, 3> driverKinds{{
    {tables::ID_SELECTSCSI, tables::ID_SCSIDEVICE, &DriverChoices::scsiList, &DriverChoices::selScsi,
     &DriverChoices::scsiIndex, "You MUST enter a Scsi Device or None!"},
    {tables::ID_SELECTETH, tables::ID_ETHDEVICE, &DriverChoices::ethList, &DriverChoices::selEth,
     &DriverChoices::ethIndex, "You MUST enter an Ethernet Device or None!"},
    {tables::ID_SELECTCDROM, tables::ID_CDROMDEVICE, &DriverChoices::cdList, &DriverChoices::selCD,
     &DriverChoices::cdIndex, "You MUST enter a CD-Rom Device or None!"},
}};

char* selectionText(const DriverKind& kind) { return (driverChoices().*kind.selection).get(); }
SelectionList* driverList(const DriverKind& kind) { return (driverChoices().*kind.list).get(); }

// The edit box always shows the selection buffer after the list box wrote it.
void mirrorSelection(const DriverKind& kind, WINDOW dlg) {
    SetControlText(dlg, kind.editCommand, selectionText(kind));
}

// The refusal stands on the application window's status bar until the
// dialog closes; one driver dialog is open at a time.
bool refusalShown = false;

void clearRefusal(WINDOW dlg) {
    if (!refusalShown) return;
    refusalShown = false;
    SendMsg(GetParent(dlg), ADDSTATUS, 0, 0);
}

void copyListSelection(const DriverKind& kind, WINDOW dlg) {
    GetListText(dlg, selectionText(kind), selectionBufferSize, kind.listCommand);
}

void fillDialog(const DriverKind& kind, WINDOW dlg) {
    WINDOW listBox = ControlWindow(dlg, kind.listCommand);
    AddAttribute(listBox, VSCROLLBAR);
    mirrorSelection(kind, dlg);
    if (SelectionList* list = driverList(kind))
        for (const char* text = listFirst(list); text; text = listNext(list))
            SendMsg(listBox, ADDTEXT, reinterpret_cast<PARAM>(text), 0);
    SendMsg(listBox, SHOW_WINDOW, 0, 0);
}

// The position of the selection in its list, counted from 0; -1 when it is
// not listed. Exact comparison: case and blanks count.
int lookUp(const DriverKind& kind) {
    SelectionList* list = driverList(kind);
    if (!list) return -1;
    int position = 0;
    for (const char* text = listFirst(list); text; text = listNext(list), ++position)
        if (std::strcmp(text, selectionText(kind)) == 0) return position;
    return -1;
}

// OK: what stands in the edit box is the user's choice, typed or taken from
// the list. True when it is listed; a refused text leaves the buffer as it
// was, so a later Cancel keeps the line last highlighted.
bool acceptChoice(const DriverKind& kind, WINDOW dlg) {
    std::array<char, selectionBufferSize> before{};
    std::memcpy(before.data(), selectionText(kind), before.size());
    GetControlText(dlg, kind.editCommand, selectionText(kind), selectionBufferSize);
    const int position = lookUp(kind);
    if (position < 0) {
        std::memcpy(selectionText(kind), before.data(), before.size());
        RefuseWithStatus(dlg, kind.refusal);
        refusalShown = true;
        return false;
    }
    // The index is a 16-bit record; a position beyond it keeps the last one.
    constexpr int lastIndex = std::numeric_limits<std::int16_t>::max();
    driverChoices().*kind.index = static_cast<std::int16_t>(position < lastIndex ? position : lastIndex);
    return true;
}

void listNotice(const DriverKind& kind, WINDOW dlg, PARAM notice) {
    switch (notice) {
    case ENTERFOCUS:
    case LB_SELECTION:
        copyListSelection(kind, dlg);
        mirrorSelection(kind, dlg);
        break;
    case LB_CHOOSE:
        // A chosen line is accepted and closes the dialog in one step.
        copyListSelection(kind, dlg);
        mirrorSelection(kind, dlg);
        SendMsg(dlg, COMMAND, ID_OK, 0);
        break;
    default: break;
    }
}

int driverDialogProc(const DriverKind& kind, WINDOW dlg, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == INITIATE_DIALOG) {
        fillDialog(kind, dlg);
    } else if (msg == COMMAND) {
        const int command = CommandOf(p1);
        if (command == kind.listCommand) listNotice(kind, dlg, p2);
        else if (command == ID_OK && p2 == 0 && !acceptChoice(kind, dlg)) return 0;
        // The dialog closes: its refusal goes from the status bar.
        if ((command == ID_OK || command == ID_CANCEL) && p2 == 0) clearRefusal(dlg);
    }
    return DefaultWndProc(dlg, msg, p1, p2);
}

}  // namespace

int SelectScsiProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    return driverDialogProc(driverKinds[Scsi], wnd, msg, p1, p2);
}

int SelectEthernetProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    return driverDialogProc(driverKinds[Ethernet], wnd, msg, p1, p2);
}

int SelectCDRomProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    return driverDialogProc(driverKinds[CdRom], wnd, msg, p1, p2);
}

constexpr DialogUnit selectScsiDialog{tables::SelectScsiDlg, SelectScsiProc};
constexpr DialogUnit selectEthernetDialog{tables::SelectEthernetDlg, SelectEthernetProc};
constexpr DialogUnit selectCDRomDialog{tables::SelectCDRomDlg, SelectCDRomProc};

}  // namespace disks
