#pragma once
// The kit's three built-in colour tables.
namespace kit {

enum { COLOR_SCHEME = 0, MONO_SCHEME = 1, REVERSE_SCHEME = 2 };

// Overwrites the configuration record's colour table with a built-in one.
void loadBuiltInColors(int scheme);

}  // namespace kit
