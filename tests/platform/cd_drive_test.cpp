// The drive layer over both kinds of drive: a folder, and ISO 9660 images
// made from the same folder with plain 8.3, Rock Ridge and Joliet names, give
// the same answers to the same look-ups. Then images that are damaged.
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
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
#include "platform/cd_reader.h"
#include "platform/dos_names.h"
#include "platform/drive_files.h"
#include "platform/program_choice.h"
#include "platform/textfile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testfixture::IsoNames;
using testfixture::ScopedEnv;
using testfixture::TempDir;

enum class DriveKind { folder, plainIso, rockRidgeIso, jolietIso, zisofsIso };

const char* kindName(DriveKind kind) {
    switch (kind) {
    case DriveKind::folder: return "Folder";
    case DriveKind::plainIso: return "PlainIso";
    case DriveKind::rockRidgeIso: return "RockRidgeIso";
    case DriveKind::jolietIso: return "JolietIso";
    case DriveKind::zisofsIso: return "ZisofsIso";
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
                                   std::pair{DriveKind::jolietIso, IsoNames::joliet},
                                   std::pair{DriveKind::zisofsIso, IsoNames::zisofs}}) {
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
    // Built on the first call, so a run that never asks for it makes no images. It lives to the
    // end of the process, and all tests share it, so none may change the files.
    static const CdForms made;
    return made;
}

struct Lookup {
    const char* name;
    const char* path;
    std::optional<std::string> bytes;  // no value: no such file
};

void PrintTo(const Lookup& c, std::ostream* os) { *os << c.name; }

// Has to stand above the INSTANTIATE call that copies it, as objects in one source file are
// initialised in the order they are written. Paths mix case, separators and ".." on purpose; ".."
// never climbs above the root, so "D:\..\..\dos\fips.doc" is still dos/fips.doc.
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

// Each of the 13 look-ups runs on each of the 4 drive kinds, which makes 52 tests, each with its
// own result.
class DriveForms : public ::testing::TestWithParam<std::tuple<DriveKind, Lookup>> {};

