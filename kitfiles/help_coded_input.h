#pragma once
// The compressed help file's bit stream: decodes one character at a time
// through the decoder's tables and knows its place to the bit.
#include <cstdint>
#include <memory>

#include "kitfiles/help_decoder.h"
#include "platform/textfile.h"

namespace kitfiles {

class HelpCodedInput {
public:
    // file is positioned at the start of the coded text; both outlive this.
    HelpCodedInput(platform::DosFile& file, const HelpDecoder& decoder, std::uint64_t dataStart);

    // Decodes up to and including the next line end into line: at most limit
    // characters, then the newline and a NUL. Carriage returns are dropped,
    // characters past the limit too, a NUL becomes a blank. False, with line
    // emptied, when the stream ends first.
    bool nextLine(char* line, std::size_t limit);
    // Bits of the file used so far, counted from its first byte.
    std::uint64_t bitPosition() const { return (bufferOffset_ + pos_) * 8 - held_; }
    // Continues at that bit; false when it lies before the coded text.
    bool seekBit(std::uint64_t bit);

private:
    // The next character, or -1 when the stream ends before one is complete.
    int next();
    void refill();
    bool fillBuffer();

    platform::DosFile& file_;
    const HelpDecoder& decoder_;
    std::uint64_t dataStart_;
    std::size_t capacity_;  // no more than the coded text needs
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t bufferOffset_;  // file offset of buffer_[0]
    std::size_t nextRead_;        // how much the next fill asks for
    std::uint64_t bits_ = 0;      // the next bits, most significant first
    int held_ = 0;                // how many of them are real
    bool ended_ = false;
};

}  // namespace kitfiles
