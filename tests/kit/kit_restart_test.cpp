// A kit started again keeps the screen's cells its last run drew in, so a
// run that ends before its first frame takes no memory that it does not
// give back, and the next run's frames need not make the cells again.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit/runtime.h"
#include "support/kit_session.h"

using testsupport::KitSession;

namespace {

TEST(KitRestart, KeepsTheScreenCellsThroughARunThatDrawsNothing) {
    const kit::Cell* cells = nullptr;
    {
        kit::ScriptedTerminal term;
        term.key(13);
        KitSession session(term);
        EXPECT_TRUE(MessageBox("Cells", "Drawn"));
        cells = kit::screen().cells.data();
    }
    ASSERT_NE(cells, nullptr) << "the box drew no frame";
    {
        kit::ScriptedTerminal term;
        KitSession session(term);
    }
    EXPECT_EQ(kit::screen().cells.data(), cells);
    {
        kit::ScriptedTerminal term;
        term.key(13);
        KitSession session(term);
        EXPECT_TRUE(MessageBox("Cells", "Drawn again"));
        EXPECT_EQ(kit::screen().cells.data(), cells) << "a frame of the same size made its cells again";
    }
}

}  // namespace
