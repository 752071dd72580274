#pragma once
namespace kit {
// Paints every visible window, back to front, into the kit's cell buffer.
void composeScreen();
}
