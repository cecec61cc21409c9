/*
 * Loads the plug-in through its two entry points into the runtime of the session's own host.
 */
#include "support/PluginSession.h"

#include "shell/PlugInMain.h"

namespace testing_support {

PluginSession::PluginSession()
    : plugin(pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot)) {}

PluginSession::~PluginSession() = default;

}  // namespace testing_support
