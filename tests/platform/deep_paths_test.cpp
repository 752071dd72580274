// Paths far below where they start: each name is found in any case in the
// folder the whole path reaches, links on the way count against the
// kernel's limit as they do for the whole path, a path too long for the
// kernel finds nothing, and no folder stays open once a path is walked.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

#include "fixture/scoped_env.h"
#include "fixture/temp_dir.h"
#include "platform/drives.h"

namespace {

namespace fs = std::filesystem;

constexpr int depth = 20;

std::string repeated(std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// Levels Level0 to Level19, one inside the other, each with a folder Side
// holding side.txt, and file.txt at the bottom; a link to "." in Level9.
class DeepPaths : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path at = dir.path();
        for (int i = 0; i < depth; ++i) {
            at /= "Level" + std::to_string(i);
            fs::create_directories(at / "Side");
            std::ofstream(at / "Side" / "side.txt") << i;
            if (i == 9) fs::create_symlink(".", at / "l");
        }
        std::ofstream(at / "file.txt") << "bottom";
    }
    // The real path of the first levels, below the drive's root.
    static std::string levels(int count) {
        std::string path;
        for (int i = 0; i < count; ++i) path += "/Level" + std::to_string(i);
        return path;
    }
    // The same written in upper case, as a DOS path after the drive.
    static std::string dosLevels(int count) {
        std::string path;
        for (int i = 0; i < count; ++i) path += "\\LEVEL" + std::to_string(i);
        return path;
    }
    std::string root() const { return dir.path().string(); }

    testfixture::TempDir dir;
    testfixture::ScopedEnv drive{"DOS_DRIVE_D", dir.path().string()};
};

TEST_F(DeepPaths, FoundInAnyCaseAtEveryLevel) {
    struct Case {
        std::string dos;
        std::string below;
    };
    const Case cases[] = {
        {dosLevels(depth) + "\\FILE.TXT", levels(depth) + "/file.txt"},
        // Down to the bottom, back up past the folders walked through, into
        // another branch.
        {dosLevels(depth) + repeated("\\..", 15) + "\\SIDE\\SIDE.TXT", levels(5) + "/Side/side.txt"},
        {dosLevels(16) + repeated("\\..", 3) + "\\level13\\SIDE\\..\\LEVEL14\\side\\Side.txt",
         levels(15) + "/Side/side.txt"},
        {dosLevels(depth) + "\\MISSING" + dosLevels(3), levels(depth) + "/MISSING/LEVEL0/LEVEL1/LEVEL2"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::hostPath("D:" + c.dos), root() + c.below) << c.dos;

    // A folder far down answers for each name what the whole path would.
    const platform::DosFolder folder("D:" + dosLevels(12) + "\\");
    for (const std::string& name : {std::string("LEVEL12\\SIDE\\SIDE.TXT"), std::string("..\\..\\SIDE\\side.TXT"),
                                   std::string("SIDE\\SIDE.TXT"), std::string("NOTHING")})
        EXPECT_EQ(folder.path(name), platform::hostPath("D:" + dosLevels(12) + "\\" + name)) << name;
}

// Each "l" is a link to its own folder: up to the kernel's limit of 40 links
// the path still reaches Level9, past it the rest is kept as written.
TEST_F(DeepPaths, LinksOnTheWayCountAsForTheWholePath) {
    const std::string below = levels(10);
    EXPECT_EQ(platform::hostPath("D:" + dosLevels(10) + repeated("\\l", 30) + "\\SIDE\\SIDE.TXT"),
              root() + below + repeated("/l", 30) + "/Side/side.txt");
    EXPECT_EQ(platform::hostPath("D:" + dosLevels(10) + repeated("\\l", 45) + "\\SIDE\\SIDE.TXT"),
              root() + below + repeated("/l", 45) + "/SIDE/SIDE.TXT");
}

// Paths without a drive start in the current directory.
class InDirectory {
public:
    explicit InDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;
    ~InDirectory() { fs::current_path(old_); }

private:
    fs::path old_;
};

// The first letter of a name in the other case.
std::string otherCase(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(std::islower(name[0]) ? std::toupper(name[0]) : std::tolower(name[0]));
    return name;
}

// Above the current directory ".." is kept, up to the root and past it; the
// folder reached is looked in all the same, until the path is longer than
// the kernel takes.
TEST_F(DeepPaths, FarAboveTheCurrentDirectory) {
    const fs::path start = dir.path() / "Level0" / "Level1";
    const InDirectory here(start);
    EXPECT_EQ(platform::hostPath("..\\..\\level0\\SIDE"), "../../Level0/Side");
    // The way from the root down to the drive's folder, its first name in
    // the other case as the DOS path has it.
    std::string dosWay, way;
    for (const auto& part : dir.path().relative_path()) {
        dosWay += (dosWay.empty() ? otherCase(part.string()) : "\\" + part.string());
        way += (way.empty() ? "" : "/") + part.string();
    }
    // A name looked up on the way (and not found) before more "..".
    const auto farUp = [&](int before, int after) {
        return repeated("..\\", before) + "NOTHING\\..\\" + repeated("..\\", after) + dosWay + "\\LEVEL0\\SIDE";
    };
    // Some 3,000 characters: found.
    EXPECT_EQ(platform::hostPath(farUp(600, 400)), repeated("../", 1000) + way + "/Level0/Side");
    // Some 4,200: more than a path may have, so nothing is found.
    EXPECT_EQ(platform::hostPath(farUp(1000, 400)), repeated("../", 1400) + otherCase(way) + "/LEVEL0/SIDE");

    // Just below the root, then at it: each folder looked in for itself.
    const fs::path real = fs::current_path();
    const auto belowRoot = static_cast<int>(std::distance(real.begin(), real.end())) - 1;
    EXPECT_EQ(platform::hostPath(repeated("..\\", belowRoot - 1) + "NOTHING\\..\\..\\" + dosWay + "\\LEVEL0"),
              repeated("../", belowRoot) + way + "/Level0");
}

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(DeepPaths, NoFolderLeftOpen) {
    const std::size_t before = openDescriptors();
    {
        const platform::DosFolder folder("D:" + dosLevels(depth) + "\\");
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(folder.path("FILE.TXT").has_value());
            EXPECT_TRUE(platform::hostPath("D:" + dosLevels(depth) + repeated("\\..", 12) + "\\SIDE").has_value());
        }
        EXPECT_EQ(openDescriptors(), before);
    }
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
