// Any bytes as a help text: the topic index built from it in the plain-text
// form, every topic found by its own name, its lines parsed for the window.
// When the help compiler takes the text, the compressed form must give the
// same index and the same lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/help_fuzz_files.h"
#include "helpc/help_encoder.h"
#include "helpc/help_source.h"
#include "kitfiles/help_index.h"

namespace {

// What the index and the lines of its topics came to, written one after
// another with their lengths, so two are the same exactly when each topic's
// names, size and shown lines are; kept from run to run for its room.
class Seen {
public:
    void clear() { text_.clear(); }
    void add(std::string_view part) {
        number(part.size());
        text_ += part;
    }
    void number(std::size_t value) { text_.append(reinterpret_cast<const char*>(&value), sizeof value); }
    bool operator==(const Seen&) const = default;

private:
    std::string text_;
};

void indexOf(const std::string& base, Seen& seen) {
    seen.clear();
    kitfiles::HelpIndex index;
    if (!index.load(base)) return;
    kitfiles::HelpReader reader;
    reader.open(base);
    char line[kitfiles::helpLineSize];
    const auto& topics = index.topics();
    for (std::size_t i = 0; i < topics.size() && i < 256; ++i) {
        const kitfiles::HelpTopic& topic = topics[i];
        // Found by its own name: itself, or an earlier topic that matches.
        const kitfiles::HelpTopic* found = index.find(topic.name);
        if (!found || found > &topic || !kitfiles::helpNamesMatch(found->name, topic.name)) std::abort();
        seen.add(topic.name);
        seen.add(topic.prevName);
        seen.add(topic.nextName);
        seen.number(static_cast<std::size_t>(topic.lineCount));
        seen.number(static_cast<std::size_t>(topic.width));
        // The title, then exactly lineCount lines, then the next topic or the end.
        if (!reader.moveTo(topic.position)) std::abort();
        for (int n = 0; n <= topic.lineCount; ++n) {
            if (!reader.nextLine(line) || line[0] == '<') std::abort();
            std::string_view text(line);
            if (kitfiles::measuredWidth(text) > topic.width && n > 0) std::abort();
            text.remove_suffix(1);
            const kitfiles::HelpLine parsed = kitfiles::parseHelpLine(text, n);
            for (const kitfiles::HelpLink& link : parsed.links)
                if (link.target.size() > kitfiles::helpTargetLimit || link.firstColumn < 0) std::abort();
            seen.add(parsed.shown);
        }
        if (reader.nextLine(line) && line[0] != '<') std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static helpfuzz::HelpFuzzDir dir;
    static Seen plain, compressed;
    indexOf(dir.write(".TXT", data, size), plain);
    const helpc::HelpText help =
        helpc::prepareHelpSource(std::string_view(reinterpret_cast<const char*>(data), size));
    if (help.error) return 0;
    const std::string coded = helpc::encodeHelpText(help.text);
    kitfiles::releaseHelpTree();
    const fuzzscratch::AtEnd release([] { kitfiles::releaseHelpTree(); });
    indexOf(dir.write(".hlp", reinterpret_cast<const std::uint8_t*>(coded.data()), coded.size()), compressed);
    if (plain != compressed) std::abort();
    return 0;
}
