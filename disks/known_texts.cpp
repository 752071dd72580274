/*
 * Remembers which exact texts were inserted, by linear probing over an array of slots. One hashOf
 * value serves both contains and insert; insert does not look for duplicates, so contains has to
 * come first.
 */
#include "disks/known_texts.h"

#include <cstring>
#include <functional>

namespace disks {

namespace {

// A power of two, kept so by doubling, so that size - 1 works as index mask.
constexpr std::size_t firstSlots = 64;

bool same(const char* stored, std::uint32_t length, std::string_view text) {
    return length == text.size() && std::memcmp(stored, text.data(), text.size()) == 0;
}

}  // namespace

std::size_t KnownTexts::hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool KnownTexts::contains(std::string_view text, std::size_t hash) const {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    const auto h = static_cast<std::uint32_t>(hash);
    // Ends at an empty slot at the latest, since insert keeps half of them free.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (!s.text) return false;
        if (s.hash == h && same(s.text, s.length, text)) return true;
    }
}

// With 64 slots the 33rd text gives 66 > 64 and doubles the array first.
void KnownTexts::insert(const char* text, std::size_t length, std::size_t hash) {
    // At most half full: probes stay short.
    if (2 * (count_ + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    const auto h = static_cast<std::uint32_t>(hash);
    std::size_t i = h & mask;
    while (slots_[i].text) i = (i + 1) & mask;
    slots_[i] = Slot{text, h, static_cast<std::uint32_t>(length)};
    ++count_;
}

void KnownTexts::grow() {
    std::vector<Slot> old(slots_.empty() ? firstSlots : 2 * slots_.size());
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (!s.text) continue;
        // The stored hash is enough to place the slot anew; no text is read.
        std::size_t i = s.hash & mask;
        while (slots_[i].text) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace disks
