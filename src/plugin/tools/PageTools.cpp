#include "tools/PageTools.h"

#include "host/HostError.h"
#include "tools/LineTools.h"
#include "tools/RectangleTools.h"

#include <array>

namespace {

// The tools live while the plug-in is loaded.
std::array<PageTool*, 6> AllTools() {
  static DeskewTool deskew;
  static CropTool crop;
  static EnlargeTool enlarge;
  static CoverAreaTool cover;
  static WhiteMarginsTool margins;
  static ShiftTool shift;
  return {&deskew, &crop, &enlarge, &cover, &margins, &shift};
}

}  // namespace

void RegisterPageTools() {
  for (PageTool* tool : AllTools()) {
    // A tool the host refuses leaves the others to register.
    host::Guarded(
        [tool] {
          tool->Register();
          return true;
        },
        false);
  }
}

void UnregisterPageTools() {
  for (PageTool* tool : AllTools()) {
    host::Guarded(
        [tool] {
          tool->Unregister();
          return true;
        },
        false);
  }
}