TEST_P(DriveForms, AnswerTheSame) {
    const auto& [kind, lookup] = GetParam();
    if (kind != DriveKind::folder && !testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    ASSERT_EQ(forms().problem, "");
    // The variable holds until the end of the test, so every access below goes to this kind of
    // drive.
    ScopedEnv drive("DOS_DRIVE_D", forms().root(kind));
    EXPECT_EQ(platform::dosFileExists(lookup.path), lookup.bytes.has_value());
    platform::DosFile file;
    // A wrong answer stops the test here, as the size, the reads and the seek below need an open
    // file.
    ASSERT_EQ(file.open(lookup.path, platform::DosFile::Mode::Binary), lookup.bytes.has_value());
    if (!lookup.bytes) return;
    EXPECT_EQ(file.size(), lookup.bytes->size());
    // Ten bytes more than the file holds: in an image other data may follow directly, and a read
    // that ran past the file's end would show up as extra bytes.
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
    // The same object is opened again, which has to start from the beginning in text mode although
    // the earlier read and seek moved it.
    ASSERT_TRUE(file.open(lookup.path, platform::DosFile::Mode::Text));
    std::string text, expected;
    // The 5003 characters of the boot file have no line end and come in pieces that fit the
    // buffer. Joining the pieces makes the comparison independent of where they were cut.
    for (char line[64]; file.getLine(line, sizeof line);) text += line;
    // Leaves out only a carriage return directly before a newline, as text mode does: "1.00\r\n"
    // becomes "1.00\n". At the last byte compare sees a single character, so it does not run past
    // the end.
    for (std::size_t i = 0; i < lookup.bytes->size(); ++i)
        if (!(lookup.bytes->compare(i, 2, "\r\n") == 0)) expected += (*lookup.bytes)[i];
    EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DriveForms,
                         ::testing::Combine(::testing::Values(DriveKind::folder, DriveKind::plainIso,
                                                              DriveKind::rockRidgeIso, DriveKind::jolietIso,
                                                              DriveKind::zisofsIso),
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
    // The file does exist in the image as dos/fips.doc, and its case does not matter, so the
    // missing choice is not due to a failed look-up.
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
    // Both pointers are still held while they are compared, so equal addresses mean one shared
    // object and not a second one placed where the first had been.
    EXPECT_EQ(first.get(), second.get());
    // The tree has five files and three folders. The lower bound leaves room for how the index
    // counts folders.
    EXPECT_GE(first->entryCount(), 7u);
}

// Damaged and foreign volumes: no files, and a reason to show.
struct BadVolume {
    const char* name;
    // A plain function pointer, so the lambdas in the table may not capture anything. Each gets
    // the path of a sound image to start from and the path where it must leave the damaged one.
    void (*make)(const TempDir& dir, const std::string& good, const std::string& bad);
    // A part of the message is enough, so its other wording can change without breaking the test.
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
         // The volume descriptors of ISO 9660 start at 32 KB. The file is longer than that, so it
         // is refused for what stands there and not for being short.
         writeBytes(bad, std::string(64 * 1024, 'x'));
     }, "not an ISO 9660 image"},
    {"Empty", [](const TempDir&, const std::string&, const std::string& bad) { writeBytes(bad, ""); }, "empty"},
    {"CutInsideTheDirectory", [](const TempDir&, const std::string& good, const std::string& bad) {
         // 34 KB keeps the 32 KB system area and just the first 2 KB descriptor; everything the
         // descriptor points to is gone.
         writeBytes(bad, readAll(good).substr(0, 34 * 1024));
     }, ""},
    {"CutInsideAFile", [](const TempDir&, const std::string& good, const std::string& bad) {
         const std::string all = readAll(good);
         const auto data = all.find(std::string(5000, 'B'));
         // ASSERT returns from the lambda only, not from the test, and then no damaged file is
         // written.
         ASSERT_NE(data, std::string::npos);
         // The directory is whole and still promises 5003 bytes, but only the first 100 of them
         // are left.
         writeBytes(bad, all.substr(0, data + 100));
     }, "past its end"},
    {"SparseFourGigabytes", [](const TempDir&, const std::string& good, const std::string& bad) {
         writeBytes(bad, readAll(good));
         // Lengthening the file this way leaves a hole that reads as zeros, so the size is 4 GB
         // while hardly any disk space is used. The ull suffix keeps the shift from overflowing an
         // int.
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
    // The problem belongs to the whole drive but can be asked for with the path of any file on it.
    const std::string problem = platform::driveProblem("D:\\images\\1.00\\boot0006.img");
    platform::DosFile file;
    ASSERT_NE(problem, "");
    EXPECT_NE(problem.find(GetParam().problemHas), std::string::npos) << problem;
    // This is not the file that was cut: damage in one place takes all files of the volume away,
    // so nobody installs from half a CD.
    EXPECT_FALSE(platform::dosFileExists("D:\\images\\version"));
    EXPECT_FALSE(file.open("D:\\images\\version"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadVolumes, ::testing::ValuesIn(badVolumes),
                         [](const auto& test) { return std::string(test.param.name); });

// A volume whose directory cannot be read still tells its disc from the
// next by its descriptor (the volume id in it), and one whose descriptor
// cannot be read says so in its key.
TEST(BadVolumes, AreToldApartByTheirDescriptor) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    const std::string cut = dir.file("cut.iso");
    const std::string all = readAll(forms().root(DriveKind::rockRidgeIso));
    const auto data = all.find(std::string(5000, 'B'));
    ASSERT_NE(data, std::string::npos);
    writeBytes(cut, all.substr(0, data + 100));
    const auto image = platform::cdImageAt(cut);
    ASSERT_TRUE(image);
    ASSERT_NE(image->problem(), "");
    EXPECT_NE(image->volumeKey().find("TOLVANE"), std::string::npos) << image->volumeKey();
    const std::string tiny = dir.file("tiny.iso");
    writeBytes(tiny, all.substr(0, 16 * 2048 + 100));
    const auto none = platform::cdImageAt(tiny);
    ASSERT_TRUE(none);
    ASSERT_NE(none->problem(), "");
    EXPECT_EQ(none->volumeKey(), std::to_string(16 * 2048 + 100) + " unreadable");
}

}  // namespace

namespace {

// Names with bytes outside ASCII: found as written on every form that keeps
// them, and never a crash on the one that cannot (plain names).
TEST(CdNamesOutsideAscii, AreFoundAsWritten) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the 'e' of "e.txt" would become part of it.
    const std::string name = "images/Gr\xC3\xBC\xC3\x9F" "e.txt";
    dir.write("cd/" + name, "hello\r\n");
    for (auto names : {IsoNames::rockRidge, IsoNames::joliet, IsoNames::plain}) {
        std::string why;
        const std::string iso = dir.file("cd" + std::to_string(static_cast<int>(names)) + ".iso");
        ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), iso, names, why)) << why;
        ScopedEnv drive("DOS_DRIVE_D", iso);
        EXPECT_EQ(platform::driveProblem("D:\\"), "");
        const bool found = platform::dosFileExists("D:\\" + name);
        // Plain names cannot hold these bytes, so for them either answer will do, as long as the
        // open below agrees with it.
        if (names != IsoNames::plain) {
            EXPECT_TRUE(found) << static_cast<int>(names);
        }
        platform::DosFile file;
        EXPECT_EQ(file.open("D:\\" + name), found);
    }
    // The image settings ended with each turn of the loop; now the same look-up goes to the folder
    // the images were made from.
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
        // Sizes grow by 977 bytes from file to file and wrap at 150,000: file 0 is empty, file 153
        // has 149,481 bytes and file 154 only 458.
        std::string bytes(static_cast<std::size_t>((i * 977) % 150'000), '\0');
        // The pattern starts at a different letter in neighbouring files, "aho" in file 0 and
        // "bip" in file 1, so reading from another file's place gives different bytes.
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
        // The spare byte reveals a read that goes on past the end of the file.
        std::string got(expected.size() + 1, '\0');
        got.resize(file.read(got.data(), got.size()));
        EXPECT_EQ(got.size(), expected.size()) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file name and not two strings
        // of up to 150,000 characters.
        EXPECT_TRUE(got == expected) << name << ": different bytes";
    }
}

}  // namespace

