// The questions the kit asks of a class's row.
#include "kit/classes/class_table.h"

#include "kit/classes/class_rows.h"
#include "kitfiles/config.h"

namespace kit {
namespace {

// Empty until addClasses is called. It is a view and holds no rows itself.
std::span<const ClassRow> addedRows;

}  // namespace

const ClassRow& classRow(CLASS cls) {
    const std::span<const ClassRow> own = kitClassRows();
    if (cls >= 0 && cls < CLASS_COUNT) return own[static_cast<std::size_t>(cls)];
    if (cls >= CLASS_COUNT) {
        const auto added = static_cast<std::size_t>(cls - CLASS_COUNT);
        if (added < addedRows.size() && addedRows[added].cls == cls) return addedRows[added];
    }
    return own[NORMAL];
}

// A null window has no traits, so callers can pass one without a test.
bool hasTrait(const Window* wnd, int trait) {
    return wnd && (classRow(wnd->cls).traits & trait) != 0;
}

CLASS colourClassOf(CLASS cls) {
    const std::size_t limit = CLASS_COUNT + addedRows.size();
    for (std::size_t steps = 0; cls >= kitfiles::colorClasses || cls < 0; ++steps) {
        // A chain without a circle visits each class at most once, so more steps than there are
        // classes prove that the bases repeat.
        if (steps > limit) return NORMAL;  // bases that run in a circle
        // A negative class also ends well: classRow gives the NORMAL row, whose base is NORMAL
        // itself, number 0.
        cls = classRow(cls).base;
    }
    return cls;
}

const RecordKind* recordKindOf(CLASS cls) {
    const std::size_t limit = CLASS_COUNT + addedRows.size();
    for (std::size_t steps = 0; steps <= limit; ++steps) {
        const ClassRow& row = classRow(cls);
        if (row.record) return row.record;
        if (row.base == row.cls) return nullptr;  // the root
        cls = row.base;
    }
    return nullptr;  // bases that run in a circle
}

// The new span replaces the earlier one as a whole; rows from two calls do not add up.
void addClasses(std::span<const ClassRow> rows) { addedRows = rows; }

}  // namespace kit
