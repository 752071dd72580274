#include "device_decision.h"

#include "floppy.h"

namespace rawrite {

DeviceDecision decideDevice(const DeviceFacts& facts, bool noPrompt) {
    if (facts.kind == DeviceKind::floppyDrive || facts.kind == DeviceKind::loop) return {Verdict::write, ""};
    if (!facts.removable) return {Verdict::refuse, "it is a fixed disk, not a floppy"};
    // A USB floppy drive: a floppy's capacity, or no disk in it yet (then
    // opening it says so).
    if (facts.bytes <= largestFloppyBytes) return {Verdict::write, ""};
    if (noPrompt) return {Verdict::refuse, "it is removable media larger than a floppy"};
    return {Verdict::ask, "it is removable media larger than a floppy"};
}

std::string deviceLabel(std::string_view drive, const DeviceFacts& facts) {
    std::string label{drive};
    label += " (" + facts.path;
    if (facts.bytes != 0) label += ", " + sizeText(facts.bytes);
    if (!facts.model.empty()) label += ", " + facts.model;
    return label + ")";
}

}  // namespace rawrite
