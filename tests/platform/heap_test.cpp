// The fallible heap: injected failures and the count of blocks outstanding.
#include "platform/heap.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::heapFailAt;
using platform::heapFailFrom;
using platform::heapOutstanding;
using platform::heapRequests;
using platform::heapTake;

// Every test leaves injection off, whatever it asserted.
class PlatformHeap : public ::testing::Test {
protected:
    // Injection is global state, so a setting left on would fail requests in the next test.
    // TearDown runs even after a failed ASSERT, and 0 here ends heapFailFrom as well.
    void TearDown() override { heapFailAt(0); }
};

// Takes count blocks; true for each request that succeeded.
std::vector<bool> takeMany(int count, std::vector<platform::HeapBlock>& kept) {
    std::vector<bool> ok;
    for (int i = 0; i < count; ++i) {
        // Failed requests are kept too, as empty blocks, so kept grows by count either way.
        // Holding the blocks keeps them outstanding until the caller clears the vector.
        kept.push_back(heapTake(16));
        ok.push_back(static_cast<bool>(kept.back()));
    }
    return ok;
}

TEST_F(PlatformHeap, TakesAndReleasesExactlyOnce) {
    // The counter outlives a single test, so the checks compare with a baseline rather than with
    // zero.
    const long before = heapOutstanding();
    {
        auto a = heapTake(256);
        // A request for zero bytes still gives a real block that counts as outstanding.
        auto b = heapTake(0);
        ASSERT_TRUE(a);
        ASSERT_TRUE(b);
        EXPECT_EQ(a.size(), 256u);
        EXPECT_EQ(heapOutstanding(), before + 2);
        platform::HeapBlock moved = std::move(a);
        EXPECT_FALSE(a);
        EXPECT_EQ(heapOutstanding(), before + 2);
        b = std::move(moved);  // b's own block goes back first
        EXPECT_EQ(heapOutstanding(), before + 1);
    }
    EXPECT_EQ(heapOutstanding(), before);
}

TEST_F(PlatformHeap, ZeroFilledOnRequest) {
    auto block = heapTake(1000, true);
    ASSERT_TRUE(block);
    const std::vector<char> zeros(1000, 0);
    EXPECT_EQ(std::memcmp(block.get(), zeros.data(), zeros.size()), 0);
}

// nth counts from 1, the next request after arming; 0 means off.
struct InjectionCase {
    const char* name;
    void (*arm)(int);
    int nth;
    std::vector<bool> outcomes;  // of the next five requests
};

void PrintTo(const InjectionCase& c, std::ostream* os) { *os << c.name; }

// TestWithParam would bring a second Test base, so the parameter interface is mixed in beside
// PlatformHeap, whose TearDown then disarms each case.
class HeapInjection : public PlatformHeap, public ::testing::WithParamInterface<InjectionCase> {};

TEST_P(HeapInjection, FailsTheChosenRequests) {
    const InjectionCase& c = GetParam();
    const long outstanding = heapOutstanding();
    const long requests = heapRequests();
    c.arm(c.nth);
    std::vector<platform::HeapBlock> kept;
    EXPECT_EQ(takeMany(5, kept), c.outcomes);
    EXPECT_EQ(heapRequests(), requests + 5);  // failed requests count as requests
    long succeeded = 0;
    // Each true adds 1: AtThird gives 4 outstanding and FromThird 2, against 5 requests in both.
    for (bool ok : c.outcomes) succeeded += ok;
    EXPECT_EQ(heapOutstanding(), outstanding + succeeded);  // but not as outstanding
    kept.clear();
    EXPECT_EQ(heapOutstanding(), outstanding);
}

// AtSixth lies beyond the five requests, so they all succeed and its failure is still pending when
// TearDown disarms it.
INSTANTIATE_TEST_SUITE_P(
    HeapCases, HeapInjection,
    ::testing::Values(InjectionCase{"Off", heapFailAt, 0, {true, true, true, true, true}},
                      InjectionCase{"AtNext", heapFailAt, 1, {false, true, true, true, true}},
                      InjectionCase{"AtThird", heapFailAt, 3, {true, true, false, true, true}},
                      InjectionCase{"AtSixth", heapFailAt, 6, {true, true, true, true, true}},
                      InjectionCase{"FromNext", heapFailFrom, 1, {false, false, false, false, false}},
                      InjectionCase{"FromThird", heapFailFrom, 3, {true, true, false, false, false}},
                      InjectionCase{"FromOff", heapFailFrom, 0, {true, true, true, true, true}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PlatformHeap, CountsFromWhenArmed) {
    std::vector<platform::HeapBlock> kept;
    takeMany(3, kept);
    // Three requests have already gone by, so a failure on the second of the next three shows that
    // counting starts at the arming call.
    heapFailAt(2);
    EXPECT_EQ(takeMany(3, kept), (std::vector<bool>{true, false, true}));
}

TEST_F(PlatformHeap, SwitchedOff) {
    heapFailFrom(1);
    EXPECT_FALSE(heapTake(8));
    heapFailAt(0);
    EXPECT_TRUE(heapTake(8));
}

struct Record {
    int value;
    explicit Record(int v) : value(v) {}
};

TEST_F(PlatformHeap, TypedRecords) {
    const long before = heapOutstanding();
    {
        platform::HeapPtr<Record> record(platform::heapNew<Record>(7));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->value, 7);
        EXPECT_EQ(heapOutstanding(), before + 1);
    }
    EXPECT_EQ(heapOutstanding(), before);
    heapFailAt(1);
    // A failed heapNew returns null instead of throwing.
    EXPECT_EQ(platform::heapNew<Record>(1), nullptr);
    EXPECT_EQ(heapOutstanding(), before);
    // Releasing null is allowed and leaves the count alone.
    platform::heapDelete<Record>(nullptr);
    platform::heapRelease(nullptr);
    EXPECT_EQ(heapOutstanding(), before);
}

TEST_F(PlatformHeap, ReleasedByTheNewOwner) {
    const long before = heapOutstanding();
    auto block = heapTake(32);
    // release hands over the raw pointer without freeing it, so the count stays up until adopt and
    // reset give the block back.
    char* raw = block.release();
    EXPECT_FALSE(block);
    EXPECT_EQ(heapOutstanding(), before + 1);
    auto again = platform::HeapBlock::adopt(raw, 32);
    again.reset();
    EXPECT_EQ(heapOutstanding(), before);
}

}  // namespace