namespace {

std::optional<std::string> throughTheDrive(const std::string& dosPath);

bool archiveLibraryLoaded() {
    void* handle = ::dlopen(platform::archiveLibraryName, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

bool mapsLibarchive(pid_t pid) {
    const auto maps = testfixture::readFile("/proc/" + std::to_string(pid) + "/maps");
    return maps && maps->find(platform::archiveLibraryName) != std::string::npos;
}

// libarchive is never mapped into the program: a folder drive starts no
// reader, and an image drive's reader maps it in a process of its own.
TEST(ArchiveLibrary, IsLoadedOnlyInTheReaderOfAnImageDrive) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    {
        ScopedEnv drive("DOS_DRIVE_D", forms().root(DriveKind::folder));
        platform::DosFile file;
        ASSERT_TRUE(file.open("D:\\images\\version"));
        EXPECT_TRUE(platform::dosFileExists("D:\\images\\index"));
        EXPECT_FALSE(platform::onImageDrive("D:\\images\\index"));
        EXPECT_EQ(platform::cdReaderFor(forms().root(DriveKind::folder))->pid(), -1);
    }
    ScopedEnv drive("DOS_DRIVE_D", forms().root(DriveKind::plainIso));
    EXPECT_EQ(throughTheDrive("D:\\images\\version"), "1.00\r\n");
    EXPECT_FALSE(archiveLibraryLoaded());
    const pid_t reader = platform::cdReaderFor(forms().root(DriveKind::plainIso))->pid();
    ASSERT_GT(reader, 0);
    EXPECT_TRUE(mapsLibarchive(reader));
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

namespace {

// What libarchive's own reading gives for every file of an image: each
// entry's bytes in order, a hard link given its target's bytes.
std::map<std::string, std::string> libarchiveReading(const std::string& iso) {
    std::string problem;
    const platform::ArchiveLibrary* l = platform::archiveLibrary(problem);
    std::map<std::string, std::string> files;
    if (!l) return files;
    archive* a = l->read_new();
    l->support_format_iso9660(a);
    void* handle = ::dlopen(platform::archiveLibraryName, RTLD_NOW | RTLD_NOLOAD);
    auto* open = handle ? reinterpret_cast<decltype(&::archive_read_open_filename)>(
                              ::dlsym(handle, "archive_read_open_filename"))
                        : nullptr;
    if (!open || open(a, iso.c_str(), 10240) != ARCHIVE_OK) {
        l->read_free(a);
        return files;
    }
    archive_entry* entry = nullptr;
    for (int status; (status = l->next_header(a, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN;) {
        const std::string name = l->entry_pathname(entry);
        if (const char* link = l->entry_hardlink(entry)) {
            files[name] = files[link];
            continue;
        }
        if (l->entry_filetype(entry) != AE_IFREG) continue;
        std::string& bytes = files[name];
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t at = 0;
        while (l->data_block(a, &block, &size, &at) == ARCHIVE_OK) {
            bytes.resize(static_cast<std::size_t>(at));
            bytes.append(static_cast<const char*>(block), size);
        }
    }
    l->read_free(a);
    return files;
}

std::optional<std::string> throughTheDrive(const std::string& dosPath) {
    platform::DosFile file;
    if (!file.open(dosPath, platform::DosFile::Mode::Binary)) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.size()) + 1, '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    // A seek back into the file reads as a first read did.
    if (bytes.size() > 3000 && file.seek(2040)) {
        std::string again(20, '\0');
        again.resize(file.read(again.data(), again.size()));
        if (again != bytes.substr(2040, 20)) return "a seek back read other bytes";
    }
    return bytes;
}

// Forms of a file that xorriso does not make from a folder, each made by an
// edit of the directory records: found, and read as libarchive reads it.
struct UncommonForm {
    const char* name;
    IsoNames names;
    bool (*edit)(const fs::path& iso);
    const char* path;
    std::optional<std::string> bytes;  // no value: libarchive's reading decides
};

void PrintTo(const UncommonForm& c, std::ostream* os) { *os << c.name; }

const UncommonForm uncommonForms[] = {
    // The second extent's data lies behind another file's: not one stretch.
    {"TwoExtentsApart", IsoNames::plain,
     [](const fs::path& iso) {
         return testfixture::shareIsoData(iso, "A3.BIN", "A2.BIN") && testfixture::joinIsoExtents(iso, "A1.BIN", "A2.BIN");
     },
     "D:\\A1.BIN", std::string(2048, 'A') + std::string(1000, 'C')},
    {"TwoExtentsRockRidge", IsoNames::rockRidge,
     [](const fs::path& iso) {
         return testfixture::shareIsoData(iso, "A3.BIN", "A2.BIN") && testfixture::joinIsoExtents(iso, "A1.BIN", "A2.BIN");
     },
     "D:\\a1.bin", std::string(2048, 'A') + std::string(1000, 'C')},
    // Two records of one file's data with different sizes.
    {"SharedDataSmallerFirst", IsoNames::plain,
     [](const fs::path& iso) { return testfixture::shareIsoData(iso, "BIG.TXT", "AAA.TXT"); }, "D:\\AAA.TXT",
     std::nullopt},
    {"SharedDataTheOther", IsoNames::plain,
     [](const fs::path& iso) { return testfixture::shareIsoData(iso, "BIG.TXT", "AAA.TXT"); }, "D:\\BIG.TXT",
     std::nullopt},
    {"Compressed", IsoNames::zisofs, [](const fs::path&) { return true; }, "D:\\big.txt", std::nullopt},
    // The files of the first of two sessions lie before the second's
    // directory, which names them.
    {"FilesOfAnEarlierSession", IsoNames::rockRidge,
     [](const fs::path& iso) { return testfixture::addIsoSession(iso, "later.txt", "a later session\r\n"); },
     "D:\\aaa.txt", std::string("short")},
};

class UncommonForms : public ::testing::TestWithParam<UncommonForm> {};

TEST_P(UncommonForms, ReadAsLibarchiveReadsThem) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    dir.write("cd/a1.bin", std::string(2048, 'A'));
    dir.write("cd/a2.bin", std::string(1000, 'J'));
    dir.write("cd/a3.bin", std::string(1000, 'C'));
    dir.write("cd/aaa.txt", "short");
    std::string big;
    for (int i = 0; big.size() < 300'000; ++i) big += "line " + std::to_string(i) + " of a file that compresses\r\n";
    dir.write("cd/big.txt", big);
    const std::string iso = dir.file("cd.iso");
    std::string why;
    ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), iso, GetParam().names, why)) << why;
    ASSERT_TRUE(GetParam().edit(iso));
    ScopedEnv drive("DOS_DRIVE_D", iso);
    ASSERT_EQ(platform::driveProblem("D:\\"), "");
    const auto reading = libarchiveReading(iso);
    std::string inside = GetParam().path + 3;
    const auto expected = [&]() -> std::optional<std::string> {
        if (GetParam().bytes) return GetParam().bytes;
        for (const auto& [name, bytes] : reading)
            if (platform::cdNameKey(name) == platform::cdNameKey(inside)) return bytes;
        return std::nullopt;
    }();
    ASSERT_TRUE(expected) << "libarchive does not read " << inside;
    const auto got = throughTheDrive(GetParam().path);
    ASSERT_TRUE(got) << "not found";
    EXPECT_EQ(got->size(), expected->size());
    EXPECT_TRUE(*got == *expected) << "other bytes than libarchive's";
    // Every file of the image, as libarchive reads it.
    for (const auto& [name, bytes] : reading) {
        const auto each = throughTheDrive("D:\\" + name);
        ASSERT_TRUE(each) << name;
        EXPECT_TRUE(*each == bytes) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UncommonForms, ::testing::ValuesIn(uncommonForms),
                         [](const auto& test) { return std::string(test.param.name); });

// A record whose own name holds a '/' or a '\\' (which no ISO 9660 writer
// makes): libarchive's path of it reads as a file in a folder, but it turns
// no file into a folder, makes no folder, and a '\\' no file of another
// folder; the files around it are found as they are.
struct OddRecordName {
    const char* name;
    const char* record;
    const char* newName;
    const char* notFound;
};

void PrintTo(const OddRecordName& c, std::ostream* os) { *os << c.name; }

const OddRecordName oddRecordNames[] = {
    {"SlashBelowAFile", "DOSXE.TXT", "DOS/E.TXT;1", "D:\\DOS\\E.TXT"},
    {"BackslashBelowAFile", "DOSXE.TXT", "DOS\\E.TXT;1", "D:\\DOS\\E.TXT"},
    {"BackslashIntoAFolder", "IMGXV", "IMG\\V.;1", "D:\\IMG\\V"},
    {"SlashInAFolder", "IMG/DOSXE.TXT", "DOS/E.TXT;1", "D:\\IMG\\DOS\\E.TXT"},
};

class OddRecordNames : public ::testing::TestWithParam<OddRecordName> {};

TEST_P(OddRecordNames, StandForNoOtherFile) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    dir.write("cd/dos", std::string(2048, 'D'));
    dir.write("cd/dosxe.txt", "odd");
    dir.write("cd/imgxv", "odd");
    dir.write("cd/img/version", "1.00\r\n");
    dir.write("cd/img/dosxe.txt", "odd");
    const std::string iso = dir.file("cd.iso");
    std::string why;
    ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), iso, IsoNames::plain, why)) << why;
    ASSERT_TRUE(testfixture::renameIsoRecord(iso, GetParam().record, GetParam().newName));
    ScopedEnv drive("DOS_DRIVE_D", iso);
    ASSERT_EQ(platform::driveProblem("D:\\"), "");
    EXPECT_EQ(throughTheDrive("D:\\DOS"), std::string(2048, 'D'));
    EXPECT_EQ(throughTheDrive("D:\\IMG\\VERSION"), "1.00\r\n");
    EXPECT_FALSE(platform::dosFileExists(GetParam().notFound));
    EXPECT_EQ(throughTheDrive(GetParam().notFound), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, OddRecordNames, ::testing::ValuesIn(oddRecordNames),
                         [](const auto& test) { return std::string(test.param.name); });

