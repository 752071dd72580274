#pragma once
// A Make Disks run on the sample CD in a pseudo-terminal, from the welcome
// box to the program's end, for the tests that look at what it wrote.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/pty/pty_harness.h"

namespace makedisks {

namespace fs = std::filesystem;
using namespace ptytest;

inline constexpr int stepMs = 20000;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> baseEnvironment(const fs::path& home) {
    std::vector<std::string> env{"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                                 "HOME=" + home.string()};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    return env;
}

// Answers one question box or notice and waits for what comes next.
inline void step(PtySession& pty, std::string_view keys, std::string_view next) {
    pty.send(keys);
    ASSERT_TRUE(pty.waitForText(next, stepMs)) << "waiting for '" << next << "'\n" << pty.screenText();
}

// Yes to "Please insert ...", then the write's own success box. The one of
// the disk before may still stand while the question is being drawn over
// it: it must be gone first, or the old box would pass for the new one.
inline void writeDisk(PtySession& pty) {
    constexpr std::string_view done = "Disk Created Successfully";
    ASSERT_TRUE(pty.waitForNoText(done, stepMs)) << "the last disk's box stays\n" << pty.screenText();
    step(pty, "y", done);
}

// Through the drive letters and the three driver choices: no SCSI card, no
// Ethernet card, the first CD-ROM drive of the list.
inline void chooseDrivers(PtySession& pty) {
    step(pty, xterm::enter, "Select Your Drives");
    step(pty, "a\td\r", "Do you have a SCSI card?");
    step(pty, "n", "Do you have an ethernet card?");
    step(pty, "n", "Select CD-Rom Device");
    step(pty, "\t\r", "Please insert the 'Tolvane Boot' disk");
}

// Answers the three floppy questions with Yes and the closing notice, and
// ends the program.
inline void writeAllThreeAndExit(PtySession& pty) {
    writeDisk(pty);
    step(pty, xterm::enter, "Please insert the 'Tolvane Root' disk");
    writeDisk(pty);
    step(pty, xterm::enter, "Please insert the 'Tolvane Recovery' disk");
    writeDisk(pty);
    step(pty, xterm::enter, "The Tolvane Desktop Environment requires at least two");
    step(pty, xterm::enter, "F1=Help");
    pty.send(xterm::altF4);
    ASSERT_TRUE(pty.waitForExit(stepMs));
    ASSERT_TRUE(WIFEXITED(pty.waitStatus()));
    EXPECT_EQ(WEXITSTATUS(pty.waitStatus()), 0);
}

// No SCSI card, no Ethernet card, and the second CD-ROM drive of the list.
inline void chooseSecondCdRom(PtySession& pty) {
    step(pty, xterm::enter, "Select Your Drives");
    step(pty, "a\td\r", "Do you have a SCSI card?");
    step(pty, "n", "Do you have an ethernet card?");
    step(pty, "n", "Select CD-Rom Device");
    pty.send(xterm::tab);
    pty.send(xterm::down);
    step(pty, xterm::enter, "Please insert the 'Tolvane Boot' disk");
}

inline const std::vector<std::string> floppyFiles{"boot0011.img", "rootdisk.img", "rescue.img"};

inline std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace makedisks
