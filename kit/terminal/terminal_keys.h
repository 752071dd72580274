#pragma once
// Terminal keys, as the terminfo description names the sequences they send,
// turned into the kit's key codes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit::terminalkeys {

// The key behind a terminfo key capability ("kcuu1", "kf52", "kLFT5", ...)
// as a kit key code; 0 for a key the kit has no code for.
int fromCapability(std::string_view cap);

// A character read from the terminal (already a Unicode character on UTF-8
// terminals, a byte otherwise) as a kit key code; 0 for none. Escape is
// passed as 27: telling Alt combinations apart is the reader's job.
int fromCharacter(unsigned ch, bool utf8);

// The kit's key for Alt plus this character ('x' -> Alt+X, '-' -> Alt+-);
// 0 when it has none.
int altOf(unsigned ch);

// The key sequences that the terminal's terminfo description lists, with
// the kit's code for each (only those the kit has a code for).
std::vector<std::pair<std::string, int>> terminfoKeySequences();

}  // namespace kit::terminalkeys
