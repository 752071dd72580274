#include "disks/write_disks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "disks/driver_state.h"
#include "disks/image_index.h"
#include "disks/momentary.h"
#include "disks/writer_report.h"
#include "kit/kit.h"
#include "platform/process.h"
#include "platform/program_choice.h"

namespace disks {

namespace {

constexpr const char* noTextsMessage = "Malloc of buf failed!";
constexpr const char* noFieldsMessage =
    "Malloc of cScsiDriver, cEthDriver, cCDDriver or cNumber failed!";
constexpr const char* noMatchMessage = "Couldn't determine image number.";
constexpr const char* determiningNotice = "Determining Image Number...\n     Please wait...";
constexpr char cannotOpen[] = "Can not open\n";
constexpr const char* createdTitle = "Tolvane Utility";
constexpr const char* createdMessage = "Disk Created Successfully";
constexpr const char* failedMessage = "Disk NOT created successfully";
constexpr const char* skippedTitle = "Make Disks";

constexpr std::size_t rawritePathSize = 30;
constexpr std::size_t argumentSize = lineBufferSize;
// Room for the whole message whatever path it names (a path is at most a
// line buffer long).
constexpr std::size_t errorTextSize = sizeof cannotOpen - 1 + lineBufferSize;

// One floppy of the three. A boot floppy's image depends on the choices and
// the version; the other two are the same for every machine.
struct FloppyStep {
    const char* question;
    const char* skipped;
    const char* writingNotice;
    const char* fixedImage;  // null: the boot image
};

constexpr std::array<FloppyStep, 3> floppySteps{{
    {"Please insert the 'Tolvane Boot' disk\nPress Yes to create boot disk image",
     "Not creating boot disk image", "Writing disk...\n     Please wait...", nullptr},
    {"Please insert the 'Tolvane Root' disk \nPress Yes to create the root disk image",
     "Not creating root disk image", "Writing disk...\n      Please wait...", "rootdisk.img"},
    {"Please insert the 'Tolvane Recovery' disk \nPress Yes to create rescue disk image",
     "Not creating rescue disk image", "Writing disk...\n      Please wait...", "rescue.img"},
}};

// The texts of one call, released together when it returns.
struct WriteTexts {
    platform::HeapBlock rawritePath, line, versionPath, errorText;

    bool take() {
        rawritePath = platform::heapTake(rawritePathSize, true);
        line = rawritePath ? platform::heapTake(lineBufferSize, true) : platform::HeapBlock{};
        versionPath = line ? platform::heapTake(lineBufferSize, true) : platform::HeapBlock{};
        errorText = versionPath ? platform::heapTake(errorTextSize, true) : platform::HeapBlock{};
        return static_cast<bool>(errorText);
    }
};

// The two argument texts of one floppy: the image path and the drive.
struct ToolArguments {
    platform::HeapBlock image, drive;

