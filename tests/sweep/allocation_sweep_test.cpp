// A whole run (start-up, Make Disks through three written floppies, Run
// Defrag, the DOS shell, Exit) with one allocation made to fail: the Nth
// request to the fallible heap, or the Nth operator new. Every run must end
// with status 0 and the terminal given back, either completed or after
// "Out of Memory!" (or a failure the program reports itself), with nothing
// left allocated.
//
// This binary replaces the global operator new so that it can count and fail
// requests. TOLVANE_SWEEP_POINTS sets how many operator new points are tried,
// spread evenly over the run (default 1000, which today is every one of
// them); "all" tries every one whatever their number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "app/main_entry.h"
#include "kit/help/help_state.h"
#include "kit/kit.h"
#include "kit/runtime.h"
#include "platform/heap.h"
#include "scenario/program_script.h"
#include "support/kit_session.h"

namespace {

constinit long newRequests = 0;
constinit long newFailAt = 0;  // 0: no failure
constinit long newOutstanding = 0;

void* allocate(std::size_t bytes) noexcept {
    ++newRequests;
    if (newFailAt != 0 && newRequests == newFailAt) return nullptr;
    void* p = std::malloc(bytes == 0 ? 1 : bytes);
    if (p) ++newOutstanding;
    return p;
}

void release(void* p) noexcept {
    if (!p) return;
    --newOutstanding;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t bytes) {
    if (void* p = allocate(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
    if (void* p = allocate(bytes)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return allocate(bytes); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

using namespace scenario;
using testsupport::ProgramRun;

constexpr const char* sweepIndex =
    "# image; SCSI; Ethernet; CD-ROM\n"
    "0001; None; None; ATAPI IDE CD-ROM\n"
    "0002; None; 3Com 3C509; ATAPI IDE CD-ROM\n";

enum class Outcome { completed, outOfMemory, reportedByTheProgram };

// Looks for a text in the presented cells without taking memory.
bool shows(const kit::ScriptedTerminal& t, std::string_view text) {
    const kit::ScreenBuffer& s = t.presented();
    const int n = static_cast<int>(text.size());
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x + n <= s.width; ++x) {
            int i = 0;
            while (i < n && s.at(x + i, y).ch == static_cast<unsigned char>(text[static_cast<std::size_t>(i)])) ++i;
            if (i == n) return true;
        }
    return false;
}

struct Watch {
    bool sawOutOfMemory = false;
    bool reachedExit = false;
    // Tools run so far, and how many had run when the notice was first seen:
    // after "Out of Memory!" no floppy is written and nothing else is run.
    std::function<std::size_t()> toolRuns;
    std::optional<std::size_t> toolRunsAtOutOfMemory;
};

// Every step is followed by a look for the out-of-memory notice.
class Script {
public:
    Script(kit::ScriptedTerminal& t, Watch& w) : t_(t), w_(w) {}
    void key(int code) {
        t_.key(code);
        look();
    }
    void keys(std::string_view text) {
        for (char c : text) key(static_cast<unsigned char>(c));
    }
    void look() {
        t_.then([this] {
            if (w_.sawOutOfMemory || !shows(t_, "Out of Memory!")) return;
            w_.sawOutOfMemory = true;
            if (w_.toolRuns) w_.toolRunsAtOutOfMemory = w_.toolRuns();
        });
    }
    void mark() {
        t_.then([this] { w_.reachedExit = true; });
    }

private:
    kit::ScriptedTerminal& t_;
    Watch& w_;
};

void wholeRun(Script& s) {
    s.look();  // start-up itself
    // Make Disks, started by itself: drives, no SCSI card, the second
    // Ethernet line, the first CD-ROM line, then the three floppies.
    s.key(keys::ENTER);
    s.keys("A");
    s.key(keys::TAB);
    s.keys("D");
    s.key(keys::ENTER);
    s.keys("n");
    s.keys("y");
    s.key(keys::TAB);
    s.key(keys::DOWN);
    s.key(keys::ENTER);
    s.key(keys::TAB);
    s.key(keys::ENTER);
    for (int floppy = 0; floppy < 3; ++floppy) {
        s.keys("y");
        s.key(keys::ENTER);  // "Disk Created Successfully"
    }
    s.key(keys::ESC);  // the closing notice
    // Run Defrag: the warning, the DOS directory.
    s.key(keys::ALT_F);
    s.keys("d");
    s.key(keys::ENTER);
    s.keys("c:\\dos");
    s.key(keys::ENTER);
    // The DOS shell.
    s.key(keys::ALT_F);
    s.key(keys::UP);
    s.key(keys::UP);
    s.key(keys::ENTER);
    // Exit, confirmed.
    s.mark();
    s.key(keys::ALT_X);
    s.keys("y");
}

// A help session: the application's topic, a definition pop-up, a
// cross-reference, Back, Next, Close, help in a dialog, then Exit.
constexpr const char* sweepHelpFile =
    "<Tolvane Disk Utility>\n"
    "[>>]<Second>\n"
    "Using the utility\n"
    "See [..Make Disks]<Second> and [*.image index]<IndexDef>.\n"
    "<Second>\n"
    "[<<]<Tolvane Disk Utility>\n"
    "The second topic\n"
    "Second text.\n"
    "<IndexDef>\n"
    "Image index\n"
    "The file that names the boot images.\n"
    "<ID_OK>\n"
    "The OK button\n"
    "Goes on.\n"
    "<end>\n";

void helpSession(Script& s) {
    s.look();
    s.key(keys::ESC);  // the introduction
    s.key(keys::ESC);  // the closing notice
    s.key(keys::F1);
    s.key(keys::SHIFT_TAB);
    s.key(keys::ENTER);  // the definition's pop-up
    s.key(keys::DOWN);   // closes it
    s.key(keys::TAB);
    s.key(keys::ENTER);  // the cross-reference
    s.keys("b");
    s.keys("n");
    s.key(keys::ESC);
    s.key(keys::ALT_F);
    s.key(keys::ENTER);  // Make Disks: its introduction, OK focused
    s.key(keys::F1);
    s.key(keys::ESC);  // help
    s.key(keys::ESC);  // the introduction
    s.key(keys::ESC);  // the closing notice
    s.mark();
    s.key(keys::ALT_X);
    s.keys("y");
}

enum class Source { heap, operatorNew };

class AllocationSweep : public ::testing::Test {
protected:
    AllocationSweep() {
        cd.tool();
        loggingTool(dosDrive, "dos/defrag.exe", "defrag.log");
    }

    struct Result {
        int status = -1;
        bool stopped = false;
        bool completedAll = false;  // every floppy, Defrag and the shell ran, and Exit was reached
        Watch watch;
        long heapLeft = 0, newLeft = 0;
        long heapRequests = 0, newRequests = 0;
        std::size_t toolRunsAfterOutOfMemory = 0;
    };

    // One whole run; failAt 0 fails nothing.
    // Floppies written, Defrag runs and shell visits until now.
    std::size_t toolRunsSoFar() const {
        std::size_t shells = 0;
        if (dosDrive.exists("shell.log")) {
            const std::string log = dosDrive.read("shell.log");
            shells = static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
        }
        return cd.runs().size() + toolRuns(dosDrive, "defrag.log").size() + shells;
    }

    Result runOnce(Source source, long failAt) {
        Result r;
        const std::size_t toolsBefore = toolRunsSoFar();
        const long heapBefore = platform::heapOutstanding();
        const long newBefore = newOutstanding;
        {
            ProgramRun run;
            r.watch.toolRuns = [this] { return toolRunsSoFar(); };
            Script script(run.term, r.watch);
            if (withHelp) {
                run.programDir.write("Tolvane Disk Utility.TXT", sweepHelpFile);
                helpSession(script);
            } else {
                wholeRun(script);
            }
            run.term.then([] { ADD_FAILURE() << "the run went on after Exit"; });
            // As ProgramRun::run does, so that counting starts with the program.
            kit::useTerminal(&run.term);
            kit::overrideProgramPath(run.programDir.file("tolvane-disk-utility"));
            std::string argv0 = run.programDir.file("tolvane-disk-utility");
            char* argv[] = {argv0.data(), nullptr};
            const long heapStart = platform::heapRequests();
            const long newStart = ::newRequests;
            if (source == Source::heap) platform::heapFailAt(static_cast<int>(failAt));
            else if (failAt > 0) newFailAt = newStart + failAt;
            r.status = app::tolvaneMain(1, argv);
            newFailAt = 0;
            platform::heapFailAt(0);
            r.heapRequests = platform::heapRequests() - heapStart;
            r.newRequests = ::newRequests - newStart;
            // Given back, or never taken (the kit could not even start).
            r.stopped = run.term.stopped() || !run.term.started();
            r.completedAll = r.watch.reachedExit && !run.term.scriptExhausted();
        }
        r.completedAll = r.completedAll && (withHelp || toolRunsSoFar() - toolsBefore == 5);
        if (r.watch.toolRunsAtOutOfMemory) r.toolRunsAfterOutOfMemory = toolRunsSoFar() - *r.watch.toolRunsAtOutOfMemory;
        r.watch.toolRuns = nullptr;
        r.heapLeft = platform::heapOutstanding() - heapBefore;
        r.newLeft = newOutstanding - newBefore;
        return r;
    }

    static Outcome outcomeOf(const Result& r) {
        if (r.watch.sawOutOfMemory) return Outcome::outOfMemory;
        if (r.completedAll) return Outcome::completed;
        return Outcome::reportedByTheProgram;
    }

    void expectSound(const Result& r, const std::string& point) {
        EXPECT_EQ(r.status, 0) << point;
        EXPECT_TRUE(r.stopped) << "the terminal was not given back, " << point;
        EXPECT_EQ(r.heapLeft, 0) << "heap blocks left, " << point;
        EXPECT_EQ(r.newLeft, 0) << "operator new blocks left, " << point;
        EXPECT_EQ(r.toolRunsAfterOutOfMemory, 0u) << "a tool ran after \"Out of Memory!\", " << point;
    }

    bool withHelp = false;  // the help session instead of the whole run
    FixtureCd cd{sweepIndex};
    testfixture::TempDir dosDrive;
    ScopedEnv driveC{"DOS_DRIVE_C", dosDrive.path()};
    std::string comspec = dosDrive.script("shell.sh", "echo ran >> '" + dosDrive.file("shell.log") + "'");
    ScopedEnv shell{"COMSPEC", comspec};
};

long sweepPoints(long reached) {
    const char* value = std::getenv("TOLVANE_SWEEP_POINTS");
    if (value && std::string_view(value) == "all") return reached;
    const long wanted = value ? std::atol(value) : 1000;
    return std::clamp(wanted, 1L, reached);
}

void reportCounts(const char* what, long points, long reached, const int (&counts)[3]) {
    std::printf("%s: %ld of %ld failure points: %d completed, %d \"Out of Memory!\", %d reported by the program\n",
                what, points, reached, counts[0], counts[1], counts[2]);
}

TEST_F(AllocationSweep, TheWholeRunWithoutFailuresCompletes) {
    runOnce(Source::heap, 0);  // anything taken once for good is taken now
    const Result r = runOnce(Source::heap, 0);
    EXPECT_EQ(outcomeOf(r), Outcome::completed);
    expectSound(r, "no failure");
    EXPECT_EQ(cd.runs().size(), 6u) << "three floppies written in each run";
    EXPECT_GT(r.heapRequests, 0);
    EXPECT_GT(r.newRequests, 0);
}

TEST_F(AllocationSweep, EveryFallibleHeapFailureEndsSoundly) {
    runOnce(Source::heap, 0);  // anything taken once for good is taken now
    const long reached = runOnce(Source::heap, 0).heapRequests;
    int counts[3] = {};
    for (long n = 1; n <= reached; ++n) {
        const Result r = runOnce(Source::heap, n);
        ++counts[static_cast<int>(outcomeOf(r))];
        expectSound(r, "heap request " + std::to_string(n));
        if (HasFailure()) break;
    }
    reportCounts("fallible heap", reached, reached, counts);
    EXPECT_GT(counts[1], 0) << "no run showed \"Out of Memory!\"";
}

TEST_F(AllocationSweep, OperatorNewFailuresSpreadOverTheRunEndSoundly) {
    runOnce(Source::operatorNew, 0);
    const long reached = runOnce(Source::operatorNew, 0).newRequests;
    const long points = sweepPoints(reached);
    int counts[3] = {};
    for (long i = 0; i < points; ++i) {
        const long n = 1 + i * reached / points;
        const Result r = runOnce(Source::operatorNew, n);
        ++counts[static_cast<int>(outcomeOf(r))];
        expectSound(r, "operator new " + std::to_string(n) + " of " + std::to_string(reached));
        if (HasFailure()) break;
    }
    reportCounts("operator new", points, reached, counts);
    EXPECT_GT(counts[1], 0) << "no run showed \"Out of Memory!\"";
}

// Help leaves nothing behind once the kit has ended, and a failure anywhere
// in a help session, the help window or its pop-up open, ends soundly.
TEST_F(AllocationSweep, EveryFailureInAHelpSessionEndsSoundly) {
    withHelp = true;
    for (const Source source : {Source::heap, Source::operatorNew}) {
        const char* what = source == Source::heap ? "fallible heap, help" : "operator new, help";
        runOnce(source, 0);
        const Result whole = runOnce(source, 0);
        EXPECT_EQ(outcomeOf(whole), Outcome::completed) << what;
        expectSound(whole, std::string(what) + ", no failure");
        const long reached = source == Source::heap ? whole.heapRequests : whole.newRequests;
        const long points = source == Source::heap ? reached : sweepPoints(reached);
        int counts[3] = {};
        for (long i = 0; i < points && !HasFailure(); ++i) {
            const long n = 1 + i * reached / points;
            const Result r = runOnce(source, n);
            ++counts[static_cast<int>(outcomeOf(r))];
            expectSound(r, std::string(what) + " request " + std::to_string(n));
        }
        reportCounts(what, points, reached, counts);
        EXPECT_GT(counts[1], 0) << what << ": no run showed \"Out of Memory!\"";
    }
}

// A help request before the kit's first idle moment reads the topics itself:
// a failure while it does (or anywhere else in the request) ends in "Out of
// Memory!" as well, with nothing left behind.
struct RequestResult {
    bool shown = false, sawOutOfMemory = false, sawHelp = false, readByTheRequest = false;
    long requests = 0, newLeft = 0;
};

RequestResult helpRequestOnce(long failAt) {
    RequestResult r;
    testfixture::TempDir dir;
    dir.write("Tolvane Disk Utility.TXT", sweepHelpFile);
    kit::overrideProgramPath(dir.file("tolvane-disk-utility"));
    const long newBefore = newOutstanding;
    {
        kit::ScriptedTerminal t;
        t.then([&] {
            r.sawOutOfMemory = shows(t, "Out of Memory!");
            r.sawHelp = shows(t, "Using the utility");
        });
        t.key(keys::ESC);
        testsupport::KitSession session(t);
        SetAppName("Tolvane Disk Utility");
        WINDOW app = MakeWindow(APPLICATION, "Sweep", 0, 0, -1, -1, nullptr, nullptr, nullptr, 0);
        LoadHelp();
        r.readByTheRequest = app && kit::helpState().indexDueFrom.has_value();
        const long start = ::newRequests;
        if (failAt > 0) newFailAt = start + failAt;
        r.shown = ShowHelpTopic(app, "Tolvane Disk Utility");
        newFailAt = 0;
        r.requests = ::newRequests - start;
    }
    kit::overrideProgramPath("");
    r.newLeft = newOutstanding - newBefore;
    return r;
}

TEST(AllocationSweepHelpRequest, EveryFailureWhileARequestReadsTheIndexEndsSoundly) {
    helpRequestOnce(0);  // anything taken once for good is taken now
    const RequestResult whole = helpRequestOnce(0);
    ASSERT_TRUE(whole.readByTheRequest) << "the topics were read before the request";
    ASSERT_TRUE(whole.shown && whole.sawHelp && !whole.sawOutOfMemory);
    EXPECT_EQ(whole.newLeft, 0);
    for (long n = 1; n <= whole.requests && !HasFailure(); ++n) {
        const RequestResult r = helpRequestOnce(n);
        const std::string point = "operator new " + std::to_string(n) + " of " + std::to_string(whole.requests);
        EXPECT_TRUE(r.sawOutOfMemory) << point;
        EXPECT_FALSE(r.sawHelp) << point;
        EXPECT_EQ(r.newLeft, 0) << "operator new blocks left, " << point;
    }
}

}  // namespace
