#include <cstdio>
#include <cstring>
#include <string_view>

#include "disks/driver_state.h"
#include "disks/image_index.h"
#include "disks/known_texts.h"
#include "disks/line_fields.h"
#include "kit/kit.h"
#include "platform/textfile.h"

namespace disks {

namespace {

constexpr const char* bufFailed = "parseFile: Malloc of buf failed!";
constexpr const char* fieldsFailed =
    "Malloc of cScsiDriver, cEthDriver, cCDDriver or cNumber failed!";

// One driver list and the texts it already holds. Walking the list for every
// field would make a large index quadratic; the set gives the same answer
// ("is this exact text already listed?") in constant time. It points at the
// list's own texts, which live at least as long as this parseFile call.
class DriverList {
public:
    explicit DriverList(SelectionList& list) : list_(list) {
        for (const SelectionNode* node = list.head; node; node = node->next) {
            const std::string_view text = node->text;
            known_.insert(node->text, text.size(), KnownTexts::hashOf(text));
        }
    }

    // Adds a copy of the field unless the text is listed already. False
    // only when the heap had no room for the copy or its node. The copy is
    // claimed from the heap like a field buffer of its own, before the look-up,
    // and kept in the list's store.
    bool add(const char* field) {
        platform::HeapClaim copy;
        if (!copy) return false;
        const std::string_view text = field;  // a field holds at most 255 characters
        const std::size_t hash = KnownTexts::hashOf(text);
        if (known_.contains(text, hash)) return true;         // the copy goes back
        if (!listAppendCopy(&list_, text)) return false;      // the copy goes back
        copy.keep();                                          // the list's now
        known_.insert(list_.tail->text, text.size(), hash);
        return true;
    }

private:
    SelectionList& list_;
    KnownTexts known_;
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

}  // namespace disks
