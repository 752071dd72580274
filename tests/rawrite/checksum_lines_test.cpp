// What one line of a checksum list does to a write, through the real writer
// on a CD folder: the forms the sum tools write (made by the tools
// themselves where they can), line ends, byte-order marks and trailing
// blanks, and every way a line naming the image can be malformed. A line
// naming the image decides; lines naming other files may be anything.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "child_run.h"
#include "files.h"
#include "fixture/digest.h"
#include "fixture/temp_dir.h"

namespace rawrite_test {
namespace {

using testfixture::md5Hex;
using testfixture::sha256Hex;
using testfixture::TempDir;

// Has to stand before the two digests and the case table. Objects with dynamic initialization in
// one source file are built in order of definition, so a digest placed above this would hash a
// string that is not built yet.
const std::string rescue = patternBytes(floppyBytes, 25);
// The floppy file starts with this short text instead of image bytes, so a refused write that had
// touched it at all would show in the final comparison.
constexpr const char* untouched = "untouched floppy";
// Well formed as an MD5 digest but not the one of the image, so a line with it passes the checks
// of length and hex digits and is refused by the comparison itself.
const std::string zeros32(32, '0');
const std::string md5 = md5Hex(rescue);
const std::string sha256 = sha256Hex(rescue);

// Works on its own copy, so the shared digest keeps its lower case: "a3f" gives "A3F", digits
// staying as they are. The cast to unsigned char is needed because toupper is undefined for a
// negative char.
std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// What a sum tool prints for the CD's rescue image, run in the CD folder.
std::string byTool(const TempDir& d, const std::string& command) {
    std::string out;
    // The tool prints the name as it was given, so it has to run inside the CD folder for the list
    // to say images/rescue.img relative to the CD's root. With && it does not run elsewhere when
    // cd fails, and messages on standard error stay out of the list.
    const std::string line = "cd '" + d.file("cd") + "' && " + command + " 2>/dev/null";
    // A failed popen or a missing tool is not reported here: the text stays empty, the list then
    // names no image, and the case fails on the message it expects.
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char buffer[512];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

// One row of the table. The lists are written by a function and not held as text, because the sum
// tools need a folder with the image in it, which exists only once the test runs.
struct LineCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Writes the lists below the CD folder.
    std::function<void(const TempDir&)> lists;
    // 0 when the image is written, 10 when it is refused; the test picks its other checks by this
    // value.
    int exitCode;
    // On standard output when written, on standard error when refused.
    const char* told;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// A list at the CD's root holding text.
std::function<void(const TempDir&)> root(const char* name, std::string text) {
    // The text is captured by copy because the function runs long after the table is built. The
    // name is captured as a bare pointer, so pass a string literal.
    return [name, text](const TempDir& d) { d.write(std::string("cd/") + name, text); };
}
std::function<void(const TempDir&)> tool(const char* name, const char* command) {
    // The command runs when the test calls this, and its output is complete before the list file
    // is written.
    return [name, command](const TempDir& d) { d.write(std::string("cd/") + name, byTool(d, command)); };
}

// The line end is part of the text, so a longer list name beginning with MD5SUMS would not match.
constexpr const char* vouchedByRoot = "rawrite: checked against D:\\MD5SUMS\n";

// Lengths here are deliberate. The line with a NUL among the other files' lines gives its 29 bytes
// explicitly, since a plain literal would end at "abc". NulInDigest swaps one character, 10 + 1 +
// 21 = 32, so the digest keeps its right length and only the NUL is wrong. The 40000 zeros of
// another file's line exceed the 16384 limit harmlessly, while 20000 zeros before the image's name
// are refused.
const std::vector<LineCase> lineCases{
    // The forms, as the tools write them.
    {"GnuTextByTool", tool("MD5SUMS", "md5sum images/rescue.img"), 0, vouchedByRoot},
    {"GnuBinaryByTool", tool("MD5SUMS", "md5sum -b images/rescue.img"), 0, vouchedByRoot},
    {"TaggedMd5ByTool", tool("MD5SUMS", "md5sum --tag images/rescue.img"), 0, vouchedByRoot},
    {"TaggedSha1ByTool", tool("SHA1SUMS", "sha1sum --tag images/rescue.img"), 0, "checked against D:\\SHA1SUMS"},
    {"GnuSha256ByTool", tool("SHA256SUMS", "sha256sum images/rescue.img"), 0, "checked against D:\\SHA256SUMS"},
    {"TaggedSha256ByTool", tool("SHA256SUMS", "sha256sum --tag images/rescue.img"), 0,
     "checked against D:\\SHA256SUMS"},
    {"GnuSha512ByTool", tool("SHA512SUMS", "sha512sum images/rescue.img"), 0, "checked against D:\\SHA512SUMS"},
    {"TaggedSha512ByTool", tool("SHA512SUMS", "sha512sum --tag images/rescue.img"), 0,
     "checked against D:\\SHA512SUMS"},
    {"TaggedLineNamesItsOwnKind", tool("MD5SUMS", "sha256sum --tag images/rescue.img"), 0, vouchedByRoot},
    {"TaggedWithoutBlanks", root("MD5SUMS", "MD5(images/rescue.img)= " + md5 + "\n"), 0, vouchedByRoot},
    {"ImageFolderListBinaryMarker",
     [](const TempDir& d) { d.write("cd/images/MD5SUMS", md5 + " *rescue.img\n"); }, 0,
     "rawrite: checked against D:\\images\\MD5SUMS\n"},
    {"DebianMd5sumTxt", root("md5sum.txt", md5 + "  ./images/rescue.img\n"), 0, "checked against D:\\md5sum.txt"},
    {"DebianSha256sumTxt", root("sha256sum.txt", sha256 + "  ./images/rescue.img\n"), 0,
     "checked against D:\\sha256sum.txt"},
    // Line ends, marks and blanks.
    {"CrLf", root("MD5SUMS", md5 + "  images/rescue.img\r\n"), 0, vouchedByRoot},
    {"ByteOrderMark", root("MD5SUMS", "\xEF\xBB\xBF" + md5 + "  images/rescue.img\n"), 0, vouchedByRoot},
    {"TrailingBlanks", root("MD5SUMS", md5 + "  images/rescue.img \t \r\n"), 0, vouchedByRoot},
    {"TabAfterDigest", root("MD5SUMS", md5 + "\timages/rescue.img\n"), 0, vouchedByRoot},
    {"NoLastLineEnd", root("MD5SUMS", md5 + "  images/rescue.img"), 0, vouchedByRoot},
    {"UpperCaseHexAndName", root("MD5SUMS", upper(md5) + "  IMAGES/RESCUE.IMG\n"), 0, vouchedByRoot},
    {"DosSeparators", root("MD5SUMS", md5 + " *images\\rescue.img\n"), 0, vouchedByRoot},
    {"EscapedName", root("MD5SUMS", "\\" + md5 + "  images\\\\rescue.img\n"), 0, vouchedByRoot},
    // Lines naming other files, however they look, do not matter.
    {"OtherFilesMalformed",
     root("MD5SUMS", "zz  images/rootdisk.img\n" + std::string("abc\0def  images/rootdisk.img\n", 29) +
                         sha256 + "  images/rootdisk.img\n" + std::string(40000, '0') + "  images/rootdisk.img\n" +
                         "SHA256 (images/rootdisk.img) = 12\nBLAKE2b (images/rootdisk.img) = 12\nnot a line\n\n" +
                         md5 + "  images/rescue.img\n"),
     0, vouchedByRoot},
    {"CommentNamingTheImage", root("MD5SUMS", "# " + zeros32 + "  images/rescue.img\n" + md5 + "  images/rescue.img\n"),
     0, vouchedByRoot},
    {"NoLineNamesIt", root("MD5SUMS", zeros32 + "  images/rescue.img.old\n"), 0,
     "rawrite: no checksum list names this image\n"},
    // A line naming the image with a malformed or other digest.
    {"BadDigit", root("MD5SUMS", md5.substr(0, 31) + "g  images/rescue.img\n"), 10,
     "checksum list D:\\MD5SUMS: line 1 names it with a MD5 checksum with \"g\" in it, which is no hex digit"},
    {"DigestTooShort", root("MD5SUMS", md5.substr(1) + "  images/rescue.img\n"), 10,
     "line 1 names it with a checksum of 31 characters where MD5 has 32 hex digits"},
    {"Sha256DigestInMd5sums", root("MD5SUMS", sha256 + "  images/rescue.img\n"), 10,
     "line 1 names it with a checksum of 64 characters where MD5 has 32 hex digits"},
    {"TaggedDigestOfWrongLength", root("MD5SUMS", "SHA256 (images/rescue.img) = " + md5 + "\n"), 10,
     "line 1 names it with a checksum of 32 characters where SHA256 has 64 hex digits"},
    {"TaggedEmptyDigest", root("SHA256SUMS", "SHA256 (images/rescue.img) = \n"), 10,
     "line 1 names it with a checksum of 0 characters"},
    {"TaggedUnknownKind", root("MD5SUMS", "BLAKE2b (images/rescue.img) = " + sha256 + "\n"), 10,
     "line 1 names it with a checksum of a kind not known here (BLAKE2b)"},
    {"TaggedDigestDiffers", root("SHA256SUMS", "SHA256 (images/rescue.img) = " + std::string(64, 'f') + "\n"), 10,
     "does not match checksum list D:\\SHA256SUMS: line 1: its checksum differs: the CD is damaged"},
    {"BinaryMarkerDigestDiffers",
     [](const TempDir& d) { d.write("cd/images/MD5SUMS", zeros32 + " *rescue.img\n"); }, 10,
     "does not match checksum list D:\\images\\MD5SUMS: line 1: its checksum differs"},
    {"BinaryMarkerAtTheRootDiffers", root("SHA256SUMS", std::string(64, 'a') + " *images/rescue.img\n"), 10,
     "does not match checksum list D:\\SHA256SUMS: line 1: its checksum differs"},
    {"BinaryMarkerDotSlashCrLfDiffers", root("md5sum.txt", std::string(32, 'f') + " *./images/rescue.img\r\n"), 10,
     "line 1: its checksum differs"},
    {"BinaryMarkerAfterTabDiffers",
     [](const TempDir& d) { d.write("cd/images/SHA256SUMS", std::string(64, 'b') + "\t*rescue.img\n"); }, 10,
     "line 1: its checksum differs"},
    {"BinaryMarkerSha256AtTheRoot", root("SHA256SUMS", sha256 + " *images/rescue.img\n"), 0,
     "checked against D:\\SHA256SUMS"},
    {"CrLfDigestDiffers", root("MD5SUMS", zeros32 + "  images/rescue.img\r\n"), 10, "line 1: its checksum differs"},
    {"ByteOrderMarkDigestDiffers", root("MD5SUMS", "\xEF\xBB\xBF" + zeros32 + "  images/rescue.img\n"), 10,
     "line 1: its checksum differs"},
    {"TrailingBlanksDigestDiffers", root("MD5SUMS", zeros32 + "  images/rescue.img  \n"), 10,
     "line 1: its checksum differs"},
    {"OtherCaseDigestDiffers", root("MD5SUMS", zeros32 + "  ./Images/Rescue.Img\n"), 10,
     "line 1: its checksum differs"},
    {"SecondLineDiffers",
     root("MD5SUMS", md5 + "  images/rescue.img\n" + zeros32 + "  images/rescue.img\n"), 10,
     "line 2: its checksum differs"},
    {"NulInDigest", root("MD5SUMS", md5.substr(0, 10) + std::string(1, '\0') + md5.substr(11) + "  images/rescue.img\n"),
     10, "line 1 names it and holds a NUL character"},
    {"NulAfterName", root("MD5SUMS", md5 + "  images/rescue.img" + std::string(1, '\0') + ".old\n"), 10,
     "line 1 names it and holds a NUL character"},
    {"OverlongLineEndingInTheName", root("MD5SUMS", std::string(20000, '0') + "  images/rescue.img\n"), 10,
     "line 1 is longer than 16384 characters and may name it"},
};

class ChecksumLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChecksumLine, DecidesTheWriteWhenItNamesTheImage) {
    const LineCase& c = GetParam();
    TempDir dir;
    // The images come before the lists, because the tool cases hash this file while writing
    // theirs.
    dir.write("cd/images/rescue.img", rescue);
    dir.write("cd/images/rootdisk.img", "another image");
    c.lists(dir);
    const std::string floppy = dir.write("floppy.img", untouched);
    ChildRun run;
    run.args = {TOLVANE_RAWRITE, "-f", "D:\\images\\rescue.img", "-d", "A:", "-n"};
    // Maps A: to the floppy file and D: to the CD folder, which is why the expected messages name
    // lists as D:\MD5SUMS and not by their host paths.
    run.env = {{"DOS_DRIVE_A", floppy}, {"DOS_DRIVE_D", dir.file("cd")}};
    const ChildResult result = runChild(run);
    ASSERT_FALSE(result.timedOut);
    // Stops here on a mismatch, since the checks below look at the stream and floppy content that
    // belong to the expected exit code. Both streams are printed to show what happened instead.
    ASSERT_EQ(result.exitCode, c.exitCode) << result.err << result.out;
    if (c.exitCode == 0) {
        EXPECT_NE(result.out.find(c.told), std::string::npos) << result.out;
        // Compared inside EXPECT_TRUE so that a failure does not print two whole floppy images.
        EXPECT_TRUE(readFile(floppy) == rescue);
    } else {
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
        // The blank at the end makes sure the refusal gives the image's full name and goes on
        // after it.
        EXPECT_NE(result.err.find("image D:\\images\\rescue.img "), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("checked against"), std::string::npos) << result.out;
        EXPECT_EQ(readFile(floppy), untouched);
    }
}

// Names each test after its case, as in
// Lines/ChecksumLine.DecidesTheWriteWhenItNamesTheImage/CrLf; without the function they would be
// numbered, and the numbers would shift when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Lines, ChecksumLine, ::testing::ValuesIn(lineCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rawrite_test
