// Builds the sample CD tree from its committed text files: copies the
// version file, the image index and the documents, and makes every disk
// image that the index and the utility name. The images are 1.44 MB each;
// they are made at build time rather than kept in the repository.
//
//   make_sample_cd SOURCE-CD-DIR OUTPUT-CD-DIR
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t floppyBytes = 1'474'560;

// The text files that go onto the CD as they are, besides the index.
constexpr std::array copiedFiles{"images/version", "dos/FIPS.DOC"};

// Boot image names: four digits with leading zeros, more digits only when
// the number needs them.
std::string bootImageName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "boot%04zu.img", number);
    return name;
}

std::uint64_t nameSeed(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash | 1;  // xorshift needs a non-zero state
}

// A recognisable header, then bytes that differ from image to image, so a
// floppy written with the wrong image or a shifted block shows in a compare.
std::vector<char> makeImage(std::string_view name, std::string_view description) {
    std::vector<char> bytes(floppyBytes);
    std::uint64_t state = nameSeed(name);
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state >> 56);
    }
    std::string header = "TOLVANE SAMPLE IMAGE ";
    header += name;
    header += '\n';
    header += description;
    header += '\n';
    header += '\0';
    std::copy(header.begin(), header.end(), bytes.begin());
    return bytes;
}

bool writeFile(const fs::path& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct BootImage {
    std::string name;
    std::string description;
};

// Every line counts toward a line's number, comments included; data lines
// get an image.
std::vector<BootImage> bootImagesOf(const std::vector<std::string>& indexLines) {
    std::vector<BootImage> images;
    for (std::size_t number = 0; number < indexLines.size(); ++number) {
        const std::string& line = indexLines[number];
        if (!line.empty() && line[0] == '#') continue;
        images.push_back({bootImageName(number), "Boot disk with drivers:" + line.substr(line.find(';') + 1)});
    }
    return images;
}

// Boot images left from an older index would only mislead.
void removeStaleBootImages(const fs::path& directory, const std::set<std::string>& wanted) {
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string file = entry.path().filename().string();
        if (file.starts_with("boot") && file.ends_with(".img") && !wanted.contains(file)) fs::remove(entry.path());
    }
}

int fail(std::string_view what, const fs::path& path) {
    std::cerr << "make_sample_cd: " << what << ": " << path.string() << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_sample_cd SOURCE-CD-DIR OUTPUT-CD-DIR\n";
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    try {
        for (const char* file : copiedFiles) {
            fs::create_directories((output / file).parent_path());
            fs::copy_file(source / file, output / file, fs::copy_options::overwrite_existing);
        }
        const auto versionLines = readLines(source / "images/version");
        if (versionLines.empty() || versionLines[0].size() < 4) {
            return fail("the version file needs four characters", source / "images/version");
        }
        const std::string version = versionLines[0].substr(0, 4);
        const fs::path indexPath = fs::path("images") / version / "image.idx";
        const fs::path versionDir = output / "images" / version;
        fs::create_directories(versionDir);
        fs::copy_file(source / indexPath, output / indexPath, fs::copy_options::overwrite_existing);

        const auto boots = bootImagesOf(readLines(source / indexPath));
        std::set<std::string> names;
        for (const auto& boot : boots) {
            names.insert(boot.name);
            if (!writeFile(versionDir / boot.name, makeImage(boot.name, boot.description))) {
                return fail("cannot write", versionDir / boot.name);
            }
        }
        removeStaleBootImages(versionDir, names);
        const std::array others{BootImage{"rootdisk.img", "Root disk " + version},
                                BootImage{"rescue.img", "Rescue disk " + version}};
        for (const auto& image : others) {
            if (!writeFile(output / "images" / image.name, makeImage(image.name, image.description))) {
                return fail("cannot write", output / "images" / image.name);
            }
        }
    } catch (const fs::filesystem_error& error) {
        std::cerr << "make_sample_cd: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
