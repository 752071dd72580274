#include "kitfiles/help_coded_input.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kitfiles {

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
// Positions are 32-bit offsets: nothing past that is read.
constexpr std::uint64_t lastOffset = std::numeric_limits<std::uint32_t>::max();
// A shown topic is a few hundred bytes: start small after a move, then grow.
constexpr std::size_t firstReadAfterMove = 512;

// A small file's coded text gets a buffer of its size.
std::size_t bufferFor(const platform::DosFile& file, std::uint64_t dataStart) {
    const std::uint64_t size = file.size();
    const std::uint64_t coded = size > dataStart ? size - dataStart : 0;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(coded, firstReadAfterMove, bufferSize));
}

}  // namespace

HelpCodedInput::HelpCodedInput(platform::DosFile& file, const HelpDecoder& decoder,
                               std::uint64_t dataStart)
    : file_(file),
      decoder_(decoder),
      dataStart_(dataStart),
      capacity_(bufferFor(file, dataStart)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(capacity_)),
      bufferOffset_(dataStart),
      nextRead_(capacity_) {}

bool HelpCodedInput::fillBuffer() {
    // The bytes held stay until new ones replace them, so a move back into
    // them (the whole coded text of a small file) reads nothing again.
    pos_ = end_;
    const std::uint64_t next = bufferOffset_ + end_;
    if (ended_ || next >= lastOffset) return false;
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(nextRead_, lastOffset - next));
    const std::size_t got = file_.read(buffer_.get(), room);
    nextRead_ = std::min(nextRead_ * 2, capacity_);
    if (got == 0) {
        ended_ = true;
        return false;
    }
    bufferOffset_ = next;
    pos_ = 0;
    end_ = got;
    return true;
}

void HelpCodedInput::refill() {
    if (end_ - pos_ >= 8) {
        // Eight bytes at once, most significant first; only whole bytes that
        // fit are taken, the rest of the word cleared.
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word = (word << 8) | buffer_[pos_ + static_cast<std::size_t>(i)];
        const int take = (64 - held_) / 8;
        bits_ |= word >> held_;
        held_ += take * 8;
        if (held_ < 64) bits_ &= ~(~std::uint64_t{0} >> held_);
        pos_ += static_cast<std::size_t>(take);
        return;
    }
    while (held_ <= 56) {
        if (pos_ == end_ && !fillBuffer()) return;
        bits_ |= static_cast<std::uint64_t>(buffer_[pos_++]) << (56 - held_);
        held_ += 8;
    }
}

int HelpCodedInput::next() {
    std::uint16_t state = HelpDecoder::rootState;
    for (;;) {
        if (held_ < 8) refill();
        const HelpDecoder::Step& step = decoder_.step(state, static_cast<std::uint8_t>(bits_ >> 56));
        if (step.bits > held_) {
            held_ = 0;  // the stream ends inside a character: none more
            bits_ = 0;
            return -1;
        }
        bits_ <<= step.bits;
        held_ -= step.bits;
        if (step.leaf) return step.value;
        state = step.value;
    }
}

bool HelpCodedInput::nextLine(char* line, std::size_t limit) {
    // Opening the file decodes nothing yet: the tables wait for the first line.
    decoder_.prepareTables();
    std::size_t length = 0;
    // One character the slow way, or the characters of a run: kept, dropped
    // or, for the line end, finishing the line.
    auto take = [&](int c) {
        if (c == '\n') {
            line[length] = '\n';
            line[length + 1] = '\0';
            return true;
        }
        if (c != '\r' && length < limit) line[length++] = c == '\0' ? ' ' : static_cast<char>(c);
        return false;
    };
    for (;;) {
        if (held_ < HelpDecoder::runBits) refill();
        const auto nextBits = static_cast<std::uint32_t>(bits_ >> (64 - HelpDecoder::runBits));
        // A run not yet worked out is worked out here and used at once.
        const HelpDecoder::Run* known = &decoder_.run(nextBits);
        if (known->count == 0 && decoder_.learnRun(nextBits)) known = &decoder_.run(nextBits);
        const HelpDecoder::Run& run = *known;
        if (run.count > 0 && run.bits <= held_) {
            bits_ <<= run.bits;
            held_ -= run.bits;
            if (run.plain && length + HelpDecoder::runLength <= limit) {
                std::memcpy(line + length, run.bytes, HelpDecoder::runLength);
                length += run.count;
                continue;
            }
            for (int i = 0; i < run.count; ++i)
                if (take(run.bytes[i])) return true;
            continue;
        }
        const int c = next();
        if (c < 0) {
            line[0] = '\0';
            return false;
        }
        if (take(c)) return true;
    }
}

bool HelpCodedInput::seekBit(std::uint64_t bit) {
    const std::uint64_t offset = bit / 8;
    if (offset < dataStart_) return false;
    bits_ = 0;
    held_ = 0;
    if (offset >= bufferOffset_ && offset < bufferOffset_ + end_) {
        // Still held: the file stands where the held bytes end.
        pos_ = static_cast<std::size_t>(offset - bufferOffset_);
    } else {
        pos_ = end_ = 0;
        ended_ = false;
        bufferOffset_ = offset;
        nextRead_ = firstReadAfterMove;
        if (offset > lastOffset || !file_.seek(offset)) {
            ended_ = true;
            return false;
        }
    }
    const int used = static_cast<int>(bit % 8);
    if (used > 0) {
        refill();
        if (held_ < used) {
            held_ = 0;
            bits_ = 0;
        } else {
            bits_ <<= used;
            held_ -= used;
        }
    }
    return true;
}

}  // namespace kitfiles
