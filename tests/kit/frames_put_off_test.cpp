// A terminal that says more input already waits gets no frame until the kit
// has read it: keys typed ahead are answered without drawing the screens in
// between, and the screen the last of them leaves is drawn once they are in.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "support/kit_session.h"

using testsupport::KitSession;
using testsupport::screenDump;

namespace {

// Says input waits as long as the script holds a step and typing is on.
class TypingAhead : public kit::ScriptedTerminal {
public:
    bool inputPending() const override { return typing && pendingSteps() > 0; }
    bool typing = true;
};

TEST(FramesPutOff, WhileInputWaitsAndDrawnOnceItIsRead) {
    TypingAhead term;
    int framesWhileTyping = -1;
    term.keys("zzz");  // answer nothing in the box
    term.then([&] {
        framesWhileTyping = term.presentCount();
        term.typing = false;
    });
    term.wait(10);
    term.then([&] {
        EXPECT_GT(term.presentCount(), framesWhileTyping);
        EXPECT_TRUE(term.contains("Typed ahead")) << screenDump(term);
    });
    term.key(13);
    {
        KitSession session(term);
        EXPECT_TRUE(MessageBox("Frames", "Typed ahead"));
    }
    EXPECT_EQ(framesWhileTyping, 0) << "a frame was drawn while input waited";
    EXPECT_EQ(term.pendingSteps(), 0u);
}

}  // namespace
