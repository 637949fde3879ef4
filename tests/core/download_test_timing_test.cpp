// The end-to-end tests' shortened download waits: what TAVRIN_TEST_DOWNLOAD_TIMING's text sets,
// and that a text it cannot read leaves the players' values whole.
#include <gtest/gtest.h>

#include "repair/download_test_timing.h"

namespace {

using repair::ApplyTestTiming;
using repair::DownloadSettings;

TEST(DownloadTestTiming, EachKnownWordSetsItsValue) {
  DownloadSettings settings;
  ApplyTestTiming("stall=2,grace=3,attempts=4,wait_ms=10", &settings);
  EXPECT_EQ(settings.stall_timeout_seconds, 2u);
  EXPECT_EQ(settings.rate_grace, std::chrono::seconds(3));
  EXPECT_EQ(settings.attempts, 4u);
  EXPECT_EQ(settings.first_wait, std::chrono::milliseconds(10));
}

TEST(DownloadTestTiming, AnUnreadableTextChangesNothing) {
  for (const char* text : {"stall=0", "stall=-1", "stall=2,speed=9", "grace", "attempts=1x",
                           "wait_ms=1234567890", "stall=2,,grace=3"}) {
    DownloadSettings settings;
    ApplyTestTiming(text, &settings);
    EXPECT_EQ(settings.stall_timeout_seconds, 30u) << text;
    EXPECT_EQ(settings.rate_grace, repair::kRateGrace) << text;
    EXPECT_EQ(settings.attempts, 5u) << text;
    EXPECT_EQ(settings.first_wait, std::chrono::milliseconds(1000)) << text;
  }
  DownloadSettings unset;
  ApplyTestTiming(nullptr, &unset);
  EXPECT_EQ(unset.stall_timeout_seconds, 30u);
}

}  // namespace
