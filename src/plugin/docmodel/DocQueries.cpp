/*
 * Reads facts about a document straight from its low-level objects: entry texts, stream digests,
 * embedded file data, form fields, bookmarks and page boxes. The document-wide walks start at the
 * catalog and follow links through dictionaries, with a set of visited object numbers to stop at
 * loops. CollectFormFields finds the terminal fields and has CFormField::Read climb from each to
 * its ancestors for the full name and type. Most of the work runs under a host guard, which turns
 * a host error into a fallback result.
 */
#include "docmodel/DocQueries.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FormField.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "settings/TextConversion.h"
#include "shell/HostBinding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <array>
#include <set>
#include <utility>
#include <vector>

using host::CosObj;
using host::CosType;
using plugin::Cos;
using plugin::PDModel;

namespace {

bool IsDict(CosObj obj) {
  return Cos().GetType(obj) == CosType::kDict;
}

// PDF writers may store the same quantity as an integer or a real, so both are accepted.
bool IsNumber(CosObj obj) {
  const CosType type = Cos().GetType(obj);
  return type == CosType::kInteger || type == CosType::kReal;
}

// The indirect objects a walk has met, so that links looping back end the walk
// instead of running it forever. Direct objects cannot close a loop.
class VisitedObjects {
public:
  // True the first time an object is offered.
  bool FirstVisit(CosObj obj) {
    // Number 0 marks a direct object, which counts as new each time and is not stored. For others
    // the insert fails on a number already present. Numbers are unique only within one document,
    // so a set must serve a single walk.
    const int number = Cos().GetObjectNumber(obj);
    return number == 0 || numbers_.insert(number).second;
  }

private:
  std::set<int> numbers_;
};

CosObj Catalog(host::PDDoc doc) {
  return Cos().GetRoot(PDModel().GetCosDoc(doc));
}

}  // namespace

std::string GetEntryText(CosObj dict, std::string_view key) {
  return host::Guarded(
      [&] {
        host::CosTable& cos = Cos();
        const CosObj value = cos.DictGet(dict, key);
        std::string text;
        switch (cos.GetType(value)) {
          case CosType::kName:
            text = cos.GetName(value);
            break;
          case CosType::kString:
            PdfStringToHostText(plugin::ASExtra(), cos.GetString(value), text);
            // Without a zero, find returns npos, the largest size, and the minimum keeps the whole
            // text. For "AB", a zero and "CD" the result is "AB".
            text.resize(std::min(text.size(), text.find('\0')));
            break;
          default:
            break;
        }
        return text;
      },
      std::string());
}

std::u16string GetEntryWideText(CosObj dict, std::string_view key) {
  return host::Guarded(
      [&] {
        host::CosTable& cos = Cos();
        const CosObj value = cos.DictGet(dict, key);
        std::u16string text;
        switch (cos.GetType(value)) {
          case CosType::kName: {
            const std::string name = cos.GetName(value);
            // The name's bytes are taken as UTF-8. Unlike GetEntryText, this function makes no cut
            // at a zero.
            text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdU16String();
            break;
          }
          case CosType::kString:
            PdfStringToUtf16(plugin::ASExtra(), cos.GetString(value), text);
            break;
          default:
            break;
        }
        return text;
      },
      std::u16string());
}

std::optional<std::string> GetNameOrString(CosObj obj) {
  host::CosTable& cos = Cos();
  switch (cos.GetType(obj)) {
    case CosType::kName:
      return cos.GetName(obj);
    case CosType::kString:
      // The bytes are not translated, so a UTF-16 string still has its byte-order mark.
      return cos.GetString(obj);
    default:
      return std::nullopt;
  }
}

bool ComputeStreamMD5(CosObj stream, std::string& digest) {
  // Cleared ahead of the guard, so a host error cannot leave an earlier digest behind.
  digest.clear();
  return host::Guarded(
      [&] {
        host::CosTable& cos = Cos();
        if (cos.GetType(stream) != CosType::kStream) {
          return false;
        }
        const std::string data = cos.StreamData(stream);
        if (data.empty()) {
          return false;
        }
        const QByteArray hash = QCryptographicHash::hash(
            QByteArrayView(data.data(), static_cast<qsizetype>(data.size())), QCryptographicHash::Md5);
        std::array<std::uint8_t, 16> bytes{};
        std::copy_n(hash.cbegin(), bytes.size(), bytes.begin());
        digest = DigestToHex(bytes, false);
        return true;
      },
      false);
}

void GetEmbeddedFileParams(CosObj stream, EmbeddedFileParams& params) {
  // The reset keeps values from an earlier file out of the result when entries are missing here.
  params = {};
  host::Guarded(
      [&] {
        host::CosTable& cos = Cos();
        const CosObj length = cos.DictGet(stream, "Length");
        if (IsNumber(length)) {
          params.size = static_cast<std::int64_t>(cos.GetNumber(length));
        }
        const CosObj extra = cos.DictGet(stream, "Params");
        if (IsDict(extra)) {
          params.creation = GetEntryText(extra, "CreationDate");
          params.modification = GetEntryText(extra, "ModDate");
          const CosObj size = cos.DictGet(extra, "Size");
          if (IsNumber(size)) {
            // The file's own size takes precedence over the stored length: with "Length" 500 and
            // "Size" 1200 the result is 1200. If "Size" is missing or not a number, 500 stands.
            params.size = static_cast<std::int64_t>(cos.GetNumber(size));
          }
        }
        return true;
      },
      false);
}

