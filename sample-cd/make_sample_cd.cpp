// Builds the sample CD tree from its committed text files: copies the
// version file, the image index and the documents, and makes a boot image
// for every data line of the index: a bootable 1.44 MB floppy whose boot
// sector (assembled by the build) shows the line's drivers. The root and
// rescue floppies are FAT12 images that the build makes with mtools. All
// are made at build time rather than kept in the repository.
//
//   make_sample_cd SOURCE-CD-DIR OUTPUT-CD-DIR BOOT-SECTOR
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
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

constexpr std::size_t sectorBytes = 512;
constexpr std::size_t signatureOffset = 510;  // the boot signature ends the text's room
constexpr std::string_view textPlaceholder = "@IMAGE-TEXT@";

// The boot sector with its text in place of the placeholder; empty when the
// text does not fit before the boot signature.
std::vector<char> bootSectorWith(const std::vector<char>& sector, std::string_view text) {
    const std::string_view bytes(sector.data(), sector.size());
    const auto at = bytes.find(textPlaceholder);
    if (at == std::string_view::npos || at + text.size() + 1 > signatureOffset) return {};
    std::vector<char> result = sector;
    std::copy(text.begin(), text.end(), result.begin() + static_cast<std::ptrdiff_t>(at));
    std::fill(result.begin() + static_cast<std::ptrdiff_t>(at + text.size()), result.begin() + signatureOffset, '\0');
    return result;
}

// The boot sector, then bytes that differ from image to image, so a floppy
// written with the wrong image or a shifted block shows in a compare.
std::vector<char> makeImage(std::string_view name, const std::vector<char>& bootSector) {
    std::vector<char> bytes(floppyBytes);
    std::uint64_t state = nameSeed(name);
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state >> 56);
    }
    std::copy(bootSector.begin(), bootSector.end(), bytes.begin());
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
    std::string text;  // what its boot sector shows
};

// A data line's fields as the utility cuts them: at ';', with empty fields
// skipped; each keeps its leading blank.
std::vector<std::string> fieldsOf(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    for (const char c : line) {
        if (c != ';') {
            field += c;
        } else if (!field.empty()) {
            fields.push_back(std::move(field));
            field.clear();
        }
    }
    if (!field.empty()) fields.push_back(std::move(field));
    return fields;
}

// "Tolvane boot image 0006: SCSI None, Ethernet None, CD-ROM ATAPI IDE CD-ROM"
std::string bootText(std::size_t number, const std::vector<std::string>& fields) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04zu", number);
    return "Tolvane boot image " + std::string(digits) + ": SCSI" + fields[1] + ", Ethernet" + fields[2] +
           ", CD-ROM" + fields[3];
}

// Every line counts toward a line's number, comments included; data lines
// get an image. No value when a data line lacks its four fields.
std::optional<std::vector<BootImage>> bootImagesOf(const std::vector<std::string>& indexLines) {
    std::vector<BootImage> images;
    for (std::size_t number = 0; number < indexLines.size(); ++number) {
        const std::string& line = indexLines[number];
        if (!line.empty() && line[0] == '#') continue;
        const auto fields = fieldsOf(line);
        if (fields.size() < 4) return std::nullopt;
        images.push_back({bootImageName(number), bootText(number, fields)});
    }
    return images;
}

std::vector<char> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    if (argc != 4) {
        std::cerr << "usage: make_sample_cd SOURCE-CD-DIR OUTPUT-CD-DIR BOOT-SECTOR\n";
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    const std::vector<char> bootSector = readBytes(argv[3]);
    if (bootSector.size() != sectorBytes) return fail("the boot sector is not 512 bytes", argv[3]);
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
        if (!boots) return fail("a data line has fewer than four fields", source / indexPath);
        std::set<std::string> names;
        for (const auto& boot : *boots) {
            names.insert(boot.name);
            const auto sector = bootSectorWith(bootSector, boot.text);
            if (sector.empty()) return fail("the boot sector has no room for \"" + boot.text + "\"", argv[3]);
            if (!writeFile(versionDir / boot.name, makeImage(boot.name, sector))) {
                return fail("cannot write", versionDir / boot.name);
            }
        }
        removeStaleBootImages(versionDir, names);
    } catch (const fs::filesystem_error& error) {
        std::cerr << "make_sample_cd: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
