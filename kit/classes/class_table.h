#pragma once
// Every window class as one row: its base class, its handler, its painter, its
// name and its traits. DefaultWndProc, the painting of the screen, the colours
// a window is given and the kit's questions about a class read the row.
#include <cstddef>
#include <new>
#include <optional>
#include <span>

#include "kit/core/window.h"
#include "kit/draw/canvas.h"

namespace kit {

using PAINTER = void (*)(Window*, Canvas&);

// Where the terminal's cursor rests while a window has the focus: a cell,
// and whether the cursor is shown there. Screen readers and braille
// displays follow it, so it stands on what the focus is on.
struct CursorSpot {
    int x = 0, y = 0;
    bool shown = true;
};
using SPOTTER = std::optional<CursorSpot> (*)(const Window*);
// A class's record: its size and alignment, and how it is made in the
// memory given.
struct RecordKind {
    std::size_t size;
    std::size_t align;
    ClassRecord* (*make)(void* where);
};
template <typename R>
constexpr RecordKind kindOfRecord() {
    // The window's block is aligned for any standard type, the record after it too.
    static_assert(alignof(R) <= alignof(std::max_align_t));
    return RecordKind{sizeof(R), alignof(R), [](void* where) -> ClassRecord* { return ::new (where) R(); }};
}
template <typename R>
inline constexpr RecordKind recordKind = kindOfRecord<R>();

// What the kit asks about a class.
enum ClassTrait : int {
    DIALOG_LIKE = 0x1,      // a dialog or a box: it owns controls and their focus
    FOCUSABLE = 0x2,        // can take the focus as a dialog's control
    NOTIFIES_DIALOG = 0x4,  // tells its dialog of focus changes and choices
};

struct ClassRow {
    CLASS cls;              // the row's own class: rows are in the order of CLASS
    CLASS base;             // the class its handler passes the rest to (NORMAL,
                            // the root, names itself); a class beyond the
                            // configuration record's colours takes its base's
    WNDPROC proc;
    PAINTER paint;
    const char* name;       // as help names the class
    int traits;
    SPOTTER cursor = nullptr;  // none: the cursor rests where the window's dialog puts it
    const RecordKind* record = nullptr;  // none: its base's record, or none at all
};

// The row of a class; a class without a row is treated as NORMAL.
const ClassRow& classRow(CLASS cls);
bool hasTrait(const Window* wnd, int trait);
// The class whose colours of the configuration record a class takes.
CLASS colourClassOf(CLASS cls);
// The record a window of the class gets: its row's, else its nearest base's.
const RecordKind* recordKindOf(CLASS cls);

// Classes beyond the kit's own, numbered from CLASS_COUNT on (each row's cls
// says so). The rows must outlive their use; an empty span removes them.
// Tests use it.
void addClasses(std::span<const ClassRow> rows);

}  // namespace kit
