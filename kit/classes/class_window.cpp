// A window of a class: its record, its class's colours, its place in the tree.
#include "kit/classes/class_window.h"

#include <cstddef>
#include <new>

#include "kit/classes/class_table.h"
#include "kit/core/memory_guard.h"
#include "kitfiles/config.h"
#include "platform/heap.h"

namespace kit {
namespace {

// The colours of the configuration record for the window's class.
void applyClassColors(Window* wnd) {
    const auto& cfg = kitfiles::configRecord();
    // A class beyond the record's colours takes its base's; one whose
    // colours say "inherit" borrows its parent window's.
    CLASS cls = colourClassOf(wnd->cls);
    const Window* from = wnd;
    auto colors = cfg.classColors(cls);
    while (colors[0] == 0xFF) {
        from = from ? from->parent : nullptr;
        cls = from ? colourClassOf(from->cls) : NORMAL;
        colors = cfg.classColors(cls);
        if (!from && colors[0] == 0xFF) break;
    }
    for (std::size_t p = 0; p < 4; ++p) {
        wnd->colors.fg[p] = colors[p * 2];
        wnd->colors.bg[p] = colors[p * 2 + 1];
    }
}

}  // namespace

Window* createWindow(CLASS cls, const char* title, Rect rect, int attrib, Window* parent,
                     WNDPROC proc) {
    // One block for the window and its class's record.
    const RecordKind* kind = recordKindOf(cls);
    const std::size_t recordAt =
        kind ? (sizeof(Window) + kind->align - 1) / kind->align * kind->align : sizeof(Window);
    void* block = platform::heapAllocate(kind ? recordAt + kind->size : sizeof(Window), true);
    if (!block) {
        outOfMemory();
        return nullptr;
    }
    platform::HeapPtr<Window> made(::new (block) Window());
    Window* wnd = made.get();
    if (kind) wnd->record = ClassRecordPtr(kind->make(static_cast<char*>(block) + recordAt));
    wnd->cls = cls;
    if (title) wnd->title = title;
    wnd->rect = rect;
    wnd->attrib = attrib | VISIBLE;
    wnd->parent = parent;
    wnd->proc = proc;
    applyClassColors(wnd);
    return adoptWindow(std::move(made));
}

}  // namespace kit
