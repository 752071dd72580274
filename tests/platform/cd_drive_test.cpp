// The drive layer over both kinds of drive: a folder, and ISO 9660 images
// made from the same folder with plain 8.3, Rock Ridge and Joliet names, give
// the same answers to the same look-ups. Then images that are damaged.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture/iso_image.h"
#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "platform/archive_library.h"
#include "platform/cd_image.h"
#include "platform/drive_files.h"
#include "platform/program_choice.h"
#include "platform/textfile.h"

namespace {

namespace fs = std::filesystem;
using testfixture::IsoNames;
using testfixture::ScopedEnv;
using testfixture::TempDir;

enum class DriveKind { folder, plainIso, rockRidgeIso, jolietIso };

const char* kindName(DriveKind kind) {
    switch (kind) {
    case DriveKind::folder: return "Folder";
    case DriveKind::plainIso: return "PlainIso";
    case DriveKind::rockRidgeIso: return "RockRidgeIso";
    case DriveKind::jolietIso: return "JolietIso";
    }
    return "";
}
void PrintTo(DriveKind kind, std::ostream* os) { *os << kindName(kind); }

// One CD tree, as a folder and as the three images, made once for the suite.
class CdForms {
public:
    CdForms() {
        dir.write("cd/images/version", "1.00\r\n");
        dir.write("cd/images/1.00/boot0006.img", std::string(5000, 'B') + "end");
        dir.write("cd/images/index", "# comment\r\ndriver;one\r\n");
        dir.write("cd/dos/fips.doc", "read me\r\n");
        dir.write("cd/empty.txt", "");
        for (auto [kind, names] : {std::pair{DriveKind::plainIso, IsoNames::plain},
                                   std::pair{DriveKind::rockRidgeIso, IsoNames::rockRidge},
                                   std::pair{DriveKind::jolietIso, IsoNames::joliet}}) {
            const std::string iso = dir.file(std::string(kindName(kind)) + ".iso");
            std::string why;
            if (!testfixture::makeIso(dir.file("cd"), iso, names, why)) problem = why;
        }
    }
    std::string root(DriveKind kind) const {
        return kind == DriveKind::folder ? dir.file("cd") : dir.file(std::string(kindName(kind)) + ".iso");
    }
    TempDir dir;
    std::string problem;
};

const CdForms& forms() {
    static const CdForms made;
    return made;
}

struct Lookup {
    const char* name;
    const char* path;
    std::optional<std::string> bytes;  // no value: no such file
};

void PrintTo(const Lookup& c, std::ostream* os) { *os << c.name; }

const std::vector<Lookup> lookups{
    {"AsWritten", "D:\\images\\version", "1.00\r\n"},
    {"UpperCase", "D:\\IMAGES\\VERSION", "1.00\r\n"},
    {"MixedCaseAndSlashes", "d:/Images/Version", "1.00\r\n"},
    {"NoSeparatorAfterTheLetter", "D:images\\version", "1.00\r\n"},
    {"FolderWithADot", "D:\\images\\1.00\\BOOT0006.IMG", std::string(5000, 'B') + "end"},
    {"DotDotClimbs", "D:\\dos\\..\\images\\index", "# comment\r\ndriver;one\r\n"},
    {"DotDotStopsAtTheRoot", "D:\\..\\..\\dos\\fips.doc", "read me\r\n"},
    {"EmptyFile", "D:\\EMPTY.TXT", ""},
    {"Missing", "D:\\images\\boot0099.img", std::nullopt},
    {"MissingFolder", "D:\\nowhere\\version", std::nullopt},
    {"AFolderIsNoFile", "D:\\images", std::nullopt},
    {"TheRootIsNoFile", "D:\\", std::nullopt},
    {"FileAsFolder", "D:\\images\\version\\more", std::nullopt},
};

class DriveForms : public ::testing::TestWithParam<std::tuple<DriveKind, Lookup>> {};

TEST_P(DriveForms, AnswerTheSame) {
    const auto& [kind, lookup] = GetParam();
    if (kind != DriveKind::folder && !testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    ASSERT_EQ(forms().problem, "");
    ScopedEnv drive("DOS_DRIVE_D", forms().root(kind));
    EXPECT_EQ(platform::dosFileExists(lookup.path), lookup.bytes.has_value());
    platform::DosFile file;
    ASSERT_EQ(file.open(lookup.path, platform::DosFile::Mode::Binary), lookup.bytes.has_value());
    if (!lookup.bytes) return;
    EXPECT_EQ(file.size(), lookup.bytes->size());
    std::string got(lookup.bytes->size() + 10, '\0');
    got.resize(file.read(got.data(), got.size()));
    EXPECT_EQ(got, *lookup.bytes);
    // A seek back into the file, then its lines in text mode.
    if (lookup.bytes->size() > 1) {
        ASSERT_TRUE(file.seek(1));
        char second = 0;
        ASSERT_EQ(file.read(&second, 1), 1u);
        EXPECT_EQ(second, (*lookup.bytes)[1]);
    }
    ASSERT_TRUE(file.open(lookup.path, platform::DosFile::Mode::Text));
    std::string text, expected;
    for (char line[64]; file.getLine(line, sizeof line);) text += line;
    for (std::size_t i = 0; i < lookup.bytes->size(); ++i)
        if (!(lookup.bytes->compare(i, 2, "\r\n") == 0)) expected += (*lookup.bytes)[i];
    EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DriveForms,
                         ::testing::Combine(::testing::Values(DriveKind::folder, DriveKind::plainIso,
                                                              DriveKind::rockRidgeIso, DriveKind::jolietIso),
                                            ::testing::ValuesIn(lookups)),
                         [](const auto& test) {
                             return std::string(kindName(std::get<0>(test.param))) + "_" +
                                    std::get<1>(test.param).name;
                         });

class ImageForms : public ::testing::TestWithParam<DriveKind> {};

// Plain ISO 9660 names carry a version and a trailing dot; neither is part of a name.
TEST_P(ImageForms, TakeNamesWithTheirVersion) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    ScopedEnv drive("DOS_DRIVE_D", forms().root(GetParam()));
    EXPECT_TRUE(platform::dosFileExists("D:\\IMAGES\\VERSION;1"));
    EXPECT_TRUE(platform::dosFileExists("D:\\IMAGES\\VERSION."));
    EXPECT_TRUE(platform::onImageDrive("D:\\IMAGES\\VERSION"));
    EXPECT_EQ(platform::driveProblem("D:\\"), "");
}

// The writer on the CD lies inside the image: our own writer runs instead,
// and nothing else from inside an image is ever started.
TEST_P(ImageForms, RunNothingFromInside) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    ScopedEnv drive("DOS_DRIVE_D", forms().root(GetParam()));
    const auto writer = platform::chooseProgramWith("D:\\DOS\\FIPS.DOC", "/bin/true");
    EXPECT_FALSE(writer);
}