// Rock Ridge symbolic links: followed within the CD, never out of it, and
// a loop ends.
struct LinkLookup {
    const char* name;
    const char* path;
    std::optional<std::string> bytes;
};

void PrintTo(const LinkLookup& c, std::ostream* os) { *os << c.name; }

const LinkLookup linkLookups[] = {
    {"ToAFile", "D:\\rescue.img", "rescue"},
    {"ToAFolder", "D:\\latest\\version", "1.00\r\n"},
    {"InAFolderToAFolder", "D:\\images\\current\\boot0006.img", "boot"},
    {"ThroughTwoLinks", "D:\\newest\\version", "1.00\r\n"},
    {"UpAndDownInside", "D:\\images\\1.00\\up", "1.00\r\n"},
    {"AnyCase", "D:\\LATEST\\VERSION", "1.00\r\n"},
    {"OutOfTheCd", "D:\\out", std::nullopt},
    {"AbsoluteNamesTheHost", "D:\\abs", std::nullopt},
    {"ALoop", "D:\\loop1", std::nullopt},
    {"ItsOwnTarget", "D:\\self\\x", std::nullopt},
    {"ToTheRoot", "D:\\root", std::nullopt},
    {"DanglingLink", "D:\\gone", std::nullopt},
};

class CdLinks : public ::testing::TestWithParam<LinkLookup> {};

