/*
 * Turns facts already gathered about a target into a verdict to write, ask or refuse; it opens no
 * device itself. Clear cases return at once, the others collect reasons that askOrRefuse joins
 * into one text and settles by noPrompt.
 */
#include "rawrite/device_decision.h"

#include <vector>

#include "rawrite/floppy.h"

namespace rawrite {
namespace {

// What would be lost, asked about; refused when nobody can answer.
DeviceDecision askOrRefuse(const std::vector<std::string>& reasons, bool noPrompt) {
    if (reasons.empty()) return {Verdict::write, ""};
    std::string reason = reasons.front();
    for (std::size_t i = 1; i < reasons.size(); ++i) reason += " and " + reasons[i];
    return {noPrompt ? Verdict::refuse : Verdict::ask, reason};
}

std::string holding(const std::string& signature) { return "it holds " + signature; }

}  // namespace

DeviceDecision decideDevice(const DeviceFacts& facts, bool noPrompt) {
    // Comes before the size test: a small partition of a removable disk would otherwise pass as a
    // floppy.
    if (facts.partition) return {Verdict::refuse, "it is a partition, and a floppy has none"};
    if (facts.kind == DeviceKind::floppyDrive) return {Verdict::write, ""};
    std::vector<std::string> reasons;
    // Handled ahead of the removable test, which would refuse a loop device without that flag as a
    // fixed disk.
    if (facts.kind == DeviceKind::loop) {
        if (facts.bytes > largestFloppyBytes) reasons.emplace_back("it is larger than a floppy");
        if (!facts.signature.empty()) reasons.push_back(holding(facts.signature));
        return askOrRefuse(reasons, noPrompt);
    }
    // Facts left at their defaults end here too, so an unknown device is refused.
    if (!facts.removable) return {Verdict::refuse, "it is a fixed disk, not a floppy"};
    // A USB floppy drive: a floppy's capacity, or no disk in it yet (then
    // opening it says so). Its diskette is a floppy, whatever it held.
    if (facts.bytes <= largestFloppyBytes) return {Verdict::write, ""};
    reasons.emplace_back("it is removable media larger than a floppy");
    if (!facts.signature.empty()) reasons.push_back(holding(facts.signature));
    return askOrRefuse(reasons, noPrompt);
}

// Without noPrompt a file is never refused outright, only asked about.
DeviceDecision decideFile(const FileFacts& facts, bool noPrompt) {
    if (!facts.exists) return {Verdict::write, ""};
    std::vector<std::string> reasons;
    if (facts.bytes > largestFloppyBytes) reasons.emplace_back("it is a file larger than a floppy");
    if (!facts.signature.empty()) reasons.push_back(holding(facts.signature));
    return askOrRefuse(reasons, noPrompt);
}

std::string deviceLabel(std::string_view drive, const DeviceFacts& facts) {
    std::string label{drive};
    label += " (" + facts.path;
    // Zero means no medium or an unknown size, so no size is shown.
    if (facts.bytes != 0) label += ", " + sizeText(facts.bytes);
    if (!facts.model.empty()) label += ", " + facts.model;
    return label + ")";
}

}  // namespace rawrite