INSTANTIATE_TEST_SUITE_P(Images, ImageForms,
                         ::testing::Values(DriveKind::plainIso, DriveKind::rockRidgeIso, DriveKind::jolietIso),
                         [](const auto& test) { return std::string(kindName(test.param)); });

// The index is read once: a second look-up finds the same index object.
TEST(CdImageIndex, IsReadOncePerImage) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    const std::string root = forms().root(DriveKind::plainIso);
    const auto first = platform::cdImageAt(root);
    const auto second = platform::cdImageAt(root);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_GE(first->entryCount(), 7u);
}

// Damaged and foreign volumes: no files, and a reason to show.
struct BadVolume {
    const char* name;
    void (*make)(const TempDir& dir, const std::string& good, const std::string& bad);
    const char* problemHas;
};

void PrintTo(const BadVolume& c, std::ostream* os) { *os << c.name; }

std::string readAll(const std::string& path) { return testfixture::readFile(path).value_or(""); }

void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

const BadVolume badVolumes[] = {
    {"NotAnIso", [](const TempDir&, const std::string&, const std::string& bad) {
         writeBytes(bad, std::string(64 * 1024, 'x'));
     }, "not an ISO 9660 image"},
    {"Empty", [](const TempDir&, const std::string&, const std::string& bad) { writeBytes(bad, ""); }, "empty"},
    {"CutInsideTheDirectory", [](const TempDir&, const std::string& good, const std::string& bad) {
         writeBytes(bad, readAll(good).substr(0, 34 * 1024));
     }, ""},
    {"CutInsideAFile", [](const TempDir&, const std::string& good, const std::string& bad) {
         const std::string all = readAll(good);
         const auto data = all.find(std::string(5000, 'B'));
         ASSERT_NE(data, std::string::npos);
         writeBytes(bad, all.substr(0, data + 100));
     }, "past its end"},
    {"SparseFourGigabytes", [](const TempDir&, const std::string& good, const std::string& bad) {
         writeBytes(bad, readAll(good));
         ASSERT_EQ(::truncate(bad.c_str(), static_cast<off_t>(4ull << 30)), 0);
     }, "4 GB"},
};

class BadVolumes : public ::testing::TestWithParam<BadVolume> {};

