#pragma once
// Whether the terminal takes UTF-8, as the user's locale settings name it:
// LC_ALL, else LC_CTYPE, else LANG, the first one set, and its codeset part.
// Read from the names alone: no locale is loaded for it, and a UTF-8 name
// counts even where that locale is not installed, since it is the terminal
// that is being described.
#include <string_view>

namespace kit {

// A locale name ("en_US.UTF-8", "C.utf8", "de_DE@euro") names UTF-8.
bool localeNamesUtf8(std::string_view name);

// The names as the environment has them; a missing one is empty.
bool charsetIsUtf8(std::string_view lcAll, std::string_view lcCtype, std::string_view lang);

// From the program's environment.
bool environmentIsUtf8();

}  // namespace kit
