#pragma once

#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"

#include <memory>
#include <string>

namespace testing_support {

// A headless host with the plug-in loaded and bound, for tests that drive the
// plug-in's document model on real files.
struct PluginSession {
  PluginSession();
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  pdf::HeadlessHost host;
  std::unique_ptr<pdf::LoadedPlugin> plugin;
  std::string whyNot;  // why loading failed, when it did
};

}  // namespace testing_support
