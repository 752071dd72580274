// The pace of a device write, run against devices of known speed on a
// simulated clock: handing bytes to the system takes no time, a device takes
// what is sent on to it at its rate, a token bucket's burst at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "rawrite/sync_cadence.h"

namespace rawrite_test {
namespace {

using rawrite::SyncCadence;

struct DeviceCase {
    const char* name;
    double bytesPerSecond;
    std::uint64_t burstBytes;  // what the device takes at once when it has rested
    std::uint64_t imageBytes;
    int mostFlushes;  // besides the final one
    // The most device time handed over at once: what goes on reaching the
    // drive when the writer is ended.
    double mostStretchSeconds;
};

// The throttled ones take a first burst at once and are slow after it, as a
// throttled loop device and a stick with a small fast cache are.
const DeviceCase deviceCases[] = {
    {"SlowFloppy", 30e3, 0, 1474560, 80, 1.0},
    {"Floppy", 60e3, 0, 2949120, 80, 1.0},
    {"UsbStick", 20e6, 0, 2949120, 2, 1.0},
    {"LoopDevice", 1e9, 0, 2949120, 1, 1.0},
    // Where the burst ends, one stretch measured partly on the burst is
    // longer; the count still follows the medium.
    {"ThrottledTo60kAfterABurst", 60e3, 64 * 1024, 1474560, 80, 2.5},
    {"ThrottledTo300kAfterABurst", 300e3, 64 * 1024, 1474560, 80, 2.5},
    {"StickSlowAfterAFastMegabyte", 500e3, 1024 * 1024, 2949120, 80, 2.5},
};

void PrintTo(const DeviceCase& d, std::ostream* os) { *os << d.name; }

// A device behind a token bucket (no bucket: a plain device of that rate).
// Each stretch sent on is taken in order: from the bucket at once while it
// holds tokens, at the rate after that; the bucket fills at the rate while
// the device rests.
class SimulatedMedium : public rawrite::Medium {
public:
    explicit SimulatedMedium(const DeviceCase& d)
        : rate_(d.bytesPerSecond), burst_(d.burstBytes), tokens_(static_cast<double>(d.burstBytes)) {}

    bool put(std::uint64_t offset, std::uint64_t size) override {
        EXPECT_EQ(offset, handed_) << "the image is handed over in order";
        handed_ = offset + size;
        return true;
    }
    bool sendOn(std::uint64_t offset, std::uint64_t size) override {
        EXPECT_EQ(offset, sent_) << "every byte is sent on once, in order";
        EXPECT_LE(offset + size, handed_) << "only bytes handed over are sent on";
        const double start = std::max(now_, idleFrom_);
        tokens_ = std::min(static_cast<double>(burst_), tokens_ + (start - idleFrom_) * rate_);
        const double atOnce = std::min(tokens_, static_cast<double>(size));
        tokens_ -= atOnce;
        idleFrom_ = start + (static_cast<double>(size) - atOnce) / rate_;
        stretches_.push_back({offset, size, start, atOnce});
        sent_ = offset + size;
        longestStretch_ = std::max(longestStretch_, idleFrom_ - start);
        return true;
    }
    bool waitOn(std::uint64_t offset, std::uint64_t size) override {
        now_ = std::max(now_, reachedAt(offset + size));
        return true;
    }
    double now() override { return now_; }

    // When the first bytes of the image are on the device.
    double reachedAt(std::uint64_t bytes) const {
        for (const Stretch& s : stretches_) {
            if (bytes > s.offset + s.size) continue;
            const double past = static_cast<double>(bytes - s.offset);
            return past <= s.atOnce ? s.start : s.start + (past - s.atOnce) / rate_;
        }
        return 1e300;  // never sent on
    }
    int flushes() const { return static_cast<int>(stretches_.size()); }
    double longestStretch() const { return longestStretch_; }

private:
    struct Stretch {
        std::uint64_t offset, size;
        double start, atOnce;
    };
    double rate_;
    std::uint64_t burst_;
    double tokens_;
    double now_ = 0, idleFrom_ = 0, longestStretch_ = 0;
    std::uint64_t handed_ = 0, sent_ = 0;
    std::vector<Stretch> stretches_;
};

struct Outcome {
    double mostAheadSeconds = 0;  // how far the count shown ran ahead of the medium
    double longestStill = 0;      // the longest time the count stood still
    double longestStretch = 0;    // the most device time handed over at once
    int flushes = 0;              // besides the final one
    std::uint64_t shown = 0;
};

// The writer's loop on the simulated device. How far the count ran ahead is
// reckoned once all is sent on: only then is it known when each byte landed.
Outcome writeTo(const DeviceCase& d) {
    constexpr std::uint64_t block = 256 * 1024;
    SimulatedMedium medium(d);
    Outcome out;
    struct Shown {
        double at;
        std::uint64_t bytes;
    };
    std::vector<Shown> shown;
    const bool done = rawrite::writeAtMediumPace(medium, d.imageBytes, block, [&](std::uint64_t bytes) {
        EXPECT_TRUE(shown.empty() || bytes > shown.back().bytes) << "the count only grows";
        shown.push_back({medium.now(), bytes});
    });
    EXPECT_TRUE(done);
    double last = 0;
    for (const Shown& s : shown) {
        out.mostAheadSeconds = std::max(out.mostAheadSeconds, medium.reachedAt(s.bytes) - s.at);
        out.longestStill = std::max(out.longestStill, s.at - last);
        last = s.at;
    }
    out.shown = shown.empty() ? 0 : shown.back().bytes;
    out.flushes = medium.flushes() - 1;
    out.longestStretch = medium.longestStretch();
    return out;
}

class SyncCadenceOnDevices : public testing::TestWithParam<DeviceCase> {};

TEST_P(SyncCadenceOnDevices, TheCountStaysWithinASecondOfTheMediumWithFewFlushes) {
    const Outcome out = writeTo(GetParam());
    EXPECT_EQ(out.shown, GetParam().imageBytes);
    EXPECT_LE(out.mostAheadSeconds, 1.0);
    EXPECT_LE(out.flushes, GetParam().mostFlushes);
    // The count follows the medium: it moves at least every second.
    EXPECT_LE(out.longestStill, 1.0);
    EXPECT_LE(out.longestStretch, GetParam().mostStretchSeconds);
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

// A stretch that went at once (into a device's cache) measures no rate: the
// budget only doubles. The rate is taken over the latest second of real
// time, so one fast stretch among slow ones does not lift it.
TEST(SyncCadence, AStretchThatWentAtOnceOnlyDoublesTheBudget) {
    SyncCadence cadence;
    cadence.flushed(SyncCadence::firstBudget, 0.0);
    EXPECT_EQ(cadence.budget(), 2 * SyncCadence::firstBudget);
    cadence.flushed(2 * SyncCadence::firstBudget, 0.0);
    EXPECT_EQ(cadence.budget(), 4 * SyncCadence::firstBudget);
    cadence.flushed(300000, 1.0);  // 300 kB/s over a second
    EXPECT_LE(cadence.budget(), 240000u + 2 * SyncCadence::firstBudget);
    cadence.flushed(240000, 0.001);  // a burst again, measured with the second before it
    EXPECT_LT(cadence.budget(), 500000u);
}

}  // namespace
}  // namespace rawrite_test
