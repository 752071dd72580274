#pragma once
namespace rawrite {

// Asks the user to insert the diskette and waits for Enter. False when the
// input ends (or cannot be read) before a line: the user gave up.
bool askForDiskette(char drive);

}  // namespace rawrite
