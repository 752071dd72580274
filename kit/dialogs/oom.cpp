// Running out of memory ends the run after telling the user.
#include <algorithm>
#include <string_view>

#include "kit/classes/application.h"
#include "kit/core/kit_state.h"
#include "kit/dialogs/oom.h"
#include "kit/draw/canvas.h"

namespace kit {

namespace {

// While the notice is up, a second failure only makes the run end.
class Handling {
public:
    explicit Handling(bool& flag) : flag_(flag) { flag_ = true; }
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
    ~Handling() { flag_ = false; }

private:
    bool& flag_;
};

void showNotice(Terminal* term) {
    auto& st = state();
    // Drawn straight into the cell buffer: no window can be had any more.
    constexpr std::string_view text = "Out of Memory!";
    const int w = static_cast<int>(text.size()) + 4, h = 3;
    const auto [cols, rows] = screenSize();
    if (st.screen.width != cols || st.screen.height != rows) st.screen.resize(cols, rows);
    std::fill(st.screen.cells.begin(), st.screen.cells.end(), Cell{' ', 0x07});
    Canvas canvas(st.screen, Rect::sized(0, 0, rows, cols));
    const Rect box = Rect::sized((cols - w) / 2, (rows - h) / 2, h, w);
    canvas.fill(box, ' ', 0x4F);
    canvas.frame(box, true, 0x4F);
    canvas.text(box.left + 2, box.top + 1, text, 0x4F);
    st.screen.cursorVisible = false;
    st.screen.cursorPlaced = false;
    // The notice stands in the cells the next frame composes again.
    noteChange();
    term->present(st.screen);
    for (;;) {
        const Event e = term->nextEvent(1000);
        // Nothing is laid out again here, but the next notice fits the new size.
        if (e.kind == Event::Kind::Resize) learnScreenSize(*term);
        if (e.kind == Event::Kind::Key || e.kind == Event::Kind::MouseDown ||
            e.kind == Event::Kind::Quit)
            break;
    }
    std::fill(st.screen.cells.begin(), st.screen.cells.end(), Cell{' ', 0x07});
    term->present(st.screen);
}

}  // namespace

void showOutOfMemory() noexcept {
    static bool handling = false;
    auto& st = state();
    Terminal* term = activeTerminal();
    if (handling || !term) {
        st.closing = true;
        return;
    }
    const Handling guard(handling);
    try {
        if (st.app) closeApplication(st.app);
        st.closing = true;
        showNotice(term);
    } catch (const std::bad_alloc&) {
        // Not even the notice could be had: the run ends all the same.
        st.closing = true;
    }
    // The run ends even when the application window's STOP could not be
    // posted; DispatchMessages ends a closing run with nothing queued.
    try {
        if (!st.app) st.queue.push_back(PostedMessage{nullptr, STOP, 0, 0});
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace kit
