// Progress steps: the value, and the pending messages each kind of step lets
// through so that windows keep painting.

#include "pdf/HeadlessView.h"
#include "settings/Progress.h"
#include "support/PluginSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> values;
void RecordValue(int value, void*) {
  values.push_back(value);
}

TEST(ProgressSteps, ValuesAndPumpedMessages) {
  testing_support::PluginSession session;
  ASSERT_NE(session.plugin, nullptr) << session.whyNot;
  pdf::HeadlessView& view = session.host.View();
  auto post = [&](host::AVMessageKind kind, int count) {
    for (int i = 0; i < count; ++i) {
      view.PostMessage(kind);
    }
  };

  host::ProgressMonitor withValue{};
  withValue.setCurrentValue = &RecordValue;
  const host::ProgressMonitor withoutValue{};

  // No monitor: no value, nothing dispatched.
  values.clear();
  post(host::kAVPaintMessages, 15);
  ProgressStep(nullptr, 3, nullptr);
  EXPECT_EQ(view.PendingMessages(), 15u);

  // Eleven paint messages per step; four are left.
  ProgressStep(&withValue, 3, nullptr);
  EXPECT_EQ(values, std::vector<int>{3});
  EXPECT_EQ(view.PendingMessages(), 4u);

  // A monitor without a value member still lets messages through.
  ProgressStep(&withoutValue, 4, nullptr);
  EXPECT_EQ(view.PendingMessages(), 0u);

  // The light step leaves mouse messages waiting; the full step takes eleven.
  post(host::kAVMouseMessages, 12);
  post(host::kAVPaintMessages, 2);
  ProgressStepLight(&withValue, 5, nullptr);
  EXPECT_EQ(view.PendingMessages(), 12u);
  ProgressStep(&withValue, 6, nullptr);
  EXPECT_EQ(view.PendingMessages(), 1u);
  EXPECT_EQ(values, (std::vector<int>{3, 5, 6}));

  // The window pump empties the queue and says whether anything is left.
  EXPECT_FALSE(PumpWindowMessages(nullptr));
  EXPECT_EQ(view.PendingMessages(), 0u);
}

}  // namespace
