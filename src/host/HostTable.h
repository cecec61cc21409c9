#pragma once

#include <cstdint>

namespace host {

// Versions are 32-bit: major in the high 16 bits, minor in the low 16 bits
// (0x60000 is 6.0).
using TableVersion = std::uint32_t;
inline constexpr TableVersion kUnknownTableVersion = 0xFFFFFFFF;

constexpr TableVersion MakeVersion(std::uint16_t major, std::uint16_t minor) {
  return (static_cast<TableVersion>(major) << 16) | minor;
}

// A host service table. The plug-in asks the host for tables by name and
// version during the handshake and reaches every service through them; each
// table's interface is declared in its own header.
class HostTable {
public:
  virtual ~HostTable() = default;

protected:
  HostTable() = default;
  HostTable(const HostTable&) = default;
  HostTable& operator=(const HostTable&) = default;
};

// Names of the tables the host offers.
namespace table_names {
inline constexpr const char* kCore = "Core";
inline constexpr const char* kCos = "Cos";
inline constexpr const char* kPDModel = "PDModel";
inline constexpr const char* kPDFEditWrite = "PDFEditWrite";
inline constexpr const char* kPDFEditRead = "PDFEditRead";
inline constexpr const char* kPDSysFont = "PDSysFont";
inline constexpr const char* kPagePDEContent = "PagePDEContent";
inline constexpr const char* kAcroView = "AcroView";
inline constexpr const char* kPDSWrite = "PDSWrite";
inline constexpr const char* kPDSRead = "PDSRead";
inline constexpr const char* kWin = "Win";
inline constexpr const char* kASExtra = "ASExtra";
inline constexpr const char* kPDMetadata = "PDMetadata";
inline constexpr const char* kAcroSupport = "AcroSupport";
inline constexpr const char* kForms = "Forms";
inline constexpr const char* kBatch = "Batch";
}  // namespace table_names

}  // namespace host
