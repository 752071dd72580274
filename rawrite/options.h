#pragma once
// The command line as the disk utility passes it: -f IMAGE -d L: -n; and
// --check -f IMAGE -d L: to compare a floppy with its image.
// DOS splits the command line at blanks, so every option and its value
// arrive as separate words ("-f" "D:\images\rescue.img").
#include <span>
#include <string>
#include <string_view>

#include "rawrite/failure.h"

namespace rawrite {

struct Options {
    bool help = false;
    bool version = false;
    bool noPrompt = false;
    bool check = false;  // --check: compare the floppy with the image, write nothing
    std::string image;  // as given: a DOS path or a host path
    char drive = 0;     // the floppy drive letter as given
};

// words are the arguments after argument 0.
Result<Options> parseOptions(std::span<const char* const> words);

// The -h text: the command line and every exit code.
std::string usageText();
// "NAME VERSION", for --version.
std::string versionText();

// The command as it was called (the last part of argument 0): the usage and
// every message name it, whatever the installed name is.
void setProgramName(std::string_view argument0);
const std::string& programName();

}  // namespace rawrite