    bool take() {
        image = platform::heapTake(argumentSize, true);
        drive = image ? platform::heapTake(argumentSize, true) : platform::HeapBlock{};
        return static_cast<bool>(drive);
    }
};

void reportCannotOpen(const WriteTexts& texts, const char* path) {
    std::snprintf(texts.errorText.get(), texts.errorText.size(), "%s%s", cannotOpen, path);
    ErrorMessage(texts.errorText.get());
}

// The image number, or -1 after the failure was told.
std::int16_t chooseImage(const WriteTexts& texts, const char* indexPath) {
    std::int16_t imageNumber = -1;
    Momentary notice(determiningNotice);
    const DriverChoices& choices = driverChoices();
    const ScanResult result = scanImageNumber(indexPath, choices.selScsi.get(), choices.selEth.get(),
                                              choices.selCD.get(), imageNumber);
    notice.close();
    // Keys pressed while the index was read answer none of the questions.
    FlushTypeAhead();
    switch (result) {
    case ScanResult::Matched: return imageNumber;
    case ScanResult::CannotOpen: reportCannotOpen(texts, indexPath); break;
    case ScanResult::OutOfMemory: ErrorMessage(noFieldsMessage); break;
    case ScanResult::NoMatch: ErrorMessage(noMatchMessage); break;
    }
    return -1;
}

// The image path of a floppy. The boot image's directory is the version
// read again now; false when that cannot be read (already told).
bool buildImageArgument(const FloppyStep& step, const WriteTexts& texts, std::int16_t imageNumber,
                        char* image) {
    const char letter = driverChoices().cdromDrive[0];
    if (step.fixedImage) {
        std::snprintf(image, argumentSize, "%c:\\images\\%s", letter, step.fixedImage);
        return true;
    }
    if (!readVersionText(texts.versionPath.get(), texts.line.get(), lineBufferSize)) {
        reportCannotOpen(texts, texts.versionPath.get());
        return false;
    }
    // Four digits with leading zeros; numbers past 9999 simply take more.
    std::snprintf(image, argumentSize, "%c:\\images\\%s\\boot%04d.img", letter, texts.line.get(),
                  static_cast<int>(imageNumber));
    return true;
}

// The reason goes below the failure text: at most four lines of a
// readable width; the box narrows them further on a narrow screen.
constexpr int reasonLines = 4;
constexpr int reasonWidth = 60;

void reportFailure(std::string_view why) {
    std::string text = failedMessage;
    for (const std::string& line : wrapText(why, reasonWidth, reasonLines)) {
        text += '\n';
        text += line;
    }
    ErrorMessage(text.c_str());
}

void reportEnd(bool created, std::string_view why) {
    if (created) MessageBox(createdTitle, createdMessage);
    else reportFailure(why);
}

constexpr std::string_view unconfirmed = "it ended without saying it wrote and verified the floppy";

// Our own writer keeps off the screen and tells how far it is: the notice's
// third line follows it, and its reason is the failure's. Its exit status
// alone proves nothing (its help ends with 0 too): the floppy is written
// only when its end line says so.
void runOwnWriter(const platform::ProgramChoice& writer, std::span<const std::string_view> args,
                  const Momentary& notice) {
    WriterReport report;
    const auto end = RunReportingProgram(writer, args, [&](std::string_view line) {
        if (report.take(line)) SetMomentaryLine(notice.window(), 2, progressLine(report).c_str());
    });
    const bool created = end.status == 0 && report.verified;
    const std::string_view how = end.status == 0 ? unconfirmed : std::string_view{end.how};
    const std::string_view why = report.reason.empty() ? how : std::string_view{report.reason};
    reportEnd(created, why);
}

void runRawrite(const WriteTexts& texts, const ToolArguments& arguments, const Momentary& notice,
                const std::optional<platform::ProgramChoice>& writer) {
    const std::string_view program = texts.rawritePath.get();
    // One element for each argument, built from its parts: the image path
    // stays one argument whatever blanks the CD's version text puts in it.
    const std::string_view args[] = {program, "-f", arguments.image.get(), "-d", arguments.drive.get(), "-n"};
    if (writer && writer->ownWriter) {
        runOwnWriter(*writer, args, notice);
        return;
    }
    const auto end = RunProgramTold(program, args);
    reportEnd(end.status == 0, end.how);
}

// One floppy, whatever became of the one before.
void writeFloppy(const FloppyStep& step, const WriteTexts& texts, std::int16_t imageNumber) {
    // Only a key pressed once the question is on the screen answers it.
    FlushTypeAhead();
    if (!YesNoBox(step.question)) {
        MessageBox(skippedTitle, step.skipped);
        return;
    }
    // Chosen once: comparing the CD's writer with ours reads both files.
    const auto writer = platform::chooseProgram(texts.rawritePath.get());
    std::string noticeText = step.writingNotice;
    if (writer && writer->ownWriter) noticeText += "\n" + progressLine(WriterReport{});
    // The notice stays behind the result box and goes when this floppy is done.
    Momentary notice(noticeText.c_str());
    ToolArguments arguments;
    if (!arguments.take()) {
        ErrorMessage(noTextsMessage);
        return;
    }
    if (!buildImageArgument(step, texts, imageNumber, arguments.image.get())) return;
    std::snprintf(arguments.drive.get(), argumentSize, "%c:", driverChoices().floppyDrive[0]);
    runRawrite(texts, arguments, notice, writer);
}

}  // namespace

void writeDisks(const char* indexPath) {
    WriteTexts texts;
    if (!texts.take()) {
        ErrorMessage(noTextsMessage);
        return;
    }
    const char cdLetter = driverChoices().cdromDrive[0];
    std::snprintf(texts.rawritePath.get(), rawritePathSize, "%c:\\dos\\rawrite.exe", cdLetter);
    buildVersionPath(texts.versionPath.get(), texts.versionPath.size(), cdLetter);

    const std::int16_t imageNumber = chooseImage(texts, indexPath);
    if (imageNumber < 0) return;
    for (const FloppyStep& step : floppySteps) writeFloppy(step, texts, imageNumber);
}

}  // namespace disks
