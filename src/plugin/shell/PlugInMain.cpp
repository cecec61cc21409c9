/*
 * Brings the plug-in up in stages, each handing the host the next one: PlugInMain gives out Setup,
 * Setup binds the tables and gives out Handshake, and Handshake gives out the procedures for
 * export, import, initialisation and unload. The stages share the state in Binding(), which
 * PlugInMain clears and the later ones fill. Callbacks and table requests go through the Core
 * table, so Setup stores that first. Initialize then connects the commands to menus, toolbar,
 * batch services and page tools, and Unload takes down the tools and batch commands.
 */
#include "shell/PlugInMain.h"

#include "batch/BatchCatalogue.h"
#include "batch/BatchCommand.h"
#include "batch/CommandDeclarations.h"
#include "dialogs/DlgAbout.h"
#include "host/HostError.h"
#include "settings/SettingsStore.h"
#include "shell/CommandCatalogue.h"
#include "shell/CreateBookletCommand.h"
#include "shell/DeleteBlankPagesCommand.h"
#include "shell/DeleteDuplicatePagesCommand.h"
#include "shell/FlattenCommand.h"
#include "shell/HostBinding.h"
#include "shell/LeaforaApp.h"
#include "shell/RepeatPageCommand.h"
#include "shell/StatisticsCommands.h"
#include "tools/PageTools.h"

#include <algorithm>
#include <string>

