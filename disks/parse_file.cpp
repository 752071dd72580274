#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "disks/driver_state.h"
#include "disks/image_index.h"
#include "disks/line_fields.h"
#include "kit/kit.h"
#include "platform/textfile.h"

namespace {

constexpr const char* bufFailed = "parseFile: Malloc of buf failed!";
constexpr const char* fieldsFailed =
    "Malloc of cScsiDriver, cEthDriver, cCDDriver or cNumber failed!";

// One driver list and the texts it already holds. Walking the list for every
// field would make a large index quadratic; the set gives the same answer
// ("is this exact text already listed?") in constant time. Its views point at
// the list's own texts, which live at least as long as this parseFile call.
class DriverList {
public:
    explicit DriverList(SelectionList& list) : list_(list) {
        for (const SelectionNode* node = list.head; node; node = node->next) known_.insert(node->text);
    }

    // Adds a heap copy of the field unless the text is listed already. False
    // only when the heap had no room for the copy or its node.
    bool add(const char* field) {
        platform::HeapBlock copy = platform::heapTake(fieldBufferSize);
        if (!copy) return false;
        std::strcpy(copy.get(), field);  // a field holds at most 255 characters
        if (known_.contains(copy.get())) return true;  // the copy goes back
        if (!listAppend(&list_, copy)) return false;   // the copy goes back
        known_.insert(list_.tail->text);
        return true;
    }

private:
    SelectionList& list_;
    std::unordered_set<std::string_view> known_;
};

}  // namespace

int parseFile(const char* indexPath) {
    platform::HeapBlock buf = platform::heapTake(lineBufferSize);
    platform::HeapBlock msg = buf ? platform::heapTake(lineBufferSize) : platform::HeapBlock{};
    if (!buf || !msg) {
        buf.reset();
        ErrorMessage(bufFailed);
        return 0;
    }

    platform::DosFile file;
    if (!file.open(indexPath)) {
        std::snprintf(msg.get(), msg.size(), "Can not open\n%s", indexPath);
        ErrorMessage(msg.get());
        return 0;
    }

    DriverChoices& choices = driverChoices();
    DriverList scsi{*choices.scsiList}, eth{*choices.ethList}, cd{*choices.cdList};
    while (file.getLine(buf.get(), lineBufferSize)) {
        if (buf.get()[0] == '#') continue;
        LineFields fields;
        if (!fields.take()) {
            ErrorMessage(fieldsFailed);
            return 0;
        }
        // A line outside the format (too few fields, a field too long) adds nothing.
        if (!fields.split(buf.get())) continue;
        // A driver name that cannot be listed would silently vanish from its
        // dialog, so running out of heap here fails the reading as a whole.
        if (!scsi.add(fields.cScsiDriver.get()) || !eth.add(fields.cEthDriver.get()) ||
            !cd.add(fields.cCDDriver.get())) {
            fields.release();
            ErrorMessage(fieldsFailed);
            return 0;
        }
    }
    return 1;
}
