// The flush cadence of a device write, run against devices of known speed
// on a simulated clock: writing into the cache takes no time, a flush takes
// what the device needs for the bytes not yet on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "rawrite/sync_cadence.h"

namespace rawrite_test {
namespace {

using rawrite::SyncCadence;

struct DeviceCase {
    const char* name;
    double bytesPerSecond;
    std::uint64_t imageBytes;
    int mostFlushes;  // besides the final one
};

const DeviceCase deviceCases[] = {
    {"SlowFloppy", 30e3, 1474560, 80},
    {"Floppy", 60e3, 2949120, 80},
    {"UsbStick", 20e6, 2949120, 2},
    {"LoopDevice", 1e9, 2949120, 1},
};

void PrintTo(const DeviceCase& d, std::ostream* os) { *os << d.name; }

struct Outcome {
    double mostAheadSeconds = 0;  // how far the count ran ahead of the medium
    int flushes = 0;
};

// The writer's loop: a write, the count shown, a flush when it is due.
Outcome writeTo(const DeviceCase& d) {
    constexpr std::uint64_t block = 256 * 1024;
    SyncCadence cadence;
    Outcome out;
    std::uint64_t unsynced = 0;
    for (std::uint64_t offset = 0; offset < d.imageBytes;) {
        const std::uint64_t size = std::min(cadence.room(unsynced, block), d.imageBytes - offset);
        offset += size;
        unsynced += size;
        out.mostAheadSeconds = std::max(out.mostAheadSeconds, static_cast<double>(unsynced) / d.bytesPerSecond);
        if (offset < d.imageBytes && cadence.due(unsynced, 0.0)) {
            cadence.flushed(unsynced, static_cast<double>(unsynced) / d.bytesPerSecond);
            unsynced = 0;
            ++out.flushes;
        }
    }
    return out;
}

class SyncCadenceOnDevices : public testing::TestWithParam<DeviceCase> {};

TEST_P(SyncCadenceOnDevices, TheCountStaysWithinASecondOfTheMediumWithFewFlushes) {
    const Outcome out = writeTo(GetParam());
    EXPECT_LE(out.mostAheadSeconds, 1.0);
    EXPECT_LE(out.flushes, GetParam().mostFlushes);
}

INSTANTIATE_TEST_SUITE_P(Devices, SyncCadenceOnDevices, testing::ValuesIn(deviceCases),
                         [](const testing::TestParamInfo<DeviceCase>& p) { return std::string(p.param.name); });

TEST(SyncCadence, AFlushIsDueByBytesOrByTimeAndNeverWithNothingWritten) {
    SyncCadence cadence;
    EXPECT_FALSE(cadence.due(0, 10.0));
    EXPECT_FALSE(cadence.due(SyncCadence::firstBudget - 1, 0.1));
    EXPECT_TRUE(cadence.due(SyncCadence::firstBudget, 0.1));
    EXPECT_TRUE(cadence.due(1, SyncCadence::longestGapSeconds));
}

TEST(SyncCadence, TheBudgetFollowsTheMeasuredRateInWholePages) {
    SyncCadence cadence;
    EXPECT_EQ(cadence.budget(), SyncCadence::firstBudget);
    cadence.flushed(100000, 1.0);  // 100 kB/s: 80 kB ahead at most
    EXPECT_EQ(cadence.budget() % SyncCadence::unit, 0u);
    EXPECT_LE(cadence.budget(), 80000u);
    EXPECT_GT(cadence.budget(), 80000u - SyncCadence::unit);
    cadence.flushed(1000, 10.0);  // slower than a page a second: still a page
    EXPECT_EQ(cadence.budget(), SyncCadence::unit);
    EXPECT_EQ(cadence.room(0, 256 * 1024), SyncCadence::unit);
}

}  // namespace
}  // namespace rawrite_test