TEST_P(CdLinks, StayInsideTheCd) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    static const TempDir dir;
    static const std::string iso = [] {
        dir.write("cd/images/version", "1.00\r\n");
        dir.write("cd/images/1.00/boot0006.img", "boot");
        dir.write("cd/images/rescue.img", "rescue");
        const auto link = [](const char* target, const char* name) {
            fs::create_symlink(target, fs::path(dir.file("cd")) / name);
        };
        link("images/rescue.img", "rescue.img.lnk");
        fs::rename(dir.file("cd/rescue.img.lnk"), dir.file("cd/rescue.img"));
        link("images", "latest");
        link("latest", "newest");
        link("1.00", "images/current");
        link("../../images/version", "images/1.00/up");
        link("../../etc/passwd", "out");
        link("/etc/passwd", "abs");
        link("loop2", "loop1");
        link("loop1", "loop2");
        link("self", "self");
        link(".", "root");
        link("nowhere", "gone");
        std::string why;
        const std::string made = dir.file("links.iso");
        return testfixture::makeIso(dir.file("cd"), made, IsoNames::rockRidge, why) ? made : "";
    }();
    ASSERT_NE(iso, "");
    ScopedEnv drive("DOS_DRIVE_D", iso);
    EXPECT_EQ(platform::dosFileExists(GetParam().path), GetParam().bytes.has_value());
    EXPECT_EQ(throughTheDrive(GetParam().path), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CdLinks, ::testing::ValuesIn(linkLookups),
                         [](const auto& test) { return std::string(test.param.name); });

