#pragma once
// Terminal keys as curses reports them, turned into the kit's key codes.
#include <string>
#include <utility>
#include <vector>

namespace kit::curseskeys {

// A curses function-key code (KEY_UP, KEY_F(52), ...) as a kit key code;
// 0 for a key the kit has no code for.
int fromFunctionKey(int code);

// A character read from the terminal (already a Unicode character on UTF-8
// terminals, a byte otherwise) as a kit key code; 0 for none. Escape is
// passed as 27: telling Alt combinations apart is the reader's job.
int fromCharacter(unsigned ch, bool utf8);

// The kit's key for Alt plus this character ('x' -> Alt+X, '-' -> Alt+-);
// 0 when it has none.
int altOf(unsigned ch);

// The key sequences that the current terminfo entry lists, with the kit's
// code for each (only those the kit has a code for).
std::vector<std::pair<std::string, int>> terminfoKeySequences();

}  // namespace kit::curseskeys
