#include "disks/make_disks.h"

#include <cstdio>
#include <cstring>

#include "disks/driver_selection.h"
#include "disks/driver_state.h"
#include "disks/image_index.h"
#include "disks/write_disks.h"
#include "disks/momentary.h"
#include "platform/cd_image.h"
#include "tables/commands.h"

namespace disks {

namespace {

constexpr const char* noTextsMessage = "Malloc of buf failed!";
constexpr const char* noListsMessage = "Can not allocate memory for lists";
constexpr const char* parsingNotice = "Parsing Image file...\n     Please wait...";
constexpr const char* parseFailedMessage = "Couldn't parse file";
constexpr const char* lettersMissing = "You MUST enter both Floppy and CD-Rom Drive Letters!";
constexpr const char* lettersSame = "You MUST enter different Floppy and CD-Rom Drive Letters!";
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
    DriverChoices& choices = driverChoices();
    choices.releaseLists();
    for (platform::HeapPtr<SelectionList>* list : choices.lists()) {
        list->reset(platform::heapNew<SelectionList>());
        if (!*list) {
            choices.releaseLists();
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
    const char letter = driverChoices().cdromDrive[0];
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
    // A disc changed in its drive since the last run is read anew.
    platform::recheckCdImages();
    const bool parsed = parseIndex(texts);
    notice.close();
    if (parsed) return true;
    ErrorMessage(parseFailedMessage);
    driverChoices().releaseLists();
    return false;
}

void setNoDriver(platform::HeapBlock& selection, std::int16_t& index) {
    std::strcpy(selection.get(), noDriver);
    index = 0;
}

void chooseDrivers(WINDOW wnd) {
    DriverChoices& choices = driverChoices();
    if (YesNoBox("Do you have a SCSI card?")) ShowDialog(wnd, selectScsiDialog);
    else setNoDriver(choices.selScsi, choices.scsiIndex);
    if (YesNoBox("Do you have an ethernet card?")) ShowDialog(wnd, selectEthernetDialog);
    else setNoDriver(choices.selEth, choices.ethIndex);
    // Every machine is asked for its CD-ROM drive: the list offers None.
    ShowDialog(wnd, selectCDRomDialog);
}

}  // namespace

void makeDisks(WINDOW wnd) {
    RunTexts texts;
    if (!texts.take()) {
        ErrorMessage(noTextsMessage);
        return;
    }
    if (ShowDialog(wnd, makeDisksDialog) && ShowDialog(wnd, selectDrivesDialog)) {
        if (!makeNewLists()) {
            ErrorMessage(noListsMessage);
            return;
        }
        if (!readDriverLists(texts)) return;
        chooseDrivers(wnd);
        writeDisks(texts.indexPath.get());
    }
    ShowDialog(wnd, tolvaneInfoDialog);
}

namespace {

constexpr char upperLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// One drive typed for both: the floppies would be written over the CD they
// are read from. A drive letter names the same drive in either case.
bool sameDrive(const char* floppy, const char* cdrom) {
    return floppy[0] != '\0' && upperLetter(floppy[0]) == upperLetter(cdrom[0]);
}

}  // namespace

int SelectDrivesProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    DriverChoices& choices = driverChoices();
    const RequiredField letters[] = {
        {tables::ID_FLOPPYLETTER, choices.floppyDrive, driveTextSize},
        {tables::ID_CDROMLETTER, choices.cdromDrive, driveTextSize},
    };
    // Refused as an empty letter is: the letters are kept, the dialog stays.
    if (msg == COMMAND && CommandOf(p1) == ID_OK && p2 == 0) {
        for (const RequiredField& field : letters) GetControlText(wnd, field.command, field.buffer, field.size);
        if (sameDrive(choices.floppyDrive, choices.cdromDrive)) {
            RefuseWithStatus(wnd, lettersSame);
            return 0;
        }
    }
    return RequiredFieldsProc(letters, lettersMissing, wnd, msg, p1, p2);
}

// The introduction and the closing notice answer nothing of their own.
constexpr DialogUnit makeDisksDialog{tables::MakeDisksDlg, DefaultWndProc};
constexpr DialogUnit selectDrivesDialog{tables::SelectDrives, SelectDrivesProc};
constexpr DialogUnit tolvaneInfoDialog{tables::TolvaneInfo, DefaultWndProc};

}  // namespace disks
