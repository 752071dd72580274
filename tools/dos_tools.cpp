#include "tools/dos_tools.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/heap.h"
#include "platform/process.h"
#include "tables/commands.h"

namespace tools {

namespace {

struct ToolInfo {
    const char* fileName;  // appended to dosPath as it stands
    const char* failureText;
};

constexpr std::array<ToolInfo, 2> tools{{
    {"\\defrag.exe", "defrag.exe couldn't be started.  Exit to DOS and try running it from there."},
    {"\\fdisk.exe", "fdisk.exe couldn't be started.  Exit to DOS and try running it from there."},
}};

constexpr const ToolInfo& toolInfo(DosTool tool) { return tools[tool == DosTool::Defrag ? 0 : 1]; }

// The longest dosPath and the longest file name both fit, with the
// terminator: no path is ever cut short.
constexpr std::size_t longestFileName = 12;
constexpr std::size_t toolCommandSize = dosPathSize + longestFileName;
static_assert(std::string_view("\\defrag.exe").size() < longestFileName);

constexpr const char* noPathMessage = "You MUST enter the dos path!";
constexpr const char* noMemoryMessage = "Malloc failed";
constexpr const char* fipsTitle = "Tolvane Utility";
constexpr const char* fipsText = "Please read \\DOS\\FIPS.DOC on the CD for information on how to run FIPS.";

// The tool may have written anywhere on our screen.
void redraw(WINDOW wnd) {
    SendMsg(wnd, PAINT, 0, 0);
    SendMsg(wnd, BORDER, 0, 0);
    SendMsg(wnd, TITLE, 0, 0);
    SendMsg(wnd, SETFOCUS, 1, 0);
}

// Asked once per run: once given, the path serves both tools.
bool haveDosPath(WINDOW wnd) {
    return dosPath[0] != '\0' || ShowDialog(wnd, dosInfoDialog);
}

void runTool(const ToolInfo& info, char* toolCommand) {
    std::snprintf(toolCommand, toolCommandSize, "%s%s", dosPath, info.fileName);
    const std::string_view program = toolCommand;
    const std::string_view args[] = {program};
    if (RunProgram(program, args) != 0) ErrorMessage(info.failureText);
}

}  // namespace

char dosPath[dosPathSize] = "";

void resetDosPath() { std::memset(dosPath, 0, sizeof dosPath); }

void runDosTool(WINDOW wnd, DosTool tool) {
    if (!ShowDialog(wnd, warningDialog)) return;
    {
        platform::HeapBlock toolCommand = platform::heapTake(toolCommandSize, true);
        if (!toolCommand) {
            ErrorMessage(noMemoryMessage);
            return;
        }
        if (haveDosPath(wnd)) runTool(toolInfo(tool), toolCommand.get());
    }
    redraw(wnd);
}

int DosInfoProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    const RequiredField path[] = {{tables::ID_DOSDRIVEPATH, dosPath, dosPathSize}};
    return RequiredFieldsProc(path, noPathMessage, wnd, msg, p1, p2);
}

// The warning answers nothing of its own.
constexpr DialogUnit warningDialog{tables::Warning, DefaultWndProc};
constexpr DialogUnit dosInfoDialog{tables::DosInfo, DosInfoProc};

void showFipsNotice() { MessageBox(fipsTitle, fipsText); }

}  // namespace tools
