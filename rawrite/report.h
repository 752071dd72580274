#pragma once
// Our side of the report channel (platform/report_channel.h says what it
// carries): taken from the environment once, then each line sent whole.
// Without the variable, or when it names no open descriptor, there is no
// channel and every call here does nothing.
#include <string_view>

#include "platform/report_channel.h"

namespace rawrite::report {

// Takes the channel named in the environment; true when there is one.
bool open();
bool active();
// The descriptor, or -1: for the signal handler, which writes its own end.
int descriptor();

void phase(platform::report::Phase phase);
void percent(int value);
void vouch(std::string_view text);
void end(int code, std::string_view reason);

}  // namespace rawrite::report
