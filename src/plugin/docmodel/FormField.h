#pragma once

#include "host/Cos.h"

#include <string>

// One terminal form field as the document statistics read it.
struct CFormField {
  // The partial names ("T") of the field and its ancestors, outermost first,
  // joined by "."; empty when none of them has one.
  std::string name;
  // The field type: "Btn", "Tx", "Ch" or "Sig" in a well-formed file.
  std::string type;

  // Reads the field dictionary `field` (DocQueries.cpp). False when it is not a
  // dictionary or its field type, on it or inherited from a parent, is not a
  // name. Host errors pass to the caller.
  bool Read(host::CosObj field);
};
