#pragma once
// The terminal's terminfo description: read once when the kit takes the
// terminal, asked for its strings, numbers and flags while it holds it. The
// one place that calls the terminfo library.
#include <string>
#include <string_view>

namespace kit::terminfo {

// Reads the description of the terminal type for the terminal on fd, in
// place of one read before. Empty when it was read, else why not.
std::string load(const std::string& type, int fd);
// Forgets the description read last.
void release();

// A string capability; empty when the description has none.
std::string_view text(const char* cap);
// A numeric capability; -1 when the description has none.
int number(const char* cap);
bool flag(const char* cap);
// A parameterised capability's text with its parameters filled in
// (parameters it does not use are ignored); empty for an empty text.
std::string expand(std::string_view value, int a, int b = 0);
// The same, for the capability of that name.
std::string format(const char* cap, int a, int b = 0);
// A capability's text onto out, with the delays this terminal wants.
void appendWithDelays(std::string_view value, std::string& out);

// A capability's text without its delays ("$<5>", "$<2*>", "$<20/>"), for
// terminals that need none of them, and whether this one wants its normal
// delays kept (no flow control and a line at least as fast as its "pb");
// a delay marked mandatory ('/') is kept on every terminal.
std::string withoutDelays(std::string_view value);
bool hasMandatoryDelay(std::string_view value);
bool wantsDelays();

}  // namespace kit::terminfo
