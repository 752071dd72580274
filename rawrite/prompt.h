#pragma once
namespace rawrite {

// Asks the user to insert the diskette (a formatted one to write, or the
// one to check) and waits for Enter. False when the input ends (or cannot
// be read) before a line: the user gave up.
bool askForDiskette(char drive, bool toCheck = false);

}  // namespace rawrite
