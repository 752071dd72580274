#include "kitfiles/help_index.h"

namespace kitfiles {

bool helpNamesMatch(std::string_view a, std::string_view b) { return a == b; }
int measuredWidth(std::string_view line) { return static_cast<int>(line.size()); }
bool HelpIndex::load(const std::string& basePath) {
    clear();
    basePath_ = basePath;
    return false;
}
const HelpTopic* HelpIndex::find(std::string_view) const { return nullptr; }
HelpTopic* HelpIndex::find(std::string_view) { return nullptr; }
void HelpIndex::clear() { topics_.clear(); }
bool HelpIndex::empty() const { return topics_.empty(); }
std::size_t HelpIndex::size() const { return topics_.size(); }
const std::string& HelpIndex::basePath() const { return basePath_; }
HelpLine parseHelpLine(std::string_view line, int) { return {std::string(line), {}}; }

}  // namespace kitfiles
