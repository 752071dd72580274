#include "rawrite/checksum.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "rawrite/checksum_line.h"
#include "rawrite/checksum_list.h"
#include "rawrite/progress.h"
#include "rawrite/report.h"

namespace rawrite {
namespace {

// The lists distributions put on their CDs, each with the kind its plain
// lines are of; a tagged line names its own kind in any of them.
struct ListName {
    std::string_view name;
    HashKind kind;
};

constexpr std::array listNames{
    ListName{"SHA512SUMS", HashKind::sha512}, ListName{"SHA256SUMS", HashKind::sha256},
    ListName{"SHA1SUMS", HashKind::sha1},     ListName{"MD5SUMS", HashKind::md5},
    ListName{"sha256sum.txt", HashKind::sha256}, ListName{"md5sum.txt", HashKind::md5},
    ListName{"CHECKSUM.MD5", HashKind::md5},
};

struct FoundList {
    ListFile file;
    const ListPlace* place;
    HashKind kind;
};

// The percentage of the check: the lists' bytes read, then the image's
// bytes hashed once. The last percent waits for the verdict.
class CheckProgress {
public:
    explicit CheckProgress(std::uint64_t total) : total_(total), shown_("Checking", total) {}
    void listBytes(std::uint64_t read) { tell(read_ = read, hashed_); }
    void hashedBytes(std::uint64_t hashed) { tell(read_, hashed_ = hashed); }
    void finish() { shown_.update(total_); }

private:
    void tell(std::uint64_t read, std::uint64_t hashed) {
        shown_.update(std::min(read + hashed, total_ > 0 ? total_ - 1 : 0));
    }
    std::uint64_t total_;
    std::uint64_t read_ = 0, hashed_ = 0;
    Progress shown_;
};

class ListJudge {
public:
    ListJudge(const Image& image, const ListFrame& frame, ImageDigests& digests)
        : image_(image), frame_(frame), digests_(digests) {}

    // Whether the line names the image and agrees with it (true), names
    // something else (false), or stops the write.
    Result<bool> judge(const FoundList& list, const ListLines::Line& line) const {
        const std::string at = "line " + std::to_string(line.number);
        if (line.overlong) {
            if (!line.mentionsWatched) return false;
            return unusable(list, at + " is longer than " + std::to_string(longestListLine) +
                                      " characters and may name it");
        }
        // Most lines of a large list are about other files: not worth cutting up.
        if (!containsName(line.text, frame_.imageName)) return false;
        // A NUL ends the line for a tool that reads C strings: if the line
        // names the image either way, it is no line to trust.
        const auto nul = line.text.find('\0');
        auto listed = namesImage(list, line.text);
        if (!listed && nul != std::string_view::npos) listed = namesImage(list, line.text.substr(0, nul));
        if (!listed) return false;
        if (nul != std::string_view::npos) return unusable(list, at + " names it and holds a NUL character");
        const std::optional<HashKind> kind = listed->tag ? kindOfTag(*listed->tag) : list.kind;
        if (!kind)
            return unusable(list, at + " names it with a checksum of a kind not known here (" +
                                      std::string(*listed->tag) + ")");
        if (const std::string problem = digestProblem(listed->digest, *kind); !problem.empty())
            return unusable(list, at + " names it with " + problem);
        if (!sameDigest(listed->digest, digests_.of(*kind)))
            return makeFailure(ExitCode::checksumMismatch,
                               "image " + image_.given + " does not match checksum list " + list.file.shown(),
                               at + ": its checksum differs: the CD is damaged");
        return true;
    }

private:
    std::optional<ListedFile> namesImage(const FoundList& list, std::string_view text) const {
        auto listed = splitChecksumLine(text);
        if (!listed || listedKey(*list.place, listed->path) != frame_.imageKey) return std::nullopt;
        return listed;
    }

    Failure unusable(const FoundList& list, const std::string& why) const {
        return makeFailure(ExitCode::checksumMismatch,
                           "image " + image_.given + " cannot be checked against checksum list " + list.file.shown(),
                           why + ": the CD is damaged");
    }

    const Image& image_;
    const ListFrame& frame_;
    ImageDigests& digests_;
};

// Every list there is, open; a list that is there but cannot be read ends
// the check.
Result<std::vector<FoundList>> findLists(const ListFrame& frame) {
    std::vector<FoundList> found;
    for (const ListPlace& place : frame.places) {
        const ListFolder folder(place);
        for (const ListName& name : listNames) {
            auto opened = folder.open(name.name);
            if (!opened) return opened.failure();
            if (opened.value()) found.push_back(FoundList{std::move(*opened.value()), &place, name.kind});
        }
    }
    return found;
}

std::string vouchText(const std::vector<std::string>& lists) {
    if (lists.empty()) return noListNamesImage;
    std::string text = "checked against ";
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (i > 0) text += i + 1 == lists.size() ? " and " : ", ";
        text += lists[i];
    }
    return text;
}

}  // namespace

Result<std::string> checkImage(const Image& image) {
    const ListFrame frame = listFrame(image);
    auto found = findLists(frame);
    if (!found) return found.failure();
    std::vector<FoundList>& lists = found.value();

    std::uint64_t total = image.bytes.size();
    for (const FoundList& list : lists) total += list.file.size();
    CheckProgress progress(total);
    std::uint64_t before = 0;  // the bytes of the lists read to the end
    ImageDigests digests(image.bytes, [&](std::uint64_t hashed) { progress.hashedBytes(hashed); });
    const ListJudge judge(image, frame, digests);

    std::vector<std::string> vouched;
    for (FoundList& list : lists) {
        ListLines lines(list.file, frame.imageName);
        bool named = false;
        for (;;) {
            auto line = lines.next();
            if (!line) return line.failure();
            progress.listBytes(before + lines.bytesRead());
            if (!line.value()) break;
            auto verdict = judge.judge(list, *line.value());
            if (!verdict) return verdict.failure();
            named = named || verdict.value();
        }
        before += lines.bytesRead();
        if (named) vouched.push_back(list.file.shown());
    }
    std::string text = vouchText(vouched);
    report::vouch(text);
    progress.finish();
    return text;
}

}  // namespace rawrite
