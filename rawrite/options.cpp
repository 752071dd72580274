/*
 * Turns the argument words into Options and holds the texts for -h and --version. parseOptions
 * makes one pass over the words and stops at the first error, returned as a usage failure, or at
 * the first request for help or version; the required image and drive are checked only after the
 * pass. The called name is shared state: setProgramName has to run before parsing or building a
 * text, otherwise the default name appears in the messages.
 */
#include "rawrite/options.h"

#include "rawrite/floppy.h"

#include <optional>
#include <string_view>

namespace rawrite {
namespace {

// The static lives inside the function so that it is built on first use. programName hands out a
// reference to this same string, so a later setProgramName changes what earlier holders of the
// reference see.
std::string& calledName() {
    static std::string name = "rawrite";
    return name;
}

// With the default name, a second -n gives the reason "-n (see rawrite -h)".
Failure usageFailure(std::string_view what, std::string_view word) {
    std::string reason{word};
    reason += " (see " + programName() + " -h)";
    return makeFailure(ExitCode::usage, what, reason);
}

constexpr bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "A:" or "A", as the help text says: the letter of the drive to write.
std::optional<char> parseDrive(std::string_view word) {
    // Tests the length first, because word[0] below needs at least one character. "A" and "a:"
    // pass, "AB" and "A:\" do not.
    if (word.empty() || word.size() > 2) return std::nullopt;
    if (word.size() == 2 && word[1] != ':') return std::nullopt;
    if (!isDriveLetter(word[0])) return std::nullopt;
    // The letter keeps its case, and only its form is checked here: "z:" parses as well.
    return word[0];
}

}  // namespace

Result<Options> parseOptions(std::span<const char* const> words) {
    Options options;
    bool haveImage = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // Returns before the required options are checked, so -h works alone and words after it
        // are not looked at. An error in an earlier word still wins: "-n -n -h" is a usage
        // failure.
        if (word == "-h" || word == "-?" || word == "--help") {
            options.help = true;
            return options;
        }
        if (word == "--version") {
            options.version = true;
            return options;
        }
        if (word == "-n") {
            if (options.noPrompt) return usageFailure("option given twice", word);
            options.noPrompt = true;
            continue;
        }
        if (word == "--check") {
            if (options.check) return usageFailure("option given twice", word);
            options.check = true;
            continue;
        }
        if (word != "-f" && word != "-d") return usageFailure("unknown argument", word);
        // Past this point the word is -f or -d, and both take a value.
        if (i + 1 >= words.size()) return usageFailure("option needs a value", word);
        // Advancing i consumes the value, so the loop does not take it for an option. Whatever
        // follows is the value, even if it starts with a dash: "-f -n" names an image called "-n".
        const std::string_view value = words[++i];
        if (word == "-f") {
            if (haveImage) return usageFailure("image given twice", value);
            if (value.empty()) return usageFailure("empty image path", word);
            options.image = value;
            haveImage = true;
        } else {
            // Zero stands for no drive yet, which works because parseDrive yields nothing but
            // letters.
            if (options.drive != 0) return usageFailure("drive given twice", value);
            const auto letter = parseDrive(value);
            if (!letter) return usageFailure("drive must be a letter, with or without a colon", value);
            options.drive = *letter;
        }
    }
    // Checked after the loop, so -f and -d may come in either order.
    if (!haveImage) return usageFailure("missing option", "-f IMAGE");
    if (options.drive == 0) return usageFailure("missing option", "-d DRIVE:");
    return options;
}

void setProgramName(std::string_view argument0) {
    // "/cd/dos/rawrite.exe" becomes "rawrite.exe"; a name without a slash is taken whole.
    const auto slash = argument0.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? argument0 : argument0.substr(slash + 1);
    // An argument that is empty or ends in a slash leaves no last part, and the name set before
    // stays.
    if (!last.empty()) calledName() = last;
}

const std::string& programName() { return calledName(); }

// TOLVANE_VERSION has to be a macro for a string literal, since it is joined to the literals
// beside it at compile time.
std::string versionText() { return programName() + " " TOLVANE_VERSION "\n"; }

std::string usageText() {
    const std::string& name = programName();
    std::string text = "Usage: " + name + " -f IMAGE -d DRIVE: [-n]\n"
        "       " + name + " --check -f IMAGE -d DRIVE: [-n]\n"
        "       " + name + " -h | --help | --version\n"
        "\n"
        "Writes a floppy disk image to the start of a drive, then reads it back\n"
        "and verifies every byte. With --check it writes nothing: it reads the\n"
        "floppy and says whether it still holds the image.\n"
        "\n"
        "  -f IMAGE   the image file: a DOS path such as D:\\images\\rescue.img,\n"
        "             or a host path\n"
        "  -d DRIVE:  the floppy drive, A: or B:, with or without its colon\n"
        "  -n         write at once; without it, ask to insert the diskette and\n"
        "             wait for Enter\n"
        "  --check    read the floppy and compare it with the image\n"
        "  -h         show this text (also --help)\n"
        "  --version  show the name and version\n"
        "\n"
        "DOS_DRIVE_<letter> in the environment names what a drive letter stands\n"
        "for: for the floppy drive a block device, an image file or a folder\n"
        "(A: and B: are the first and second floppy drive found, a built-in or a\n"
        "USB one; A: is /dev/fd0 when none is found), for other drives a\n"
        "directory. Only A: and B: are written. A block device must be a floppy\n"
        "drive, a loop device or removable media, must hold the whole image and\n"
        "must not be mounted; a fixed disk and a partition are refused. Removable\n"
        "media and loop devices larger than a floppy, and loop devices holding a\n"
        "partition table or a disk image, are written only when the user says\n"
        "yes (with -n they are refused); use dd for such a disk on purpose. A\n"
        "folder gets the image as a file of the image's name in lower case. An\n"
        "image file as the target is replaced by the image, or made when\n"
        "missing; one of at most ";
    // The byte count follows the constant, but the "2.88 MB" in the next literal is fixed text:
    // change both together.
    text += std::to_string(largestFloppyBytes);
    text +=
        " bytes (2.88 MB) is replaced at once, a larger one\n"
        "or one holding a disk image or partition table is asked about like\n"
        "large media. Either file is written and verified under a temporary name\n"
        "and then renamed over the old one.\n"
        "The drive the image is read from (the CD, by any name) is never written.\n"
        "\n"
        "A drive other than the floppy may also be an ISO 9660 image file or a\n"
        "CD device; it is read without mounting it.\n"
        "\n"
        "Before anything is written, the image is checked against the CD's\n"
        "checksum lists (SHA512SUMS, SHA256SUMS, SHA1SUMS, MD5SUMS, sha256sum.txt,\n"
        "md5sum.txt, CHECKSUM.MD5) in the image's folder and every folder above\n"
        "it, up to the CD's root or mount point. A list naming the image decides:\n"
        "a line naming it with another or a malformed checksum, or a list that\n"
        "cannot be read, stops the write (exit code 10: the CD is damaged). The\n"
        "writer says which list vouched for the image; where none names it, no\n"
        "check was possible and the image is written as it is.\n"
        "\n"
        "Exit codes:\n";
    // Built from the exitCodeTexts table, so an entry added there shows up in the help without an
    // edit here.
    for (const auto& entry : exitCodeTexts) {
        text += "  ";
        text += std::to_string(toInt(entry.code));
        text += "  ";
        text += entry.meaning;
        text += '\n';
    }
    return text;
}

}  // namespace rawrite