// Names that differ only in case: one of them is the file, the smallest,
// on every form that keeps both.
TEST(CdNamesInTwoCases, TheSmallestNameWins) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    dir.write("cd/images/Version", "second\r\n");
    dir.write("cd/images/VERSION", "first\r\n");
    for (auto names : {IsoNames::rockRidge, IsoNames::joliet}) {
        std::string why;
        const std::string iso = dir.file("cd" + std::to_string(static_cast<int>(names)) + ".iso");
        ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), iso, names, why)) << why;
        ScopedEnv drive("DOS_DRIVE_D", iso);
        EXPECT_EQ(throughTheDrive("D:\\images\\version"), "first\r\n") << static_cast<int>(names);
    }
}

// Names whose ending comes off in steps (a dot, then the version it bared):
// each file libarchive reads is found by its name as written and by its key,
// and by the name without that ending.
struct LayeredEnding {
    const char* name;
    IsoNames names;
    const char* record;   // renamed to newName, when given
    const char* newName;
    const char* bare;     // the name with its ending off
};

void PrintTo(const LayeredEnding& c, std::ostream* os) { *os << c.name; }

const LayeredEnding layeredEndings[] = {
    {"DotThenEmptyVersion", IsoNames::rockRidge, nullptr, nullptr, "D:\\IMAGES\\VERS"},
    {"TwoVersions", IsoNames::rockRidge, nullptr, nullptr, "D:\\DOS\\A"},
    {"PlainRecord", IsoNames::plain, "IMAGES/VERSX", "VERSX;..", "D:\\IMAGES\\VERSX"},
};