TEST_P(BadVolumes, HaveNoFilesAndSayWhy) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    const std::string bad = dir.file("bad.iso");
    GetParam().make(dir, forms().root(DriveKind::rockRidgeIso), bad);
    ScopedEnv drive("DOS_DRIVE_D", bad);
    const std::string problem = platform::driveProblem("D:\\images\\1.00\\boot0006.img");
    platform::DosFile file;
    ASSERT_NE(problem, "");
    EXPECT_NE(problem.find(GetParam().problemHas), std::string::npos) << problem;
    EXPECT_FALSE(platform::dosFileExists("D:\\images\\version"));
    EXPECT_FALSE(file.open("D:\\images\\version"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadVolumes, ::testing::ValuesIn(badVolumes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// Names with bytes outside ASCII: found as written on every form that keeps
// them, and never a crash on the one that cannot (plain names).
TEST(CdNamesOutsideAscii, AreFoundAsWritten) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    const std::string name = "images/Gr\xC3\xBC\xC3\x9F" "e.txt";
    dir.write("cd/" + name, "hello\r\n");
    for (auto names : {IsoNames::rockRidge, IsoNames::joliet, IsoNames::plain}) {
        std::string why;
        const std::string iso = dir.file("cd" + std::to_string(static_cast<int>(names)) + ".iso");
        ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), iso, names, why)) << why;
        ScopedEnv drive("DOS_DRIVE_D", iso);
        EXPECT_EQ(platform::driveProblem("D:\\"), "");
        const bool found = platform::dosFileExists("D:\\" + name);
        if (names != IsoNames::plain) {
            EXPECT_TRUE(found) << static_cast<int>(names);
        }
        platform::DosFile file;
        EXPECT_EQ(file.open("D:\\" + name), found);
    }
    ScopedEnv folder("DOS_DRIVE_D", dir.file("cd"));
    EXPECT_TRUE(platform::dosFileExists("D:\\" + name));
}

}  // namespace

namespace {

// Many files of many sizes, some empty, some spanning several of the blocks
// the directory is read in: every one is found where its bytes really lie.
TEST(CdFileBytes, EveryFileReadsBackAsWritten) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    constexpr int files = 300;
    const auto bytesOf = [](int i) {
        std::string bytes(static_cast<std::size_t>((i * 977) % 150'000), '\0');
        for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + (k * 7 + static_cast<std::size_t>(i)) % 26);
        return bytes;
    };
    for (int i = 0; i < files; ++i) dir.write("cd/F" + std::to_string(i) + ".BIN", bytesOf(i));
    std::string why;
    const std::string iso = dir.file("many.iso");
    ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), iso, IsoNames::plain, why)) << why;
    ScopedEnv drive("DOS_DRIVE_D", iso);
    for (int i = 0; i < files; ++i) {
        const std::string name = "D:\\F" + std::to_string(i) + ".BIN";
        platform::DosFile file;
        ASSERT_TRUE(file.open(name, platform::DosFile::Mode::Binary)) << name;
        const std::string expected = bytesOf(i);
        std::string got(expected.size() + 1, '\0');
        got.resize(file.read(got.data(), got.size()));
        EXPECT_EQ(got.size(), expected.size()) << name;
        EXPECT_TRUE(got == expected) << name << ": different bytes";
    }
}

}  // namespace

namespace {

bool archiveLibraryLoaded() {
    void* handle = ::dlopen(platform::archiveLibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// libarchive is mapped only once a drive turns out to be an image: a run on
// a folder CD reads its files without it.
TEST(ArchiveLibrary, IsLoadedOnlyForAnImageDrive) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    ASSERT_FALSE(archiveLibraryLoaded()) << "loaded before any drive was read";
    {
        ScopedEnv drive("DOS_DRIVE_D", forms().root(DriveKind::folder));
        platform::DosFile file;
        ASSERT_TRUE(file.open("D:\\images\\version"));
        EXPECT_TRUE(platform::dosFileExists("D:\\images\\index"));
        EXPECT_FALSE(platform::onImageDrive("D:\\images\\index"));
    }
    EXPECT_FALSE(archiveLibraryLoaded()) << "a folder drive loaded it";
    ScopedEnv drive("DOS_DRIVE_D", forms().root(DriveKind::plainIso));
    EXPECT_TRUE(platform::dosFileExists("D:\\images\\version"));
    EXPECT_TRUE(archiveLibraryLoaded());
}

// A missing library is told with the package that brings it.
TEST(ArchiveLibrary, MissingOneNamesItsPackage) {
    std::string problem;
    EXPECT_EQ(platform::loadArchiveLibrary("libarchive-none.so.13", problem), nullptr);
    EXPECT_NE(problem.find("libarchive-none.so.13"), std::string::npos) << problem;
    EXPECT_NE(problem.find("Debian package libarchive13"), std::string::npos) << problem;
    EXPECT_NE(platform::loadArchiveLibrary(platform::archiveLibraryName, problem), nullptr) << problem;
}

}  // namespace
