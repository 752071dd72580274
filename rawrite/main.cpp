// rawrite: writes a floppy image to a drive and verifies it. The disk
// utility runs it from the CD as X:\dos\rawrite.exe -f IMAGE -d A: -n.
#include <fcntl.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <span>

#include "image.h"
#include "options.h"
#include "prompt.h"
#include "target.h"
#include "write_verify.h"

namespace {

using namespace rawrite;

// Started with 0, 1 or 2 closed, the image or the target would get that
// number, and the prompt would read the image or a message land on the
// floppy. /dev/null keeps the three places taken.
void keepStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    }
}

int report(const Failure& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "rawrite: %s\n", failure.message.c_str());
    return toInt(failure.code);
}

int run(std::span<const char* const> words) {
    auto options = parseOptions(words);
    if (!options) return report(options.failure());
    if (options.value().help) {
        std::fputs(usageText().c_str(), stdout);
        return toInt(ExitCode::ok);
    }
    const Options& wanted = options.value();

    auto image = openImage(wanted.image);
    if (!image) return report(image.failure());
    auto targetPath = resolveDrive(wanted.drive);
    if (!targetPath) return report(targetPath.failure());

    if (!wanted.noPrompt && !askForDiskette(wanted.drive)) {
        return report(makeFailure(ExitCode::aborted, "aborted", "no answer at the prompt"));
    }

    auto target = openTarget({.letter = wanted.drive, .imageName = wanted.image, .noPrompt = wanted.noPrompt},
                             targetPath.value(), image.value());
    if (!target) return report(target.failure());
    std::uint64_t written = 0;
    auto failure = writeImage(image.value(), target.value(), written);
    if (!failure) failure = verifyImage(image.value(), target.value());
    if (!failure) failure = completeTarget(target.value());
    if (failure) {
        failure->message += undoFailedWrite(target.value(), written, image.value().size);
        return report(*failure);
    }

    std::printf("rawrite: wrote and verified %llu bytes to %s\n",
                static_cast<unsigned long long>(image.value().size), target.value().label.c_str());
    return toInt(ExitCode::ok);
}

}  // namespace

int main(int argc, char** argv) {
    keepStandardDescriptors();
    // Past a file size limit a write then fails with EFBIG, which is reported
    // and cleaned up like a full disk, instead of the signal ending us
    // half way with the partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    return run(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
}
