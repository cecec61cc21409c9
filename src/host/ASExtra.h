#pragma once

#include "host/HostTable.h"
#include "host/ParamDict.h"
#include "host/TextServices.h"

#include <string>

namespace host {

// "ASExtra": reading and writing parameter dictionaries, and host text (UTF-8 on
// this platform) made from PDF text strings.
class ASExtraTable : public HostTable, public TextServices {
public:
  // Raise HostError when the file cannot be read, parsed or written; writing
  // never leaves a half-written file.
  virtual ParamDict ReadParamDict(const std::string& path) = 0;
  virtual void WriteParamDict(const std::string& path, const ParamDict& dict) = 0;
};

}  // namespace host
