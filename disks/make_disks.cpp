#include "disks/make_disks.h"

#include <cstdio>
#include <cstring>

#include "app/shared_state.h"
#include "disks/driver_dialogs.h"
#include "disks/image_index.h"
#include "disks/write_disks.h"
#include "disks/momentary.h"
#include "tables/commands.h"
#include "tables/driver_dialogs.h"
#include "tables/make_disks_dialogs.h"

namespace {

constexpr const char* noTextsMessage = "Malloc of buf failed!";
constexpr const char* noListsMessage = "Can not allocate memory for lists";
constexpr const char* parsingNotice = "Parsing Image file...\n     Please wait...";
constexpr const char* parseFailedMessage = "Couldn't parse file";
constexpr const char* lettersMissing = "You MUST enter both Floppy and CD-Rom Drive Letters!";
constexpr const char* noDriver = " None";
constexpr const char* cannotOpen = "Can not open\n";

// The three texts of one run, released together when the run ends.
struct RunTexts {
    platform::HeapBlock versionPath, versionLine, indexPath;

    bool take() {
        for (platform::HeapBlock* text : {&versionPath, &versionLine, &indexPath}) {
            *text = platform::heapTake(lineBufferSize, true);
            if (!*text) return false;
        }
        return true;
    }
};


// Three new, empty lists in place of any earlier ones; none at all when the
// heap cannot give all three.
bool makeNewLists() {
    releaseDriverLists();
    for (platform::HeapPtr<SelectionList>* list : {&scsiList, &ethList, &cdList}) {
        list->reset(platform::heapNew<SelectionList>());
        if (!*list) {
            releaseDriverLists();
            return false;
        }
        listInit(list->get());
    }
    return true;
}

// The version file names the directory of the index. One that cannot be
// read is reported like an index that cannot be opened; the run then ends as
// a failed reading does.
bool parseIndex(RunTexts& texts) {
    const char letter = cdromDrive[0];
    buildVersionPath(texts.versionPath.get(), texts.versionPath.size(), letter);
    if (!readVersionText(texts.versionPath.get(), texts.versionLine.get(), lineBufferSize)) {
        // The line buffer holds nothing now: it carries the message.
        std::snprintf(texts.versionLine.get(), texts.versionLine.size(), "%s%s", cannotOpen,
                      texts.versionPath.get());
        ErrorMessage(texts.versionLine.get());
        return false;
    }
    buildIndexPath(texts.indexPath.get(), texts.indexPath.size(), letter, texts.versionLine.get());
    return parseFile(texts.indexPath.get()) != 0;
}

// The lists filled from the CD, or none and the failure told.
bool readDriverLists(RunTexts& texts) {
    Momentary notice(parsingNotice);
    const bool parsed = parseIndex(texts);
    notice.close();
    if (parsed) return true;
    ErrorMessage(parseFailedMessage);
    releaseDriverLists();
    return false;
}

void setNoDriver(platform::HeapBlock& selection, std::int16_t& index) {
    std::strcpy(selection.get(), noDriver);
    index = 0;
}

void chooseDrivers(WINDOW wnd) {
    if (YesNoBox("Do you have a SCSI card?")) ShowDialog(wnd, SelectScsiDlg, 1, SelectScsiProc);
    else setNoDriver(selScsi, scsiIndex);
    if (YesNoBox("Do you have an ethernet card?")) ShowDialog(wnd, SelectEthernetDlg, 1, SelectEthernetProc);
    else setNoDriver(selEth, ethIndex);
    // Every machine is asked for its CD-ROM drive: the list offers None.
    ShowDialog(wnd, SelectCDRomDlg, 1, SelectCDRomProc);
}

}  // namespace

void makeDisks(WINDOW wnd) {
    RunTexts texts;
    if (!texts.take()) {
        ErrorMessage(noTextsMessage);
        return;
    }
    if (ShowDialog(wnd, MakeDisksDlg, 1, DefaultWndProc) && ShowDialog(wnd, SelectDrives, 1, SelectDrivesProc)) {
        if (!makeNewLists()) {
            ErrorMessage(noListsMessage);
            return;
        }
        if (!readDriverLists(texts)) return;
        chooseDrivers(wnd);
        writeDisks(texts.indexPath.get());
    }
    ShowDialog(wnd, TolvaneInfo, 1, DefaultWndProc);
}

int SelectDrivesProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == CREATE_WINDOW) {
        const int result = DefaultWndProc(wnd, msg, p1, p2);
        SetControlText(wnd, ID_FLOPPYLETTER, floppyDrive);
        SetControlText(wnd, ID_CDROMLETTER, cdromDrive);
        return result;
    }
    // Focus notices of the OK button are no OK.
    if (msg == COMMAND && (p1 & 0xFFFF) == ID_OK && p2 == 0) {
        GetControlText(wnd, ID_FLOPPYLETTER, floppyDrive, driveTextSize);
        GetControlText(wnd, ID_CDROMLETTER, cdromDrive, driveTextSize);
        if (floppyDrive[0] == '\0' || cdromDrive[0] == '\0') {
            SendMsg(GetParent(wnd), ADDSTATUS, reinterpret_cast<PARAM>(lettersMissing), 0);
            return 0;
        }
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}
