// A list box dialog with many lines: opening it, scrolling to the end and back.
// Only the lines in view are painted, so the time per pass should not grow
// with the length of the list. BM_OpenAndCloseListDialog times the two ends
// apart: filling the box with its lines, and closing the dialog until
// ShowDialog has returned (the lines given back).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/runtime.h"
#include "support/scripted_terminal.h"
#include "tables/commands.h"

namespace {

constexpr int ID_ITEMS = 61;
constexpr std::array<ControlDef, 4> controls{{
    {EDITBOX, 16, 4, 1, 54, nullptr, 13, "ID_SELECTSCSI"},
    {LISTBOX, 2, 6, 10, 69, nullptr, ID_ITEMS, "ID_ITEMS"},
    {BUTTON, 25, 17, 1, 8, "   ~OK   ", ID_OK, "ID_OK"},
    {BUTTON, 37, 17, 1, 8, " ~Cancel ", ID_CANCEL, "ID_CANCEL"},
}};
constexpr DialogDef dialog{"Bench", "Select Device", -1, -1, 21, 74, controls};

std::vector<std::string> entries;

int fillProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == INITIATE_DIALOG) {
        WINDOW box = ControlWindow(wnd, ID_ITEMS);
        AddAttribute(box, VSCROLLBAR);
        for (const auto& e : entries) SendMsg(box, ADDTEXT, reinterpret_cast<PARAM>(e.c_str()), 0);
    }
    return DefaultWndProc(wnd, msg, p1, p2);
}

// The list's texts, and the kit started on term with an application window.
WINDOW startWithEntries(long count, kit::ScriptedTerminal& term) {
    entries.clear();
    for (long i = 0; i < count; ++i) entries.push_back(" Driver number " + std::to_string(i));
    kit::useTerminal(&term);
    StartKit();
    return MakeWindow(APPLICATION, "Bench", 0, 0, -1, -1, nullptr, nullptr, nullptr, 0xC406);
}

void BM_OpenAndScrollListDialog(benchmark::State& state) {
    kit::ScriptedTerminal term;
    WINDOW app = startWithEntries(state.range(0), term);
    for (auto _ : state) {
        term.key(keys::TAB);
        term.key(keys::END);
        for (int i = 0; i < 10; ++i) term.key(keys::PGUP);
        term.key(keys::HOME);
        term.key(keys::ESC);
        ShowDialog(app, dialog, 1, fillProc);
    }
    kit::endKit();
    kit::useTerminal(nullptr);
    state.SetItemsProcessed(state.iterations());
}

using Clock = std::chrono::steady_clock;
Clock::time_point openStart, openEnd, closeStart;

int timedFillProc(WINDOW wnd, MESSAGE msg, PARAM p1, PARAM p2) {
    if (msg == INITIATE_DIALOG) {
        openStart = Clock::now();
        const int result = fillProc(wnd, msg, p1, p2);
        openEnd = Clock::now();
        return result;
    }
    if (msg == COMMAND && p1 == ID_CANCEL) closeStart = Clock::now();
    return DefaultWndProc(wnd, msg, p1, p2);
}

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void BM_OpenAndCloseListDialog(benchmark::State& state) {
    kit::ScriptedTerminal term;
    WINDOW app = startWithEntries(state.range(0), term);
    double open = 0, close = 0;
    for (auto _ : state) {
        term.key(keys::ESC);
        ShowDialog(app, dialog, 1, timedFillProc);
        const auto closeEnd = Clock::now();
        open += seconds(openStart, openEnd);
        close += seconds(closeStart, closeEnd);
        state.SetIterationTime(seconds(openStart, closeEnd));
    }
    kit::endKit();
    kit::useTerminal(nullptr);
    const auto n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = open / n * 1000;
    state.counters["close_ms"] = close / n * 1000;
}

}  // namespace

BENCHMARK(BM_OpenAndScrollListDialog)->Arg(8)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndCloseListDialog)->Arg(1'000'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
