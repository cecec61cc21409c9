#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <vector>

namespace pdf {

// An object that qpdf could not read as the file holds it: a save would write
// it as null or changed.
struct ObjectDamage {
  int page = -1;        // zero-based index of the first page that uses it; -1 for the rest of the document
  std::string object;   // "object 4 0"
  std::string problem;  // what qpdf said while reading it
};

// Reads every object the pages use (then everything else the catalogue
// reaches) once, and lists those whose reading made qpdf warn of something a
// save would lose or alter. Warnings that only say how stream data was framed
// (a recovered /Length, a missing endstream) are not damage: the data is kept.
// Every warning qpdf gives meanwhile is appended to `warnings`.
std::vector<ObjectDamage> FindObjectDamage(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages,
                                           std::vector<std::string>& warnings);

// "page 2: object 4 0 cannot be read as the file holds it (...)", or "the
// document: ..." for an object no page uses.
std::string DescribeDamage(const ObjectDamage& damage);

}  // namespace pdf
