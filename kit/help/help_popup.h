#pragma once
#include <string>

namespace kit {

// Shows a definition topic in a framed pop-up below the application window's
// menu bar. A terminal seldom tells when a key is let go, so one opened from
// the keyboard stays until the next key or click; one opened with the mouse
// goes when the button is released, or at the next key or click when the
// terminal reports no release.
void showDefinition(const std::string& target, bool fromMouse);

}  // namespace kit
