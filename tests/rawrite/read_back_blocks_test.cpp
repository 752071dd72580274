// The sizes of the reads that verify a device past its cache, run against
// devices of known speed on a simulated clock: each read takes what the
// device needs for its bytes, and the progress moves after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "rawrite/read_back_blocks.h"

namespace rawrite_test {
namespace {

using rawrite::ReadBackBlocks;

struct DeviceCase {
    const char* name;
    double bytesPerSecond;
    std::uint64_t imageBytes;
    int mostReads;
};

const DeviceCase deviceCases[] = {
    {"SlowFloppy", 30e3, 1474560, 200},
    {"Floppy", 60e3, 2949120, 200},
    {"UsbStick", 20e6, 2949120, 6},
    {"LoopDevice", 1e9, 2949120, 4},
};

void PrintTo(const DeviceCase& d, std::ostream* os) { *os << d.name; }

struct Outcome {
    double longestStillSeconds = 0;  // the longest time the progress stood still
    int reads = 0;
};

// The verify's loop: a read of the size asked for, the progress shown.
Outcome readBack(const DeviceCase& d) {
    ReadBackBlocks blocks;
    Outcome out;
    for (std::uint64_t offset = 0; offset < d.imageBytes;) {
        const std::uint64_t size = std::min(blocks.next(), d.imageBytes - offset);
        const double seconds = static_cast<double>(size) / d.bytesPerSecond;
        blocks.read(size, seconds);
        offset += size;
        out.longestStillSeconds = std::max(out.longestStillSeconds, seconds);
        ++out.reads;
    }
    return out;
}

class ReadBackOnDevices : public testing::TestWithParam<DeviceCase> {};

TEST_P(ReadBackOnDevices, TheProgressMovesEverySecondWithFewReads) {
    const Outcome out = readBack(GetParam());
    EXPECT_LE(out.longestStillSeconds, 1.0);
    EXPECT_LE(out.reads, GetParam().mostReads);
}

INSTANTIATE_TEST_SUITE_P(Devices, ReadBackOnDevices, testing::ValuesIn(deviceCases),
                         [](const testing::TestParamInfo<DeviceCase>& p) { return std::string(p.param.name); });

TEST(ReadBackBlocks, TheSizeFollowsTheMeasuredRateInWholePagesWithinTheBuffer) {
    ReadBackBlocks blocks;
    EXPECT_EQ(blocks.next(), ReadBackBlocks::firstBytes);
    blocks.read(100000, 1.0);  // 100 kB/s: 80 kB at a time
    EXPECT_EQ(blocks.next() % ReadBackBlocks::unit, 0u);
    EXPECT_LE(blocks.next(), 80000u);
    EXPECT_GT(blocks.next(), 80000u - ReadBackBlocks::unit);
    blocks.read(1000, 10.0);  // slower than a page a second: still a page
    EXPECT_EQ(blocks.next(), ReadBackBlocks::unit);
    blocks.read(4096, 0.0);  // too fast to measure
    EXPECT_EQ(blocks.next(), ReadBackBlocks::mostBytes);
    blocks.read(0, 5.0);  // nothing read: nothing learnt
    EXPECT_EQ(blocks.next(), ReadBackBlocks::mostBytes);
}

}  // namespace
}  // namespace rawrite_test
