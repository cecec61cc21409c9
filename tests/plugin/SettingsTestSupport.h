/*
 * Puts a loaded plug-in and an output folder in place before a test body runs: SetUp loads the
 * plug-in from its two entry points onto the host's runtime, then names the folder after suite and
 * test.
 */
#pragma once

#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "shell/PlugInMain.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The plug-in loaded into a headless host whose page-units preference is
// millimetres, and a fresh output folder per test.
class PluginHostTest : public ::testing::Test {
protected:
  static pdf::HeadlessView::Options MillimetreHost() {
    pdf::HeadlessView::Options options = pdf::HeadlessView::DefaultOptions();
    options.pageUnits = 2;  // millimetres
    return options;
  }

  void SetUp() override {
    std::string whyNot;
    plugin_ = pdf::LoadedPlugin::Load(host_.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
    ASSERT_NE(plugin_, nullptr) << whyNot;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testing_support::TestOutputDir(std::string(test->test_suite_name()) + "." + test->name());
  }

  // Declared before plugin_ and so destroyed after it: the plug-in must not outlive the runtime it
  // was loaded on.
  pdf::HeadlessHost host_{pdf::HostConfig{}, MillimetreHost()};
  std::unique_ptr<pdf::LoadedPlugin> plugin_;
  std::filesystem::path dir_;
};