class LayeredEndings : public ::testing::TestWithParam<LayeredEnding> {};

TEST_P(LayeredEndings, AreFoundByTheirKey) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    TempDir dir;
    dir.write("cd/images/vers;.", "1.00\r\n");
    dir.write("cd/images/versx", "1.00\r\n");
    dir.write("cd/dos/a;1;2", "two");
    const std::string iso = dir.file("cd.iso");
    std::string why;
    ASSERT_TRUE(testfixture::makeIso(dir.file("cd"), iso, GetParam().names, why)) << why;
    if (GetParam().record) {
        ASSERT_TRUE(testfixture::renameIsoRecord(iso, GetParam().record, GetParam().newName));
    }
    ScopedEnv drive("DOS_DRIVE_D", iso);
    ASSERT_EQ(platform::driveProblem("D:\\"), "");
    const auto reading = libarchiveReading(iso);
    ASSERT_FALSE(reading.empty());
    for (const auto& [name, bytes] : reading) {
        EXPECT_EQ(throughTheDrive("D:\\" + name), bytes) << name;
        EXPECT_EQ(throughTheDrive("D:\\" + platform::cdNameKey(name)), bytes) << name;
    }
    EXPECT_TRUE(platform::dosFileExists(GetParam().bare));
    EXPECT_NE(throughTheDrive(GetParam().bare), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayeredEndings, ::testing::ValuesIn(layeredEndings),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// Runs a tool with its arguments; its output's first line, or nothing when
// it fails.
std::optional<std::string> runTool(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n = 0; started && (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (!started || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text.substr(0, text.find('\n'));
}

// Two discs that differ in what they hold and in their volume's size.
struct TwoDiscs {
    TempDir dir;
    std::string first, second;
    bool made = false;
    TwoDiscs() {
        dir.write("one/images/version", "1.00\r\n");
        dir.write("two/images/version", "2.00\r\n");
        dir.write("two/images/2.00/image.idx", std::string(100'000, 'x'));
        first = dir.file("one.iso");
        second = dir.file("two.iso");
        std::string why;
        made = testfixture::makeIso(dir.file("one"), first, IsoNames::rockRidge, why) &&
               testfixture::makeIso(dir.file("two"), second, IsoNames::rockRidge, why);
    }
};

std::string losetup() {
    for (const char* p : {"/usr/sbin/losetup", "/sbin/losetup"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

// A disc changed in a drive whose device stays the same: seen at the next
// Make Disks run, and at a look-up that fails on the old disc's index.
TEST(ChangedDisc, InALoopDeviceIsReadAgain) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    if (losetup().empty() || ::geteuid() != 0) GTEST_SKIP() << "needs root and losetup";
    TwoDiscs discs;
    ASSERT_TRUE(discs.made);
    const auto device = runTool({losetup(), "--read-only", "--find", "--show", discs.first});
    if (!device) GTEST_SKIP() << "no loop device to be had";
    // Detached at the end only while it holds one of our discs: between a
    // detach and the attach after it, another test may take the device.
    struct Detach {
        std::string device;
        bool ours = true;
        ~Detach() {
            if (ours) runTool({losetup(), "--detach", device});
        }
    } held{*device};
    // Puts the disc given in the device; false when that could not be done.
    const auto change = [&](const std::string& disc) {
        if (!runTool({losetup(), "--detach", *device})) {
            ADD_FAILURE() << *device << " could not be detached";
            return false;
        }
        held.ours = runTool({losetup(), "--read-only", *device, disc}).has_value();
        return held.ours;
    };
    ScopedEnv drive("DOS_DRIVE_D", *device);
    ASSERT_EQ(throughTheDrive("D:\\images\\version"), "1.00\r\n");
    if (!change(discs.second)) GTEST_SKIP() << *device << " was taken meanwhile";
    // Found only on the new disc: the failed look-up sees the change.
    EXPECT_TRUE(platform::dosFileExists("D:\\images\\2.00\\image.idx"));
    EXPECT_EQ(throughTheDrive("D:\\images\\version"), "2.00\r\n");
    // And back: a new Make Disks run looks first.
    if (!change(discs.first)) GTEST_SKIP() << *device << " was taken meanwhile";
    platform::recheckCdImages();
    EXPECT_EQ(throughTheDrive("D:\\images\\version"), "1.00\r\n");
    EXPECT_FALSE(platform::dosFileExists("D:\\images\\2.00\\image.idx"));
}

// An image file that holds the first disc, grown to the second's size, so
// that the second can be written over it in place with its size and times
// put back as they were: the same as a disc changed in a drive.
struct DiscRewrittenInPlace {
    TwoDiscs discs;
    std::string drive = discs.dir.file("drive.iso");
    std::string two;
    struct stat before {};
    bool ready = false;

    DiscRewrittenInPlace() {
        if (!discs.made) return;
        std::string one = testfixture::readFile(discs.first).value_or("");
        two = testfixture::readFile(discs.second).value_or("");
        if (two.size() < one.size()) return;
        one.resize(two.size(), '\0');  // a file of one size for both
        writeBytes(drive, one);
        ready = ::stat(drive.c_str(), &before) == 0;
    }
    // The second disc over the first, the file's times as they were.
    bool rewrite() const {
        {
            std::fstream file(drive, std::ios::in | std::ios::out | std::ios::binary);
            if (!file.write(two.data(), static_cast<std::streamsize>(two.size()))) return false;
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        return ::utimensat(AT_FDCWD, drive.c_str(), times, 0) == 0;
    }
};

TEST(ChangedDisc, InAnImageFileRewrittenInPlaceIsReadAgain) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    DiscRewrittenInPlace disc;
    ASSERT_TRUE(disc.ready);
    ScopedEnv cd("DOS_DRIVE_D", disc.drive);
    ASSERT_EQ(throughTheDrive("D:\\images\\version"), "1.00\r\n");
    ASSERT_TRUE(disc.rewrite());
    platform::recheckCdImages();
    EXPECT_EQ(throughTheDrive("D:\\images\\version"), "2.00\r\n");
}

// A look-up that fails on the index it read itself asks nothing more; the
// next one that fails, on that same index, looks whether the disc changed.
TEST(ChangedDisc, AfterTheLookUpThatReadItsIndexIsSeenByTheNext) {
    if (!testfixture::canMakeIso()) GTEST_SKIP() << "no xorriso";
    DiscRewrittenInPlace disc;
    ASSERT_TRUE(disc.ready);
    ScopedEnv cd("DOS_DRIVE_D", disc.drive);
    platform::forgetCdImages();
    bool readNow = false;
    ASSERT_TRUE(platform::cdImageAt(disc.drive, &readNow));
    EXPECT_TRUE(readNow);
    ASSERT_TRUE(platform::cdImageAt(disc.drive, &readNow));
    EXPECT_FALSE(readNow) << "kept, not read again";
    platform::forgetCdImages();
    EXPECT_FALSE(platform::dosFileExists("D:\\images\\2.00\\image.idx"));
    ASSERT_TRUE(disc.rewrite());
    EXPECT_TRUE(platform::dosFileExists("D:\\images\\2.00\\image.idx"));
    EXPECT_EQ(throughTheDrive("D:\\images\\version"), "2.00\r\n");
}

}  // namespace
