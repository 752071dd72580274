#pragma once
// The display facts the program asks the BIOS for, answered by the terminal.

namespace platform {

enum class Adapter { None, EGA, VGA };

// The screen's size goes columns before rows, as terminals say it (80x25).
struct DisplayFacts {
    int columns = 80;     // text columns
    int rows = 25;        // text lines on the screen
    Adapter adapter = Adapter::VGA;
    int videoMode = 3;    // 2 and 7 are the monochrome text modes
};

// The facts as the terminal gave them at start-up: the kit sets them once
// when it starts; the screen's size after a resize is the kit's to tell.
void setDisplayFacts(const DisplayFacts& facts);
const DisplayFacts& displayFacts();

// Screen-height rule at start-up: the rows on an EGA or VGA, else 25.
int screenHeightByRule();

}  // namespace platform
