// The configuration record and its file: layout, defaults, and the reading
// with the version test, on real files in a temporary directory.
#include "kitfiles/config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/as_nobody.h"
#include "fixture/temp_dir.h"

namespace {

using kitfiles::ConfigRecord;
using kitfiles::configRecord;
using kitfiles::configRecordSize;
using kitfiles::loadSettingsFrom;
using testfixture::TempDir;
using Bytes = std::string;

constexpr std::size_t at(int offset) { return static_cast<std::size_t>(offset); }

// Low byte first, as the record stores its words: 43 becomes 2B 00 and 0x1234 becomes 34 12. The
// offset is not checked, so both it and the byte after it must lie inside the string.
void put16(Bytes& b, int offset, int value) {
    b[at(offset)] = static_cast<char>(value & 0xFF);
    b[at(offset) + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The record the table of defaults describes, written out byte by byte.
Bytes defaultImage() {
    Bytes b(configRecordSize, '\0');
    // The explicit length 11 brings the NUL along; without it the string would end at the ten
    // visible characters and the replace would shorten the record by one byte.
    b.replace(0, 11, std::string("Version 15\0", 11));
    // Pairs of offset and value, such as 16 for the tab width of 4 and 28 for the 25 screen lines.
    // Byte 11, the colour scheme, is not listed because it is a single byte and stays 0.
    const int words[][2] = {{12, 0},  {14, 1},  {16, 4},  {18, 1},  {20, 1},
                            {22, 1},  {24, 1},  {26, 1},  {28, 25}, {36, 66},
                            {38, 80}, {40, 6},  {42, 70}, {44, 3},  {46, 55}};
    for (const auto& w : words) put16(b, w[0], w[1]);
    b.replace(30, 6, std::string("Lpt1\0\0", 6));
    return b;
}

Bytes withWords(std::initializer_list<std::pair<int, int>> words) {
    Bytes b = defaultImage();
    for (const auto& [offset, value] : words) put16(b, offset, value);
    return b;
}

Bytes randomBytes(std::size_t count, unsigned seed) {
    // The C++ standard fixes the sequence of mt19937 for a given seed, so a case gets the same
    // bytes on each run and with each library.
    std::mt19937 gen(seed);
    Bytes b(count, '\0');
    for (auto& c : b) c = static_cast<char>(gen() & 0xFF);
    return b;
}

Bytes recordAsBytes(const ConfigRecord& r) {
    return Bytes(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

// The record is shared by the whole process, and so is the memory that a file has been opened,
// after which loadSettingsFrom reads no other. The reset on both sides clears them; otherwise the
// first successful load would decide the result of the tests after it.
class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override { kitfiles::resetConfig(); }
    void TearDown() override { kitfiles::resetConfig(); }
    TempDir dir;
};

TEST_F(ConfigFile, DefaultsMatchTheTable) {
    const ConfigRecord& r = configRecord();
    EXPECT_EQ(recordAsBytes(r), defaultImage());
    EXPECT_EQ(r.version(), "Version 15");
    EXPECT_EQ(r.colorScheme(), 0);
    EXPECT_FALSE(r.snowy());
    EXPECT_EQ(r.tabWidth(), 4);
    EXPECT_TRUE(r.border());
    EXPECT_TRUE(r.titleBar());
    EXPECT_TRUE(r.statusBar());
    EXPECT_TRUE(r.texture());
    EXPECT_EQ(r.screenLines(), 25);
    for (int cls = 0; cls < kitfiles::colorClasses; ++cls)
        for (int pair = 0; pair < 4; ++pair) EXPECT_EQ(r.color(cls, pair, 0), 0);
}

TEST_F(ConfigFile, FieldsReadLittleEndianAndSigned) {
    ConfigRecord r;
    r.bytes.fill(0);
    r.bytes[16] = 0xFF;  // tabWidth -1
    r.bytes[17] = 0xFF;
    r.bytes[28] = 0x2B;  // screenLines 43
    r.bytes[29] = 0x00;
    // The word is 0x0100, or 256. Looking at the low byte alone would take it for off, so the
    // switch has to be judged by all sixteen bits.
    r.bytes[20] = 0x00;  // border: only the high byte set is still on
    r.bytes[21] = 0x01;
    r.bytes[26] = 0x00;  // texture 0x8000: negative, and on
    r.bytes[27] = 0x80;
    EXPECT_EQ(r.tabWidth(), -1);
    EXPECT_EQ(r.screenLines(), 43);
    EXPECT_TRUE(r.border());
    EXPECT_TRUE(r.texture());
    // Its two bytes are still zero from the fill, which makes it the counterpart to the switches
    // set above.
    EXPECT_FALSE(r.titleBar());
    r.setScreenLines(0x1234);
    EXPECT_EQ(r.bytes[28], 0x34);
    EXPECT_EQ(r.bytes[29], 0x12);
    r.setScreenLines(-2);
    EXPECT_EQ(r.screenLines(), -2);
    r.setColorScheme(2);
    EXPECT_EQ(r.bytes[11], 2);
}

TEST_F(ConfigFile, ColourTableLayout) {
    ConfigRecord r;
    r.setColor(0, 0, 0, 7);
    r.setColor(1, 0, 1, 1);
    r.setColor(20, 3, 0, 15);
    // A colour lies at 48 + class * 8 + pair * 2 + the last index. For this one that is 48 + 168 +
    // 6 + 1 = 223, the last byte of the 224 in the record.
    r.setColor(21, 3, 1, 14);
    EXPECT_EQ(r.bytes[48], 7);
    EXPECT_EQ(r.bytes[48 + 8 + 1], 1);
    EXPECT_EQ(r.bytes[48 + 20 * 8 + 6], 15);
    EXPECT_EQ(r.bytes[223], 14);
    EXPECT_EQ(r.color(21, 3, 1), 14);
    // Out of the table: ignored, and nothing outside the record is touched.
    const auto before = r.bytes;
    // Each call breaks one limit only: classes run from 0 to 21, pairs from 0 to 3 and the last
    // index from 0 to 1. Reading outside the table gives 0.
    r.setColor(22, 0, 0, 9);
    r.setColor(-1, 0, 0, 9);
    r.setColor(0, 4, 0, 9);
    r.setColor(0, 0, 2, 9);
    EXPECT_EQ(r.bytes, before);
    EXPECT_EQ(r.color(22, 0, 0), 0);
}

TEST_F(ConfigFile, VersionStopsAtTheFieldsEnd) {
    ConfigRecord r;
    // With no NUL anywhere in the record, only the field's length of 11 can stop version(); a
    // plain C string read would run on into the fields behind it.
    std::fill(r.bytes.begin(), r.bytes.end(), static_cast<std::uint8_t>('A'));
    EXPECT_EQ(r.version(), std::string(11, 'A'));
}

enum class Setup { NoFile, File, Directory, Unreadable, LinkToFile };
enum class Outcome { Untouched, Taken };
enum class After { Kept, Gone };

struct LoadCase {
    const char* name;
    Setup setup;
    Bytes bytes;
    // What loadSettingsFrom returns: 1 once a file could be opened, even if it was then refused
    // and deleted, and 0 if there was none to open.
    int result;
    Outcome outcome;
    After after;
    // Empty for cases that need no more than the byte comparison. Calling an empty std::function
    // throws, so the test asks first.
    std::function<void(const ConfigRecord&)> check = {};
};

// Names the case in a failure message instead of dumping the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class ConfigLoading : public ConfigFile, public ::testing::WithParamInterface<LoadCase> {};

// Before each load the record is marked, so a load that must leave it alone
// is seen to; a taken file replaces the leading bytes it holds.
TEST_P(ConfigLoading, FollowsTheVersionRule) {
    const LoadCase& c = GetParam();
    const std::string cfg = dir.file("Tolvane Disk Utility.cfg");
    const std::string target = dir.file("elsewhere.cfg");
    switch (c.setup) {
        case Setup::NoFile: break;
        case Setup::File: dir.write("Tolvane Disk Utility.cfg", c.bytes); break;
        case Setup::Directory: dir.makeDir("Tolvane Disk Utility.cfg"); break;
        case Setup::Unreadable: dir.write("Tolvane Disk Utility.cfg", c.bytes, 0000); break;
        case Setup::LinkToFile:
            dir.write("elsewhere.cfg", c.bytes);
            ASSERT_EQ(::symlink(target.c_str(), cfg.c_str()), 0);
            break;
    }
    // One mark lies in the middle of the record and one in its last byte. Both differ from the
    // defaults, so a load that falls back to the defaults is noticed as well as one that copies
    // too much.
    configRecord().setScreenLines(50);
    configRecord().setColor(21, 3, 1, 0xAB);
    Bytes expected = recordAsBytes(configRecord());
    // Only as many bytes as the file holds, and at most 224, are replaced, and the rest keeps its
    // marks. A file of 14 bytes changes bytes 0 to 13 and leaves the 50 lines at offset 28 alone.
    if (c.outcome == Outcome::Taken)
        expected.replace(0, std::min(c.bytes.size(), configRecordSize),
                         c.bytes.substr(0, configRecordSize));

    {
        // Root reads every file; the unreadable one is read as nobody.
        std::optional<testfixture::AsNobody> nobody;
        // Made only for this one setup, and gone at the end of the block, so the checks on the
        // file afterwards run with the test's own rights again.
        if (c.setup == Setup::Unreadable) nobody.emplace(std::initializer_list<std::filesystem::path>{dir.path()});
        ASSERT_TRUE(!nobody || nobody->ok());
        EXPECT_EQ(loadSettingsFrom(cfg), c.result);
    }
    EXPECT_EQ(recordAsBytes(configRecord()), expected);
    if (c.check) c.check(configRecord());

    switch (c.setup) {
        case Setup::NoFile: EXPECT_FALSE(std::filesystem::exists(cfg)); break;
        case Setup::Directory: EXPECT_TRUE(std::filesystem::is_directory(cfg)); break;
        case Setup::File:
        case Setup::Unreadable:
            EXPECT_EQ(std::filesystem::exists(cfg), c.after == After::Kept);
            // The file may still have mode 0000 here, so it is made readable before its contents
            // are compared.
            if (c.after == After::Kept) {
                ::chmod(cfg.c_str(), 0644);
                EXPECT_EQ(testfixture::readFile(cfg), c.bytes) << "the file was changed";
            }
            break;
        case Setup::LinkToFile:
            // is_symlink looks at the link itself, while exists would follow it to the target and
            // could not tell whether the link was removed.
            EXPECT_EQ(std::filesystem::is_symlink(cfg), c.after == After::Kept);
            EXPECT_EQ(testfixture::readFile(target), c.bytes) << "the link's target was touched";
            break;
    }
}

// A complete record with 43 lines and only the version changed, so any 43 found after the load
// would have come from a refused file.
const Bytes otherVersion = [] {
    Bytes b = withWords({{28, 43}});
    b.replace(0, 11, std::string("Version 14\0", 11));
    return b;
}();

// Everything behind the version is arbitrary, which shows that the version alone decides and the
// other fields are taken as they are.
const Bytes randomAfterVersion = [] {
    Bytes b = randomBytes(configRecordSize, 7);
    b.replace(0, 11, std::string("Version 15\0", 11));
    return b;
}();

// A whole record of the current layout whose eleven version bytes are given.
Bytes withVersionBytes(std::string_view version) {
    Bytes b = withWords({{28, 43}});
    // The text must be exactly 11 bytes long, because a shorter or longer one would shift the
    // fields behind it. One with a NUL inside has to come as a string_view with its length, as a
    // bare literal would end there.
    b.replace(0, 11, std::string(version));
    return b;
}

// "Version 15X": no NUL in the field, so the text is longer than "Version 15".
const Bytes noNulInVersion = withVersionBytes("Version 15X");

// The version is judged as it stands once the file's bytes lie over the record. "Vers" is
// completed by the "ion 15" already there, and ten bytes of "Version 15" meet the field's own NUL,
// so both pass, as does an empty file. Ten bytes holding "Version 1" and a NUL end the text early,
// and an eleventh byte other than NUL makes it longer, so those files are deleted.
INSTANTIATE_TEST_SUITE_P(
    ConfigCases, ConfigLoading,
    ::testing::Values(
        LoadCase{"NoFile", Setup::NoFile, "", 0, Outcome::Untouched, After::Gone},
        LoadCase{"FullRecordWith43Lines", Setup::File, withWords({{28, 43}}), 1, Outcome::Taken,
                 After::Kept, [](const ConfigRecord& r) { EXPECT_EQ(r.screenLines(), 43); }},
        LoadCase{"OtherVersionDeleted", Setup::File, otherVersion, 1, Outcome::Untouched,
                 After::Gone,
                 [](const ConfigRecord& r) {
                     EXPECT_EQ(r.version(), "Version 15");
                     EXPECT_EQ(r.screenLines(), 50);  // as it was before the load
                 }},
        LoadCase{"ShorterVersionDeleted", Setup::File, std::string("Version 1\0", 10), 1,
                 Outcome::Untouched, After::Gone},
        LoadCase{"EmptyFileKeptDefaultsHold", Setup::File, "", 1, Outcome::Taken, After::Kept},
        LoadCase{"VersionPrefixOnlyPasses", Setup::File, "Vers", 1, Outcome::Taken, After::Kept},
        LoadCase{"ShortFileReplacesLeadingBytes", Setup::File,
                 std::string("Version 15\0\x02\x01\x00", 14), 1, Outcome::Taken, After::Kept,
                 [](const ConfigRecord& r) {
                     // Byte 11 of the file is 2, the scheme, and bytes 12 and 13 are 01 00, the
                     // snow switch. The file ends there, so the tab width is still the default and
                     // the 50 lines are the mark set before the load.
                     EXPECT_EQ(r.colorScheme(), 2);
                     EXPECT_TRUE(r.snowy());
                     EXPECT_EQ(r.tabWidth(), 4);
                     EXPECT_EQ(r.screenLines(), 50);
                 }},
        LoadCase{"LongerFileGivesItsFirst224Bytes", Setup::File,
                 withWords({{28, 43}}) + randomBytes(100, 3), 1, Outcome::Taken, After::Kept},
        LoadCase{"ReverseScheme", Setup::File,
                 [] {
                     Bytes b = defaultImage();
                     // The scheme is one byte, so it is set directly; put16 would also write byte
                     // 12, which belongs to the next field.
                     b[11] = 2;
                     return b;
                 }(),
                 1, Outcome::Taken, After::Kept,
                 [](const ConfigRecord& r) { EXPECT_EQ(r.colorScheme(), 2); }},
        LoadCase{"FrameTitleStatusOff", Setup::File, withWords({{20, 0}, {22, 0}, {24, 0}}), 1,
                 Outcome::Taken, After::Kept,
                 [](const ConfigRecord& r) {
                     EXPECT_FALSE(r.border());
                     EXPECT_FALSE(r.titleBar());
                     EXPECT_FALSE(r.statusBar());
                     EXPECT_TRUE(r.texture());
                 }},
        LoadCase{"TextureOff", Setup::File, withWords({{26, 0}}), 1, Outcome::Taken, After::Kept,
                 [](const ConfigRecord& r) { EXPECT_FALSE(r.texture()); }},
        LoadCase{"DirectoryIsNoFile", Setup::Directory, "", 0, Outcome::Untouched, After::Kept},
        LoadCase{"UnreadableIsNoFile", Setup::Unreadable, otherVersion, 0, Outcome::Untouched,
                 After::Kept},
        LoadCase{"RandomBytesDeleted", Setup::File, "Z" + randomBytes(223, 11), 1,
                 Outcome::Untouched, After::Gone},
        LoadCase{"RandomBytesAfterVersionTaken", Setup::File, randomAfterVersion, 1,
                 Outcome::Taken, After::Kept},
        LoadCase{"NoNulInVersionField", Setup::File, noNulInVersion, 1, Outcome::Untouched,
                 After::Gone,
                 [](const ConfigRecord& r) {
                     EXPECT_EQ(r.version(), "Version 15");
                     // The mark from before the load, not the 43 in the file: a refused file must
                     // leave no part of itself in the record.
                     EXPECT_EQ(r.screenLines(), 50);
                 }},
        LoadCase{"VersionWithBangInsteadOfNulDeleted", Setup::File, withVersionBytes("Version 15!"), 1,
                 Outcome::Untouched, After::Gone,
                 [](const ConfigRecord& r) { EXPECT_EQ(r.version(), "Version 15"); }},
        LoadCase{"VersionWithTrailingBlankDeleted", Setup::File, withVersionBytes("Version 15 "), 1,
                 Outcome::Untouched, After::Gone},
        LoadCase{"ElevenVersionBytesAloneDeleted", Setup::File, "Version 15!", 1, Outcome::Untouched,
                 After::Gone},
        LoadCase{"EarlyNulIsAnotherVersion", Setup::File, withVersionBytes(std::string_view("Version\0 15", 11)),
                 1, Outcome::Untouched, After::Gone},
        LoadCase{"NoNulAtAllInTheRecordDeleted", Setup::File, "Version 15" + Bytes(214, 'A'), 1,
                 Outcome::Untouched, After::Gone},
        LoadCase{"TenVersionBytesMeetTheFieldsOwnNul", Setup::File, "Version 15", 1, Outcome::Taken,
                 After::Kept,
                 [](const ConfigRecord& r) { EXPECT_EQ(r.version(), "Version 15"); }},
        LoadCase{"LinkWithOtherVersionRemovedTargetKept", Setup::LinkToFile, otherVersion, 1,
                 Outcome::Untouched, After::Gone},
        LoadCase{"LinkWithCurrentVersionRead", Setup::LinkToFile, withWords({{28, 43}}), 1,
                 Outcome::Taken, After::Kept}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ConfigFile, SecondCallTouchesNothing) {
    const std::string first = dir.write("first.cfg", withWords({{28, 43}}));
    const std::string second = dir.write("second.cfg", otherVersion);
    ASSERT_EQ(loadSettingsFrom(first), 1);
    // Changed after the first load, so that reading either file again would show in the
    // comparison.
    configRecord().setScreenLines(50);
    const Bytes before = recordAsBytes(configRecord());
    EXPECT_EQ(loadSettingsFrom(second), 1);
    EXPECT_EQ(recordAsBytes(configRecord()), before);
    EXPECT_EQ(testfixture::readFile(second), otherVersion) << "a second call deleted a file";
    // Once a file has been opened the answer stays 1, even for a name that does not exist.
    EXPECT_EQ(loadSettingsFrom(dir.file("missing.cfg")), 1);
}

TEST_F(ConfigFile, DeletedFileCountsAsOpened) {
    const std::string old = dir.write("old.cfg", otherVersion);
    const std::string good = dir.write("good.cfg", withWords({{28, 43}}));
    ASSERT_EQ(loadSettingsFrom(old), 1);
    EXPECT_EQ(loadSettingsFrom(good), 1);
    // Neither the deleted file nor the good one, which came too late, was taken, so the default is
    // left.
    EXPECT_EQ(configRecord().screenLines(), 25);
}

TEST_F(ConfigFile, NoFileYetMeansALaterCallStillReads) {
    // A load that finds no file returns 0 and does not use up the one reading, unlike a file that
    // was opened and then deleted.
    EXPECT_EQ(loadSettingsFrom(dir.file("missing.cfg")), 0);
    const std::string good = dir.write("good.cfg", withWords({{28, 43}}));
    EXPECT_EQ(loadSettingsFrom(good), 1);
    EXPECT_EQ(configRecord().screenLines(), 43);
}

struct NameCase {
    const char* programPath;
    const char* fileName;
};

TEST(ConfigFileName, BesideTheProgram) {
    // 122 characters, so the finished name is far longer than the paths in the table.
    const std::string longDir = "/" + std::string(120, 'd') + "/";
    const NameCase cases[] = {
        {"/opt/tolvane/bin/tolvane-disk-utility", "/opt/tolvane/bin/Tolvane Disk Utility.cfg"},
        {"/tdu", "/Tolvane Disk Utility.cfg"},
        {"build/tdu", "build/Tolvane Disk Utility.cfg"},
        {"tdu", "Tolvane Disk Utility.cfg"},
        {"", "Tolvane Disk Utility.cfg"},
        {"E:\\TOOLS\\TDU.EXE", "Tolvane Disk Utility.cfg"},  // only '/' separates here
        {"/odd dir/with blanks/tdu", "/odd dir/with blanks/Tolvane Disk Utility.cfg"},
    };
    // The directory is what stands up to and including the last '/', and the given name with .cfg
    // is put behind it. A path without a slash, or an empty one, gives the bare file name; a
    // backslash does not count as a separator.
    for (const auto& c : cases)
        EXPECT_EQ(kitfiles::configFileName(c.programPath, "Tolvane Disk Utility"), c.fileName)
            << c.programPath;
    // No length limit on the name built.
    EXPECT_EQ(kitfiles::configFileName(longDir + "tdu", "Tolvane Disk Utility"),
              longDir + "Tolvane Disk Utility.cfg");
}

}  // namespace
