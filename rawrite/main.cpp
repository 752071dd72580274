// rawrite: writes a floppy image to a drive and verifies it. The disk
// utility runs it from the CD as X:\dos\rawrite.exe -f IMAGE -d A: -n.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <span>

#include "rawrite/checksum.h"
#include "rawrite/ending_signals.h"
#include "rawrite/floppy_check.h"
#include "rawrite/image.h"
#include "rawrite/options.h"
#include "rawrite/prompt.h"
#include "rawrite/report.h"
#include "rawrite/target.h"
#include "rawrite/write_verify.h"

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
    std::fprintf(stderr, "%s: %s\n", programName().c_str(), failure.message.c_str());
    report::end(toInt(failure.code), failure.message);
    return toInt(failure.code);
}

int success(const std::string& done) {
    std::printf("%s: %s\n", programName().c_str(), done.c_str());
    report::end(toInt(ExitCode::ok), done);
    return toInt(ExitCode::ok);
}

// A device opened for writing may still refuse every write (a read-only
// loop device): that is a target we cannot use, not a damaged one.
std::optional<Failure> refuseReadOnly(const Target& target) {
    if (target.kind != TargetKind::blockDevice) return std::nullopt;
    int readOnly = 0;
    if (::ioctl(target.fd.get(), BLKROGET, &readOnly) != 0 || readOnly == 0) return std::nullopt;
    return makeFailure(ExitCode::targetUnavailable, "cannot open " + target.label + " for writing",
                       "it is read-only");
}

// Opens the target; the file it makes is known to the signal handler before
// any signal can act.
Result<Target> openNotedTarget(const Options& wanted, const std::string& path, const Image& image) {
    const endsignals::Held held;
    auto target = openTarget({.letter = wanted.drive, .imageName = wanted.image, .noPrompt = wanted.noPrompt}, path,
                             image);
    if (target && target.value().created) {
        struct stat st {};
        if (::fstat(target.value().fd.get(), &st) == 0)
            endsignals::removeOnSignal(target.value().hostPath, st.st_dev, st.st_ino);
    }
    return target;
}

// --check: the target is only read, never opened for writing.
int checkOnly(const Options& wanted, const std::string& targetPath, const Image& image) {
    auto target = openTargetToCheck(wanted.drive, targetPath, image);
    if (!target) return report(target.failure());
    auto said = checkFloppy(wanted.drive, image, target.value());
    if (!said) return report(said.failure());
    return success(said.value());
}

int run(std::span<const char* const> words) {
    auto options = parseOptions(words);
    if (!options) return report(options.failure());
    if (options.value().help) {
        std::fputs(usageText().c_str(), stdout);
        return toInt(ExitCode::ok);
    }
    if (options.value().version) {
        std::fputs(versionText().c_str(), stdout);
        return toInt(ExitCode::ok);
    }
    const Options& wanted = options.value();

    auto image = openImage(wanted.image);
    if (!image) return report(image.failure());
    // Before the prompt and before a byte is written: a damaged CD stops here.
    // Without a list naming the image it is written as before (-h says so),
    // and the user is told which it was.
    auto checked = checkImage(image.value());
    if (!checked) return report(checked.failure());
    std::printf("%s: %s\n", programName().c_str(), checked.value().c_str());
    std::fflush(stdout);
    auto targetPath = resolveDrive(wanted.drive);
    if (!targetPath) return report(targetPath.failure());

    if (!wanted.noPrompt && !askForDiskette(wanted.drive, wanted.check)) {
        return report(makeFailure(ExitCode::aborted, "aborted", "no answer at the prompt"));
    }
    if (wanted.check) return checkOnly(wanted, targetPath.value(), image.value());

    auto target = openNotedTarget(wanted, targetPath.value(), image.value());
    if (!target) return report(target.failure());
    if (auto refused = refuseReadOnly(target.value())) return report(*refused);
    std::uint64_t written = 0;
    auto failure = writeImage(image.value(), target.value(), written);
    if (!failure) failure = verifyImage(image.value(), target.value());
    if (!failure) failure = completeTarget(target.value());
    if (failure) {
        const endsignals::Held held;
        failure->message += undoFailedWrite(target.value(), written, image.value().size);
        endsignals::forget();
        return report(*failure);
    }
    endsignals::forget();
    return success("wrote and verified " + std::to_string(image.value().size) + " bytes to " +
                   target.value().label);
}

}  // namespace

int main(int argc, char** argv) {
    keepStandardDescriptors();
    if (argc > 0 && argv[0] != nullptr) setProgramName(argv[0]);
    // Past a file size limit a write then fails with EFBIG, which is reported
    // and cleaned up like a full disk, instead of the signal ending us
    // half way with the partial file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    report::open();
    endsignals::install(programName());
    return run(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
}
