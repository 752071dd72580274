#pragma once
// The writer's exit codes. The utility that runs us only tells 0 from the
// rest, but a person at a prompt or a script wants to know what went wrong,
// so every kind of failure has its own code, and -h lists them all.
#include <array>
#include <string_view>

namespace rawrite {

enum class ExitCode : int {
    ok = 0,
    usage = 1,
    imageUnreadable = 2,
    imageSize = 3,
    targetUnavailable = 4,
    targetMounted = 5,
    writeFailed = 6,
    readBackFailed = 7,
    verifyMismatch = 8,
    aborted = 9,
    checksumMismatch = 10,
    notFloppy = 11,
    cdTarget = 12,
    floppyDiffers = 13,
};

struct ExitCodeText {
    ExitCode code;
    std::string_view meaning;
};

inline constexpr std::array exitCodeTexts{
    ExitCodeText{ExitCode::ok, "the image was written and verified"},
    ExitCodeText{ExitCode::usage, "bad command line: unknown, missing or repeated option"},
    ExitCodeText{ExitCode::imageUnreadable, "the image is missing, not a regular file or cannot be read"},
    ExitCodeText{ExitCode::imageSize, "the image is empty or larger than the target"},
    ExitCodeText{ExitCode::targetUnavailable,
                 "the drive is no drive, or its device or file cannot be opened for writing"},
    ExitCodeText{ExitCode::targetMounted, "the target is mounted or in use"},
    ExitCodeText{ExitCode::writeFailed, "writing or flushing the target failed"},
    ExitCodeText{ExitCode::readBackFailed, "reading the target back failed"},
    ExitCodeText{ExitCode::verifyMismatch, "the target read back differs from the image"},
    ExitCodeText{ExitCode::aborted, "no answer at the prompt (end of input)"},
    ExitCodeText{ExitCode::checksumMismatch,
                 "the image does not match the CD's checksum list, or the list is unusable: the CD is damaged"},
    ExitCodeText{ExitCode::notFloppy,
                 "the target is not a floppy: a drive other than A: or B:, a fixed disk, a partition, or a "
                 "large or disk-like target refused"},
    ExitCodeText{ExitCode::cdTarget, "the target is the CD the image is read from, or lies inside it"},
    ExitCodeText{ExitCode::floppyDiffers, "--check: the floppy differs from the image"},
};

constexpr int toInt(ExitCode code) { return static_cast<int>(code); }

}  // namespace rawrite