// Climbs from the field through its "Parent" links. Host errors from the direct Cos calls are not
// caught here; CollectFormFields calls this inside its guard.
bool CFormField::Read(CosObj field) {
  name.clear();
  type.clear();
  host::CosTable& cos = Cos();
  CosObj fieldType;
  VisitedObjects visited;
  for (CosObj node = field; IsDict(node) && visited.FirstVisit(node); node = cos.DictGet(node, "Parent")) {
    // The type can be inherited, and the value nearest to the field wins: once one is found,
    // ancestors are no longer asked.
    if (cos.GetType(fieldType) == CosType::kNull) {
      fieldType = cos.DictGet(node, "FT");
    }
    const std::string partial = GetEntryText(node, "T");
    if (!partial.empty()) {
      // The walk goes upwards, so each ancestor's name goes in front: "zip" under "address" under
      // "form" grows from "zip" to "address.zip" to "form.address.zip". Nodes without a name add
      // neither text nor a dot.
      name = name.empty() ? partial : partial + "." + name;
    }
  }
  // Without a type name the result is false, though the name may already be filled in.
  if (cos.GetType(fieldType) != CosType::kName) {
    return false;
  }
  type = cos.GetName(fieldType);
  return true;
}

bool CAcrobatDoc::CountBookmarks(int& count) const {
  count = 0;
  if (doc_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        host::CosTable& cos = Cos();
        const CosObj root = cos.DictGet(Catalog(doc_), "Outlines");
        if (!IsDict(root)) {
          return false;
        }
        VisitedObjects visited;
        // Marking the root first means that a link leading back to it is not counted as a
        // bookmark.
        visited.FirstVisit(root);
        // The first items of the sibling lists still to walk; a list of its own
        // rather than recursion, so that a deep tree cannot exhaust the stack.
        std::vector<CosObj> lists{cos.DictGet(root, "First")};
        while (!lists.empty()) {
          CosObj item = lists.back();
          lists.pop_back();
          // If the root's first item A has a child A1 and a next item B, this loop counts A and B
          // and stores A1's list, which a later round counts, giving 3. A missing link is not a
          // dictionary and simply ends its list.
          for (; IsDict(item) && visited.FirstVisit(item); item = cos.DictGet(item, "Next")) {
            ++count;
            lists.push_back(cos.DictGet(item, "First"));
          }
        }
        return true;
      },
      false);
}

// Fields come out in document order, because a parent's kids are finished before its next sibling.
// Fields are added as they are found, so those gathered before a host error remain in the list
// although the result is false.
bool CAcrobatDoc::CollectFormFields(std::vector<CFormField>& fields) const {
  fields.clear();
  if (doc_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        host::CosTable& cos = Cos();
        const CosObj form = cos.DictGet(Catalog(doc_), "AcroForm");
        if (!IsDict(form)) {
          return false;
        }
        const CosObj all = cos.DictGet(form, "Fields");
        if (cos.GetType(all) != CosType::kArray) {
          return false;
        }
        // The arrays being walked, each with the index of its next element:
        // kids are walked in their parent's place, without recursion.
        std::vector<std::pair<CosObj, int>> pending{{all, 0}};
        VisitedObjects visited;
        while (!pending.empty()) {
          const CosObj array = pending.back().first;
          // The index moves on before the element is examined, so the walk resumes at the next
          // sibling once any kids are done. Array and index are copied out because emplace_back
          // below may move the stored entries.
          const int index = pending.back().second++;
          if (index >= cos.ArrayLength(array)) {
            pending.pop_back();
            continue;
          }
          const CosObj element = cos.ArrayGet(array, index);
          if (!IsDict(element) || !visited.FirstVisit(element)) {
            continue;
          }
          // A field that is not terminal only groups others: its kids are walked, and it gets no
          // entry itself.
          if (!plugin::Forms().IsTerminalField(element)) {
            pending.emplace_back(cos.DictGet(element, "Kids"), 0);
            continue;
          }
          CFormField field;
          // A terminal field with no type name on itself or an ancestor is left out.
          if (field.Read(element)) {
            fields.push_back(std::move(field));
          }
        }
        return true;
      },
      false);
}

// The union is written only when a page yields a crop box; otherwise the caller's rectangle stays
// as it was.
bool CAcrobatDoc::CountTrimAndBleedBoxes(host::ASFixedRect& cropUnion, int& trimCount, int& bleedCount) const {
  trimCount = 0;
  bleedCount = 0;
  if (doc_ == nullptr) {
    return false;
  }
  bool first = true;
  const int count = GetPageCount();
  for (int i = 0; i < count; ++i) {
    CAcrobatPage page;
    if (!AcquirePage(page, i)) {
      continue;
    }
    // The guard is set up per page, so a host error on one page skips the rest of that page and
    // the loop goes on to the next.
    host::Guarded(
        [&] {
          ASFixedRect box;
          if (page.GetCropBox(box)) {
            // The first page that loads starts the union.
            if (first) {
              cropUnion = box;
            } else {
              UnionRect(cropUnion, box, cropUnion);
            }
            first = false;
          }
          // The box is just scratch space here; what counts is whether the page reports one.
          trimCount += page.GetTrimBox(box) ? 1 : 0;
          bleedCount += page.GetBleedBox(box) ? 1 : 0;
          return true;
        },
        false);
  }
  return false;
}
