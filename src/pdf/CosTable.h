#pragma once

#include "host/Cos.h"

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf {

class Document;
class PDModelImpl;

// The host's "Cos" table on qpdf object handles. A CosObj names a slot in its
// document's slot table (see Document::Handle); the documents themselves are
// the ones the PDModel table has open.
//
// Dictionary keys and names may be given with or without their leading slash;
// names and keys come back without it.
class CosImpl final : public host::CosTable {
public:
  explicit CosImpl(const PDModelImpl& model) : model_(model) {}

  host::CosType GetType(host::CosObj obj) override;
  bool IsIndirect(host::CosObj obj) override;
  int GetObjectNumber(host::CosObj obj) override;
  bool IsSame(host::CosObj a, host::CosObj b) override;

  bool GetBoolean(host::CosObj obj) override;
  long long GetInteger(host::CosObj obj) override;
  double GetNumber(host::CosObj obj) override;
  std::string GetName(host::CosObj obj) override;
  std::string GetString(host::CosObj obj) override;

  host::CosObj NewNull(host::CosDoc doc) override;
  host::CosObj NewBoolean(host::CosDoc doc, bool indirect, bool value) override;
  host::CosObj NewInteger(host::CosDoc doc, bool indirect, long long value) override;
  host::CosObj NewReal(host::CosDoc doc, bool indirect, double value) override;
  host::CosObj NewName(host::CosDoc doc, bool indirect, std::string_view name) override;
  host::CosObj NewString(host::CosDoc doc, bool indirect, std::string_view bytes) override;
  host::CosObj NewArray(host::CosDoc doc, bool indirect) override;
  host::CosObj NewDict(host::CosDoc doc, bool indirect) override;
  host::CosObj NewStream(host::CosDoc doc, std::string_view data, host::CosObj dict) override;

  int ArrayLength(host::CosObj array) override;
  host::CosObj ArrayGet(host::CosObj array, int index) override;
  void ArrayPut(host::CosObj array, int index, host::CosObj value) override;
  void ArrayInsert(host::CosObj array, int index, host::CosObj value) override;
  void ArrayRemove(host::CosObj array, int index) override;

  bool DictKnown(host::CosObj dict, std::string_view key) override;
  host::CosObj DictGet(host::CosObj dict, std::string_view key) override;
  void DictPut(host::CosObj dict, std::string_view key, host::CosObj value) override;
  void DictRemove(host::CosObj dict, std::string_view key) override;
  std::vector<std::string> DictKeys(host::CosObj dict) override;

  host::CosObj StreamDict(host::CosObj stream) override;
  std::string StreamData(host::CosObj stream) override;

  host::CosObj GetRoot(host::CosDoc doc) override;
  host::CosObj GetInfoDict(host::CosDoc doc) override;

private:
  Document& Doc(host::CosDoc doc) const;
  // The object behind a handle. The null handle (slot 0) needs no document.
  QPDFObjectHandle Resolve(host::CosObj obj) const;
  // A value to store in `container`'s document: from that document, or null.
  QPDFObjectHandle ValueFor(Document& container, host::CosObj value) const;
  host::CosObj Make(host::CosDoc doc, bool indirect, QPDFObjectHandle object);
  // The array behind `obj`, or kErrBadParameter.
  QPDFObjectHandle Array(host::CosObj obj) const;
  // The dictionary behind `obj` (a stream's own dictionary), or kErrBadParameter.
  QPDFObjectHandle Dict(host::CosObj obj) const;

  const PDModelImpl& model_;
};

}  // namespace pdf
