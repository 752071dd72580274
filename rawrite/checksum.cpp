#include "checksum.h"

#include <nettle/md5.h>
#include <nettle/sha2.h>

#include <array>
#include <memory>
#include <optional>

#include "platform/dos_names.h"
#include "platform/textfile.h"

namespace rawrite {
namespace {

struct ListName {
    std::string_view name;
    HashKind kind;
};

constexpr std::array listNames{
    ListName{"SHA256SUMS", HashKind::sha256},
    ListName{"MD5SUMS", HashKind::md5},
    ListName{"md5sum.txt", HashKind::md5},
    ListName{"CHECKSUM.MD5", HashKind::md5},
};

constexpr std::size_t hexDigits(HashKind kind) { return kind == HashKind::sha256 ? 64 : 32; }

constexpr char lowerHex(char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::optional<ChecksumLine> parseLine(std::string_view line, HashKind kind) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t digits = hexDigits(kind);
    if (line.size() <= digits + 1 || (line[digits] != ' ' && line[digits] != '\t')) return std::nullopt;
    ChecksumLine parsed;
    for (char c : line.substr(0, digits)) {
        if (!isHex(c)) return std::nullopt;
        parsed.hex += lowerHex(c);
    }
    std::string_view path = line.substr(digits);
    while (!path.empty() && (path.front() == ' ' || path.front() == '\t')) path.remove_prefix(1);
    if (!path.empty() && path.front() == '*') path.remove_prefix(1);
    while (path.starts_with("./") || path.starts_with(".\\")) path.remove_prefix(2);
    if (path.empty()) return std::nullopt;
    parsed.path = std::string(path);
    return parsed;
}

// Where the lists may lie, as paths the drive layer opens, each with the
// folder (a DOS path below the drive) its lines are relative to.
struct ListPlace {
    std::string folder;  // with a trailing separator
    std::string inside;  // the folder below the drive's root, for name keys
};

std::vector<ListPlace> listPlaces(const Image& image) {
    const std::string& given = image.given;
    const auto slash = given.find_last_of(image.dosPath ? "\\/" : "/");
    std::string folder = slash == std::string::npos ? std::string() : given.substr(0, slash + 1);
    if (!image.dosPath) return {ListPlace{folder.empty() ? "./" : folder, ""}};
    // "D:\images\rescue.img": the CD's root "D:\" and the folder "D:\images\".
    const bool hasDrive = given.size() >= 2 && given[1] == ':';
    std::vector<ListPlace> places;
    if (hasDrive) {
        const std::string root = given.substr(0, 2) + "\\";
        places.push_back(ListPlace{root, ""});
        const std::string below = folder.size() > 2 ? folder.substr(2) : std::string();
        if (!platform::cdNameKey(below).empty()) places.push_back(ListPlace{folder, below});
    } else {
        places.push_back(ListPlace{folder, ""});
    }
    return places;
}

// The image's name key, relative to the place's folder.
std::string imageKey(const Image& image) {
    if (!image.dosPath) {
        const auto slash = image.given.rfind('/');
        return platform::cdNameKey(slash == std::string::npos ? image.given : image.given.substr(slash + 1));
    }
    const bool hasDrive = image.given.size() >= 2 && image.given[1] == ':';
    return platform::cdNameKey(hasDrive ? std::string_view(image.given).substr(2) : image.given);
}

struct ListText {
    std::string text;
    bool tooLarge = false;
};

std::optional<ListText> readList(const std::string& path, bool dosPath) {
    platform::DosFile file;
    const bool opened = dosPath ? file.open(path, platform::DosFile::Mode::Binary)
                                : file.openHost(path.c_str(), platform::DosFile::Mode::Binary);
    if (!opened) return std::nullopt;
    ListText list;
    list.text.resize(largestChecksumList + 1);
    list.text.resize(file.read(list.text.data(), list.text.size()));
    list.tooLarge = list.text.size() > largestChecksumList;
    return list;
}

Failure damaged(const Image& image, const std::string& list, std::string_view why) {
    return makeFailure(ExitCode::checksumMismatch,
                       "image " + image.given + " does not match checksum list " + list,
                       std::string(why) + ": the CD is damaged");
}

}  // namespace

std::vector<ChecksumLine> parseChecksumList(std::string_view text, HashKind kind) {
    std::vector<ChecksumLine> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        const auto stop = end == std::string_view::npos ? text.size() : end;
        if (auto line = parseLine(text.substr(start, stop - start), kind)) lines.push_back(std::move(*line));
        start = stop + 1;
    }
    return lines;
}

std::string hashHex(std::span<const unsigned char> bytes, HashKind kind) {
    std::array<unsigned char, SHA256_DIGEST_SIZE> digest{};
    std::size_t length = 0;
    if (kind == HashKind::sha256) {
        sha256_ctx ctx{};
        sha256_init(&ctx);
        sha256_update(&ctx, bytes.size(), bytes.data());
        sha256_digest(&ctx, SHA256_DIGEST_SIZE, digest.data());
        length = SHA256_DIGEST_SIZE;
    } else {
        md5_ctx ctx{};
        md5_init(&ctx);
        md5_update(&ctx, bytes.size(), bytes.data());
        md5_digest(&ctx, MD5_DIGEST_SIZE, digest.data());
        length = MD5_DIGEST_SIZE;
    }
    constexpr std::string_view digitsOf = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < length; ++i) {
        hex += digitsOf[digest[i] >> 4];
        hex += digitsOf[digest[i] & 0x0F];
    }
    return hex;
}

Result<std::string> checkImage(const Image& image) {
    const std::string key = imageKey(image);
    std::string matched;
    for (const ListPlace& place : listPlaces(image)) {
        for (const ListName& name : listNames) {
            const std::string listPath = place.folder + std::string(name.name);
            const auto list = readList(listPath, image.dosPath);
            if (!list) continue;
            if (list->tooLarge) return damaged(image, listPath, "the list is larger than 1 MB");
            std::string hash;  // taken once per kind, when a line names the image
            for (const ChecksumLine& line : parseChecksumList(list->text, name.kind)) {
                if (platform::cdNameKey(place.inside + "/" + line.path) != key) continue;
                if (hash.empty()) hash = hashHex(image.bytes, name.kind);
                if (line.hex != hash) return damaged(image, listPath, "its checksum differs");
                if (matched.empty()) matched = listPath;
            }
        }
    }
    return matched;
}

}  // namespace rawrite
