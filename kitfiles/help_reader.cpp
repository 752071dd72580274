#include "kitfiles/help_reader.h"

namespace kitfiles {

struct HelpReader::State {};

HelpReader::HelpReader() = default;
HelpReader::~HelpReader() = default;
HelpForm HelpReader::open(const std::string&) { return HelpForm::None; }
bool HelpReader::nextLine(char* line) {
    if (line) line[0] = '\0';
    return false;
}
HelpPosition HelpReader::position() const { return {}; }
bool HelpReader::moveTo(HelpPosition) { return false; }
HelpForm HelpReader::form() const { return HelpForm::None; }
void HelpReader::close() {}
std::uint64_t HelpReader::bytesRead() const { return 0; }
void releaseHelpTree() {}
int helpTreeReads() { return 0; }

}  // namespace kitfiles