namespace plugin {
namespace {

constexpr const char* kExtensionName = "KRVO:Leafora";
constexpr host::TableVersion kAcroSupportProbeVersion = 0x60000;
constexpr host::TableVersion kAcroSupportVersion = 0x80000;
constexpr host::TableVersion kFormsVersion = 0x10002;
constexpr host::TableVersion kBatchVersion = 0x60000;
constexpr host::TableVersion kAskVersionsFrom = 0x60000;  // AcroSupport can tell versions from here on

// The tables imported at setup, in the order they are requested. None is optional.
const HostTableImport kImports[] = {
    {host::table_names::kCore, 0x50000, [] { return &Binding().core; }, false},
    {host::table_names::kCos, 0x60000, [] { return &Binding().cos; }, false},
    {host::table_names::kPDModel, 0x60000, [] { return &Binding().pdModel; }, false},
    {host::table_names::kPDFEditWrite, 0x60000, [] { return &Binding().pdfEditWrite; }, false},
    {host::table_names::kPDFEditRead, 0x60000, [] { return &Binding().pdfEditRead; }, false},
    {host::table_names::kPDSysFont, 0x40000, [] { return &Binding().pdSysFont; }, false},
    {host::table_names::kPagePDEContent, 0x60000, [] { return &Binding().pagePDEContent; }, false},
    {host::table_names::kAcroView, 0x60000, [] { return &Binding().acroView; }, false},
    {host::table_names::kPDSWrite, 0x60000, [] { return &Binding().pdsWrite; }, false},
    {host::table_names::kPDSRead, 0x60000, [] { return &Binding().pdsRead; }, false},
    {host::table_names::kWin, 0x50000, [] { return &Binding().win; }, false},
    {host::table_names::kASExtra, 0x60000, [] { return &Binding().asExtra; }, false},
    {host::table_names::kPDMetadata, 0x60000, [] { return &Binding().pdMetadata; }, false},
};

// Needs core.table to be set, which Setup does before its first table request or callback.
host::CoreTable& CoreOf(const HostBinding& binding) {
  return static_cast<host::CoreTable&>(*binding.core.table);
}

// Registers the procedure under the extension ID in the binding, so Setup must have stored both
// that ID and the Core table.
host::HostCallback Callback(host::HostCallback proc) {
  return CoreOf(Binding()).CreateCallback(Binding().extension, proc);
}

// There is nothing to export, and true reports that as success.
bool ExportTables() {
  return true;
}

// Asks for the two tables that kImports leaves out, each at one version and without the fallback
// walk of RequestTable. A refused table is recorded as null with version 0. Only Forms decides the
// result: with Batch refused and Forms granted this still returns true.
bool ImportReplaceAndRegister() {
  HostBinding& binding = Binding();
  host::CoreTable& core = CoreOf(binding);
  // Batch services are optional: a host without them gets no batch commands.
  host::HostTable* batch = core.GetTable(core.AtomFromString(host::table_names::kBatch), kBatchVersion);
  binding.batch = {batch, batch != nullptr ? kBatchVersion : 0};
  host::HostTable* forms = core.GetTable(core.AtomFromString(host::table_names::kForms), kFormsVersion);
  binding.forms = {forms, forms != nullptr ? kFormsVersion : 0};
  return forms != nullptr;
}

bool Initialize() {
  // The menu bar is where the plug-in's menus go.
  (void)AcroView().GetMenubar();
  // Step 2: the settings store's folder (the result does not matter).
  (void)EnsureSettingsFolder(TheApp().SettingsStorePath());
  // Handlers either name a command for RunDeclaredCommand or call a function of their own. Both
  // page rotations share one function, with true for left and false for right.
  SetCommandHandler(Command::kRotatePageLeft, [] { RotateCurrentPage(true); });
  SetCommandHandler(Command::kRotatePageRight, [] { RotateCurrentPage(false); });
  SetCommandHandler(Command::kHelp, &ShowHelp);
  SetCommandHandler(Command::kAbout, &ShowAbout);
  SetCommandHandler(Command::kReversePageOrder, [] { RunDeclaredCommand("reverse-pages"); });
  SetCommandHandler(Command::kDividePages, [] { RunDeclaredCommand("divide-pages"); });
  SetCommandHandler(Command::kDuplicatePages, [] { RunDeclaredCommand("duplicate-pages"); });
  SetCommandHandler(Command::kMovePages, [] { RunDeclaredCommand("move-pages"); });
  SetCommandHandler(Command::kInsertBlankPages, [] { RunDeclaredCommand("insert-blank-pages"); });
  SetCommandHandler(Command::kScaleContent, [] { RunDeclaredCommand("scale-content"); });
  SetCommandHandler(Command::kShiftContent, [] { RunDeclaredCommand("shift-content"); });
  SetCommandHandler(Command::kRotateContent, [] { RunDeclaredCommand("rotate-content"); });
  SetCommandHandler(Command::kChangePageSize, [] { RunDeclaredCommand("change-page-size"); });
  SetCommandHandler(Command::kScaleToMargins, [] { RunDeclaredCommand("scale-to-margins"); });
  SetCommandHandler(Command::kAddWhiteMargins, [] { RunDeclaredCommand("add-white-margins"); });
  SetCommandHandler(Command::kAddGuides, [] { RunDeclaredCommand("add-guides"); });
  SetCommandHandler(Command::kRemoveGuides, [] { RunDeclaredCommand("remove-guides"); });
  SetCommandHandler(Command::kRepeatContent, &RunRepeatPageCommand);
  SetCommandHandler(Command::kCreateBooklet, &RunCreateBookletCommand);
  SetCommandHandler(Command::kDeleteDuplicatePages, &RunDeleteDuplicatePagesCommand);
  SetCommandHandler(Command::kDeleteBlankPages, &RunDeleteBlankPagesCommand);
  SetCommandHandler(Command::kFlatten, &RunFlattenCommand);
  SetCommandHandler(Command::kStatisticsCurrentFile, &RunStatisticsCurrentFileCommand);
  SetCommandHandler(Command::kStatisticsMultipleFiles, &RunStatisticsMultipleFilesCommand);
  SetCommandHandler(Command::kCountWordsMultipleFiles, &RunCountWordsCommand);
  // Guarded separately from the help entries below, so a host error in one of them does not keep
  // the other or the later steps from running.
  host::Guarded(
      [] {
        BuildMenu();
        return true;
      },
      false);
  BuildToolbar();
  host::Guarded(
      [] {
        BuildHelpAndAboutEntries();
        return true;
      },
      false);
  // Step 6: the batch commands, then the tools.
  (void)RegisterBatchCatalogue();
  RegisterPageTools();
  // Step 7: the commands' stored settings records.
  (void)TheApp().LoadSettingsStore();
  return true;
}

// The log stays open here because saving the settings may still write lines to it;
// PlugInLibraryExit closes it.
bool Unload() {
  UnregisterPageTools();
  // After the tools are unregistered: the stored settings records go back into
  // the settings store. Unload succeeds also when they cannot be written.
  (void)TheApp().SaveSettingsStore();
  // The host must not keep handler records the library is about to free.
  UnregisterBatchCommands();
  return true;
}

// Refuses a different version or null data before anything is written. Otherwise it answers with
// the extension's name as an atom and the four callbacks.
bool Handshake(std::uint32_t handshakeVersion, host::HandshakeData* data) {
  if (handshakeVersion != host::kHandshakeVersion || data == nullptr) {
    return false;
  }
  HostBinding& binding = Binding();
  binding.extensionName = CoreOf(binding).AtomFromString(kExtensionName);
  data->extensionName = binding.extensionName;
  data->exportTables = Callback(host::MakeHostCallback(&ExportTables));
  data->importReplaceAndRegister = Callback(host::MakeHostCallback(&ImportReplaceAndRegister));
  data->initialize = Callback(host::MakeHostCallback(&Initialize));
  data->unload = Callback(host::MakeHostCallback(&Unload));
  return true;
}

// The version is compared twice, as the argument and as the copy inside the data, and both must
// equal kHandshakeVersion. The first required table that is refused ends setup with false, and no
// handshake callback is handed out.
bool Setup(std::uint32_t handshakeVersion, host::SetupData* data) {
  if (data == nullptr || handshakeVersion != host::kHandshakeVersion || data->handshakeVersion != handshakeVersion ||
      data->core == nullptr) {
    return false;
  }
  HostBinding& binding = Binding();
  binding.extension = data->extension;
  binding.core = {data->core, host::kHandshakeVersion};
  host::CoreTable& core = *data->core;

  // Probe AcroSupport first: whether the host can tell table versions decides
  // how every other table is requested.
  if (host::HostTable* support =
          core.GetTable(core.AtomFromString(host::table_names::kAcroSupport), kAcroSupportProbeVersion)) {
    // The probed version is provisional and gives way to the reported one when the cast succeeds.
    // RequestTable reads this field to choose its method, so it must be filled before the first
    // request.
    binding.acroSupport = {support, kAcroSupportProbeVersion};
    if (auto* table = dynamic_cast<host::AcroSupportTable*>(support)) {
      binding.acroSupport.version = table->GetTableVersion(support);
    }
  }
  // If the probe left a version below 0x60000, this request fails: no table is fetched up front,
  // and the first fallback, 0x50001, is already older than 0x80000.
  if (!RequestTable(host::table_names::kAcroSupport, kAcroSupportVersion, binding.acroSupport)) {
    return false;
  }
  // RequestTable writes the slot on failure too, leaving null and version 0 there.
  for (const HostTableImport& import : kImports) {
    if (!RequestTable(import.name, import.version, *import.slot()) && !import.optional) {
      return false;
    }
  }
  data->handshake = Callback(host::MakeHostCallback(&Handshake));
  return true;
}

// Called while the log closes, which can happen before AcroView is bound. In that case, and after
// a host error, the summary falls back to empty names and version 0.0.
HostSummary HostSummaryFromBinding() {
  if (!IsAcroViewBound()) {
    return {};
  }
  return host::Guarded(
      [] {
        host::AcroViewTable& view = AcroView();
        return HostSummary{Core().AtomToString(view.GetAppName()), view.GetLanguage(), view.GetMajorVersion(),
                           view.GetMinorVersion()};
      },
      HostSummary{});
}

// The cast gives null both for an absent AcroSupport table and for one of another type, and either
// way the version counts as unknown.
host::TableVersion AskVersion(host::HostTable* table) {
  auto* support = dynamic_cast<host::AcroSupportTable*>(Binding().acroSupport.table);
  return support != nullptr ? support->GetTableVersion(table) : host::kUnknownTableVersion;
}

}  // namespace

// Fills the slot on every path, so callers must go by the result. For a request of 0x40000 without
// version support, the walk tries 0x50001, 0x50000, 0x40005 and 0x40000, and gives up at 0x20003.
bool RequestTable(const char* name, host::TableVersion version, BoundTable& bound) {
  host::CoreTable& core = CoreOf(Binding());
  const host::ASAtom atom = core.AtomFromString(name);

  host::HostTable* inHand = nullptr;
  if (Binding().acroSupport.version >= kAskVersionsFrom) {
    inHand = core.GetTable(atom, version);
    if (inHand != nullptr) {
      const host::TableVersion granted = AskVersion(inHand);
      if (granted != host::kUnknownTableVersion) {
        bound = {inHand, granted};
        // A reported version of 0 counts as failure, even though the table is recorded.
        return granted != 0;
      }
    }
  }
  // The host cannot tell the version: try the versions it may have, newest first,
  // but never one older than asked for. A table found above without a version is
  // taken when the walk ends at its first entry.
  for (const host::TableVersion candidate : kFallbackVersions) {
    // A request for 0x60000 stops at the first entry: a table in hand is recorded as 0x50001, and
    // without one the request fails.
    if (candidate < version) {
      if (inHand != nullptr) {
        bound = {inHand, candidate};
        return true;
      }
      break;
    }
    if (host::HostTable* table = core.GetTable(atom, candidate)) {
      bound = {table, candidate};
      return true;
    }
    // A newer candidate was refused, so the table in hand is dropped and must be fetched again
    // under a listed version. A request for 0x50000 gets past 0x50001 this way and asks once more
    // at 0x50000.
    inHand = nullptr;
  }
  bound = {nullptr, 0};
  return false;
}

}  // namespace plugin

