/*
 * Implements the host's table registry and three of the tables it serves. The constructor fills
 * `tables_` by name; a request is checked against the offers in `config_` first and only then
 * looked up in `tables_` or, for AcroView, in `view_`. CoreImpl turns a plug-in's atom back into
 * the name this lookup takes, while AcroSupportImpl goes the other way, from a table pointer to
 * the version it was offered at.
 */
#include "pdf/HostRuntime.h"

#include "host/HostError.h"
#include "host/ReservedTables.h"
#include "pdf/PdfText.h"
#include "pdf/RaisedErrors.h"

#include <filesystem>
#include <system_error>

namespace pdf {
namespace {

using namespace host::table_names;

class CoreImpl final : public host::CoreTable {
public:
  explicit CoreImpl(Host& owner) : host_(owner) {}

  host::ASAtom AtomFromString(std::string_view name) override { return host_.Atoms().FromString(name); }
  std::string AtomToString(host::ASAtom atom) override { return host_.Atoms().ToString(atom); }
  host::HostTable* GetTable(host::ASAtom name, host::TableVersion version) override {
    return host_.GetTable(host_.Atoms().ToString(name), version);
  }
  // The extension ID is ignored and `proc` goes back unwrapped, so the plug-in gets the very
  // pointer it passed in.
  host::HostCallback CreateCallback(host::ExtensionID, host::HostCallback proc) override {
    host_.RecordCallback(proc);
    return proc;
  }
  std::optional<host::HostError> LastRaisedError() override { return pdf::LastRaisedError(); }
  void ForgetRaisedError() override { pdf::ForgetRaisedError(); }

private:
  Host& host_;
};

class AcroSupportImpl final : public host::AcroSupportTable {
public:
  explicit AcroSupportImpl(const Host& owner) : host_(owner) {}

  host::TableVersion GetTableVersion(const host::HostTable* table) override { return host_.VersionOf(table); }
  std::uintmax_t FileLength(const std::string& path) override {
    // With an error_code, file_size does not throw for a missing file; the caller gets 0, the same
    // as for an empty file.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
  }

private:
  const Host& host_;
};

class ASExtraImpl final : public host::ASExtraTable {
public:
  host::ParamDict ReadParamDict(const std::string& path) override { return host::ReadParamDictFile(path); }
  void WriteParamDict(const std::string& path, const host::ParamDict& dict) override {
    host::WriteParamDictFile(path, dict);
  }
  std::string PdfTextToHostText(std::string_view pdfText) const override { return text_.PdfTextToHostText(pdfText); }
  std::u16string PdfTextToUtf16(std::string_view pdfText) const override { return text_.PdfTextToUtf16(pdfText); }

private:
  PdfText text_;
};

}  // namespace

// An offer alone supplies no table: kPDModel is listed here but not added by the constructor, so
// GetTable returns nullptr for it until AddTable is called.
std::map<std::string, host::TableVersion> HostConfig::DefaultOffers() {
  std::map<std::string, host::TableVersion> offers;
  for (const char* name : {kCore, kCos, kPDModel, kPDFEditWrite, kPDFEditRead, kPDSysFont, kPagePDEContent, kAcroView,
                           kPDSWrite, kPDSRead, kWin, kASExtra, kPDMetadata, kAcroSupport, kForms, kBatch}) {
    offers[name] = kHostTableVersion;
  }
  return offers;
}

Host::Host(HostConfig config) : config_(std::move(config)) {
  AddTable(kCore, std::make_unique<CoreImpl>(*this));
  AddTable(kAcroSupport, std::make_unique<AcroSupportImpl>(*this));
  AddTable(kASExtra, std::make_unique<ASExtraImpl>());
  AddTable(kPDSysFont, std::make_unique<host::PDSysFontTable>());
  AddTable(kPDSRead, std::make_unique<host::PDSReadTable>());
  AddTable(kPDSWrite, std::make_unique<host::PDSWriteTable>());
  AddTable(kPDMetadata, std::make_unique<host::PDMetadataTable>());
  AddTable(kWin, std::make_unique<host::WinTable>());
}

Host::~Host() = default;

host::CoreTable& Host::Core() {
  // The cast is unchecked, so whatever AddTable puts under kCore must derive from CoreTable.
  return static_cast<host::CoreTable&>(*tables_.at(kCore));
}

host::AcroSupportTable& Host::AcroSupport() {
  return static_cast<host::AcroSupportTable&>(*tables_.at(kAcroSupport));
}

host::ASExtraTable& Host::ASExtra() {
  return static_cast<host::ASExtraTable&>(*tables_.at(kASExtra));
}

host::HostTable& Host::AddTable(const std::string& name, std::unique_ptr<host::HostTable> table) {
  // Taken before the move, which leaves `table` empty. Reusing a name destroys the table held
  // there, and pointers GetTable gave out for it dangle.
  host::HostTable& added = *table;
  tables_[name] = std::move(table);
  return added;
}

host::HostTable* Host::GetTable(const std::string& name, host::TableVersion version) const {
  const auto offer = config_.offered.find(name);
  if (offer == config_.offered.end() || offer->second < version) {
    return nullptr;
  }
  // AcroView comes from SetView alone; a table added to `tables_` under this name is never served.
  if (name == kAcroView) {
    return view_.get();
  }
  const auto table = tables_.find(name);
  return table == tables_.end() ? nullptr : table->second.get();
}

host::TableVersion Host::VersionOf(const host::HostTable* table) const {
  if (table == nullptr) {
    return host::kUnknownTableVersion;
  }
  std::optional<std::string> name;
  if (view_ != nullptr && table == view_.get()) {
    name = kAcroView;
  }
  // Compares addresses only, without dereferencing `table`.
  for (const auto& [tableName, held] : tables_) {
    if (held.get() == table) {
      name = tableName;
    }
  }
  // A table listed in `unknownVersions` is still served by GetTable; just its version is withheld.
  if (!name || config_.unknownVersions.contains(*name)) {
    return host::kUnknownTableVersion;
  }
  const auto offer = config_.offered.find(*name);
  return offer == config_.offered.end() ? host::kUnknownTableVersion : offer->second;
}

}  // namespace pdf
