#pragma once

#include "host/HostTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A document's low-level object store. Opaque to the plug-in; the engine derives
// its document from it.
class CosDocObject {
public:
  virtual ~CosDocObject() = default;

protected:
  CosDocObject() = default;
};
using CosDoc = CosDocObject*;

// A reference to one low-level object (dictionary, array, name, string, number,
// boolean, stream or null) of a document. A value: cheap to copy, valid while
// its document is open. A default-constructed CosObj is the null object.
struct CosObj {
  CosDoc doc = nullptr;
  std::uint32_t slot = 0;  // the engine's handle; 0 is the null object
  friend bool operator==(const CosObj&, const CosObj&) = default;
};

enum class CosType { kNull, kBoolean, kInteger, kReal, kName, kString, kArray, kDict, kStream };

// "Cos": the low-level objects of a document. Calls on objects of the wrong
// type, or on a closed document, raise HostError(kErrBadParameter).
class CosTable : public HostTable {
public:
  virtual CosType GetType(CosObj obj) = 0;
  virtual bool IsIndirect(CosObj obj) = 0;
  // Object number of an indirect object, 0 for a direct one.
  virtual int GetObjectNumber(CosObj obj) = 0;
  // True when both refer to the same indirect object, or are equal direct values.
  virtual bool IsSame(CosObj a, CosObj b) = 0;

  virtual bool GetBoolean(CosObj obj) = 0;
  virtual long long GetInteger(CosObj obj) = 0;
  // Integers and reals.
  virtual double GetNumber(CosObj obj) = 0;
  // The name without its slash.
  virtual std::string GetName(CosObj obj) = 0;
  // The string's bytes as stored (PDF text-string encoding, not translated).
  virtual std::string GetString(CosObj obj) = 0;

  virtual CosObj NewNull(CosDoc doc) = 0;
  virtual CosObj NewBoolean(CosDoc doc, bool indirect, bool value) = 0;
  virtual CosObj NewInteger(CosDoc doc, bool indirect, long long value) = 0;
  virtual CosObj NewReal(CosDoc doc, bool indirect, double value) = 0;
  virtual CosObj NewName(CosDoc doc, bool indirect, std::string_view name) = 0;
  virtual CosObj NewString(CosDoc doc, bool indirect, std::string_view bytes) = 0;
  virtual CosObj NewArray(CosDoc doc, bool indirect) = 0;
  virtual CosObj NewDict(CosDoc doc, bool indirect) = 0;
  // A stream holding `data` uncompressed; the writer compresses it on save.
  virtual CosObj NewStream(CosDoc doc, std::string_view data, CosObj dict) = 0;

  virtual int ArrayLength(CosObj array) = 0;
  // The null object for an index out of range.
  virtual CosObj ArrayGet(CosObj array, int index) = 0;
  virtual void ArrayPut(CosObj array, int index, CosObj value) = 0;
  virtual void ArrayInsert(CosObj array, int index, CosObj value) = 0;
  virtual void ArrayRemove(CosObj array, int index) = 0;

  virtual bool DictKnown(CosObj dict, std::string_view key) = 0;
  // The null object when the key is missing. A stream answers for its dictionary.
  virtual CosObj DictGet(CosObj dict, std::string_view key) = 0;
  virtual void DictPut(CosObj dict, std::string_view key, CosObj value) = 0;
  virtual void DictRemove(CosObj dict, std::string_view key) = 0;
  virtual std::vector<std::string> DictKeys(CosObj dict) = 0;

  virtual CosObj StreamDict(CosObj stream) = 0;
  // The stream's data with its filters decoded; raises HostError when a filter
  // cannot be decoded.
  virtual std::string StreamData(CosObj stream) = 0;

  // The document catalog and the document information dictionary (null when
  // there is none).
  virtual CosObj GetRoot(CosDoc doc) = 0;
  virtual CosObj GetInfoDict(CosDoc doc) = 0;
};

}  // namespace host
