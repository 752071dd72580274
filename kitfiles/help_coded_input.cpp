#include "kitfiles/help_coded_input.h"

#include <algorithm>
#include <bit>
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
        std::uint64_t word;
        std::memcpy(&word, buffer_.get() + pos_, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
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
    // A table of known size: a look-up in it needs no check of the table.
    const HelpDecoder::RunTable& runs = decoder_.runTable();
    std::size_t length = 0;
    // The next bits stay in locals while runs are taken; the members hold
    // them wherever refill, next or the caller look.
    std::uint64_t bits = bits_;
    int held = held_;
    for (;;) {
        if (held < HelpDecoder::runBits) {
            bits_ = bits;
            held_ = held;
            refill();
            bits = bits_;
            held = held_;
        }
        const auto nextBits = static_cast<std::uint32_t>(bits >> (64 - HelpDecoder::runBits));
        const HelpDecoder::Run& run = runs.entries[nextBits];
        // The common case: a run that is worked out, fits the bits held (an
        // unknown or empty one has 0, which wraps to the largest) and fits
        // the line whole, with its line end if it has one.
        if (static_cast<unsigned>(run.bits) - 1u < static_cast<unsigned>(held) &&
            length + HelpDecoder::runLength <= limit) {
            std::memcpy(line + length, run.shown, HelpDecoder::runLength);
            length += run.shownCount;
            bits <<= run.bits & 63u;
            held -= run.bits;
            if (!run.endsLine) continue;
            line[length] = '\0';
            bits_ = bits;
            held_ = held;
            return true;
        }
        // A run not yet worked out is worked out here and looked at again.
        if (run.count == 0 && decoder_.learnRun(nextBits)) continue;
        int from = 0, to = 0;  // characters of the run to take, one by one
        int c = 0;
        if (run.count > 0 && run.bits <= held) {
            bits <<= run.bits & 63u;
            held -= run.bits;
            to = run.count;
        } else {
            bits_ = bits;
            held_ = held;
            c = next();
            bits = bits_;
            held = held_;
            if (c < 0) {
                line[0] = '\0';
                return false;
            }
            from = -1;  // the one character next gave
        }
        for (int i = from; i < to; ++i) {
            if (i >= 0) c = run.bytes[i];
            if (c == '\n') {
                line[length] = '\n';
                line[length + 1] = '\0';
                bits_ = bits;
                held_ = held;
                return true;
            }
            // Carriage returns are dropped, so are characters past the limit;
            // a NUL is shown as a blank.
            if (c != '\r' && length < limit) line[length++] = c == '\0' ? ' ' : static_cast<char>(c);
        }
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
