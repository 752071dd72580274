/*
 * Prompts on stdout, then consumes stdin up to and including the first newline; whatever is typed
 * before Enter is discarded.
 */
#include "rawrite/prompt.h"

#include <cstdio>

namespace rawrite {

bool askForDiskette(char drive, bool toCheck) {
    if (toCheck) std::printf("Insert the diskette to check into drive %c: and press Enter...", drive);
    else std::printf("Insert a formatted diskette into drive %c: and press Enter...", drive);
    std::fflush(stdout);
    // Set only by a newline: letters followed by end of input still return false.
    bool gotLine = false;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        if (c == '\n') {
            gotLine = true;
            break;
        }
    }
    if (!gotLine) std::putchar('\n');  // end the prompt line before the failure line
    std::fflush(stdout);
    return gotLine;
}

}  // namespace rawrite
