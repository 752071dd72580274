#pragma once
// The command line as the disk utility passes it: -f IMAGE -d L: -n.
// DOS splits the command line at blanks, so every option and its value
// arrive as separate words ("-f" "D:\images\rescue.img").
#include <span>
#include <string>

#include "failure.h"

namespace rawrite {

struct Options {
    bool help = false;
    bool noPrompt = false;
    std::string image;  // as given: a DOS path or a host path
    char drive = 0;     // the floppy drive letter as given
};

// words are the arguments after argument 0.
Result<Options> parseOptions(std::span<const char* const> words);

// The -h text: the command line and every exit code.
std::string usageText();

}  // namespace rawrite