extern "C" bool PlugInMain(std::uint32_t offeredVersion, std::uint32_t* handshakeVersion, host::SetupProc* setup,
                           host::PlatformData* platform) {
  // The library's application object comes first: paths and log.
  CLeaforaApp& app = TheApp();
  // InitInstance resets the settings and restarts the log, so an application that is already
  // initialised is left alone.
  if (!app.IsInitialised()) {
    app.InitInstance(PluginModulePath(), UserConfigurationFolder());
  }
  app.Log().SetHostSummarySource(&plugin::HostSummaryFromBinding);
  plugin::HostBinding& binding = plugin::Binding();
  // Clears tables left from an earlier handshake. The platform data is copied afterwards, or this
  // would wipe it.
  binding = plugin::HostBinding{};
  if (platform != nullptr) {
    binding.platform = *platform;
  }
  // Either output pointer may be null and is then skipped; the result is true all the same.
  if (handshakeVersion != nullptr) {
    *handshakeVersion = std::min(offeredVersion, host::kHandshakeVersion);
  }
  if (setup != nullptr) {
    *setup = &plugin::Setup;
  }
  return true;
}

// Closing an open log calls HostSummaryFromBinding, so the bound tables are read once more here.
extern "C" void PlugInLibraryExit() {
  TheApp().ExitInstance();
}
