// Random keys, clicks and resizes over the whole program on a fixture CD: the
// run must neither crash nor hang, and must end with status 0 when told to.
// Each seed is fixed, so a failure can be replayed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "scenario/program_script.h"
#include "support/scripted_run.h"

namespace scenario {
namespace {

using testsupport::ProgramRun;

constexpr const char* index3 = "# fixture\n0001; None; None; Acme CD\n0002; Card A; None; Acme CD\n"
                               "0003; Card A; Net B; None\n";

// The ways to end the run at once (Ctrl+F4, Exit) are left out, so that a
// run goes on long enough to reach the dialogs.
const std::vector<int> keyPool{
    keys::ESC, keys::ENTER, keys::TAB, keys::SHIFT_TAB, keys::UP, keys::DOWN, keys::LEFT, keys::RIGHT,
    keys::HOME, keys::END, keys::PGUP, keys::PGDN, keys::BS, keys::DEL, keys::F1, keys::F10,
    keys::ALT_F, keys::ALT_D, keys::ALT_H, keys::ALT_MINUS, keys::altKey('o'),
    keys::altKey('c'), 'a', 'd', 'y', 'n', 'Y', 'N', 'm', 's', 'e', 'c', ' ', ':', '\\', 0x1FFF,
};

class RandomInput : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomInput, NeitherCrashesNorHangs) {
    FixtureCd cd(index3);
    cd.tool("exit 0");
    ScopedEnv floppy("DOS_DRIVE_A", cd.dir.file("floppy.img").c_str());
    ScopedEnv comspec("COMSPEC", "");  // no command processor: the DOS shell starts nothing
    ProgramRun run;
    auto& t = run.term;
    std::mt19937 random(GetParam());
    for (int i = 0; i < 400; ++i) {
        const auto roll = static_cast<unsigned>(random() % 100);
        if (roll < 75) {
            t.key(keyPool[random() % keyPool.size()]);
        } else if (roll < 90) {
            const int x = static_cast<int>(random() % 90), y = static_cast<int>(random() % 30);
            if (roll < 85) t.click(x, y);
            else t.doubleClick(x, y);
        } else if (roll < 95) {
            t.press(static_cast<int>(random() % 80), static_cast<int>(random() % 25));
            t.drag(static_cast<int>(random() % 80), static_cast<int>(random() % 25));
            t.release(static_cast<int>(random() % 80), static_cast<int>(random() % 25));
        } else if (roll < 98) {
            t.resizeTo(40 + static_cast<int>(random() % 80), 10 + static_cast<int>(random() % 40));
        } else {
            t.wait(1000);
        }
    }
    // However the keys left it, a quit signal ends the run.
    t.quit();
    EXPECT_EQ(run.run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInput, ::testing::Range(1u, 25u));

}  // namespace
}  // namespace scenario
