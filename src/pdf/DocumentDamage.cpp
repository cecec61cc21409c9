#include "pdf/DocumentDamage.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace pdf {
namespace {

using ObjKey = std::uint64_t;

ObjKey KeyOf(const QPDFObjGen& og) {
  return (static_cast<ObjKey>(static_cast<std::uint32_t>(og.getObj())) << 32) | static_cast<std::uint32_t>(og.getGen());
}

// How qpdf words a repair that keeps an object but changes what it holds.
bool AltersObject(std::string_view message) {
  static constexpr std::array<std::string_view, 6> kAlterations = {
      "deeply nested", "treating unexpected", "treating as string",
      "inserting key", "using null as value", "unable to recover stream data"};
  for (const std::string_view phrase : kAlterations) {
    if (message.find(phrase) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// The object a warning is about: qpdf names it "object 4 0" or "object 4/0",
// in the warning's object field or at the start of its text.
std::optional<ObjKey> ObjectOfWarning(const std::string& text) {
  const std::size_t at = text.find("object ");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const char* p = text.data() + at + 7;
  const char* end = text.data() + text.size();
  int obj = 0;
  int gen = 0;
  auto parsed = std::from_chars(p, end, obj);
  if (parsed.ec != std::errc() || parsed.ptr == end || (*parsed.ptr != ' ' && *parsed.ptr != '/')) {
    return std::nullopt;
  }
  parsed = std::from_chars(parsed.ptr + 1, end, gen);
  if (parsed.ec != std::errc()) {
    return std::nullopt;
  }
  return KeyOf(QPDFObjGen(obj, gen));
}

// The text after a leading "object 4/0: ", which the damage names itself.
std::string WithoutObject(const std::string& detail) {
  const std::size_t colon = detail.find(": ");
  return detail.starts_with("object ") && colon != std::string::npos ? detail.substr(colon + 2) : detail;
}

std::string Describe(const QPDFExc& warning) {
  return warning.getObject().empty() ? warning.getMessageDetail()
                                     : warning.getObject() + ": " + warning.getMessageDetail();
}

class DamageWalk {
public:
  explicit DamageWalk(const std::vector<QPDFObjectHandle>& pages) {
    for (const QPDFObjectHandle& page : pages) {
      if (page.isIndirect()) {
        pageRoots_.insert(KeyOf(page.getObjGen()));
      }
    }
  }

  // Reads every object reachable from `root` that no earlier walk reached;
  // other pages are left to their own walk.
  void Walk(QPDFObjectHandle root, int page) {
    page_ = page;
    std::vector<QPDFObjectHandle> pending;
    if (!root.isIndirect() || Enter(root, true)) {
      pending.push_back(root);
    }
    while (!pending.empty()) {
      QPDFObjectHandle object = std::move(pending.back());
      pending.pop_back();
      if (object.isIndirect() && object.isNull()) {
        nulls_.insert(KeyOf(object.getObjGen()));
        continue;
      }
      PushChildren(object, pending);
    }
  }

  // The first page (or -1) that reached the object; nullopt when none did.
  std::optional<int> PageOf(ObjKey key) const {
    const auto found = firstPage_.find(key);
    return found == firstPage_.end() ? std::nullopt : std::optional<int>(found->second);
  }
  bool IsNull(ObjKey key) const { return nulls_.contains(key); }

private:
  bool Enter(const QPDFObjectHandle& object, bool isRoot) {
    const ObjKey key = KeyOf(object.getObjGen());
    if (!isRoot && pageRoots_.contains(key)) {
      return false;
    }
    return firstPage_.try_emplace(key, page_).second;
  }

  void Push(QPDFObjectHandle child, std::vector<QPDFObjectHandle>& pending) {
    if (child.isIndirect()) {
      if (Enter(child, false)) {
        pending.push_back(std::move(child));
      }
    } else if (child.isArray() || child.isDictionary()) {
      pending.push_back(std::move(child));
    }
  }

  void PushChildren(QPDFObjectHandle& object, std::vector<QPDFObjectHandle>& pending) {
    if (object.isArray()) {
      const int count = object.getArrayNItems();
      for (int i = 0; i < count; ++i) {
        Push(object.getArrayItem(i), pending);
      }
      return;
    }
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) {
      return;
    }
    // Not ditems(): it skips entries that read as null, which are the very ones
    // to find.
    for (const auto& [key, value] : dict.getDictAsMap()) {
      // The page tree is walked through its pages; parents lead back up it.
      if (key != "/Parent") {
        Push(value, pending);
      }
    }
  }

  std::unordered_set<ObjKey> pageRoots_;
  std::unordered_map<ObjKey, int> firstPage_;
  std::unordered_set<ObjKey> nulls_;
  int page_ = -1;
};

}  // namespace

std::vector<ObjectDamage> FindObjectDamage(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages,
                                           std::vector<std::string>& warnings) {
  DamageWalk walk(pages);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    walk.Walk(pages[i], static_cast<int>(i));
  }
  walk.Walk(qpdf.getTrailer(), -1);

  std::unordered_set<ObjKey> inFile;
  for (const auto& [og, entry] : qpdf.getXRefTable()) {
    if (entry.getType() != 0) {
      inFile.insert(KeyOf(og));
    }
  }
  // An object the file holds that reads as null was lost by the parser; one
  // that qpdf repaired in a way that changes its value was altered.
  std::vector<ObjectDamage> damage;
  std::unordered_set<ObjKey> reported;
  for (const QPDFExc& warning : qpdf.getWarnings()) {
    const std::string text = Describe(warning);
    warnings.push_back(text);
    const std::optional<ObjKey> key = ObjectOfWarning(warning.getObject() + " " + warning.getMessageDetail());
    if (!key || reported.contains(*key)) {
      continue;
    }
    const std::optional<int> page = walk.PageOf(*key);
    const bool lost = walk.IsNull(*key) && inFile.contains(*key);
    if (page && (lost || AltersObject(text))) {
      reported.insert(*key);
      const QPDFObjGen og(static_cast<int>(*key >> 32), static_cast<int>(*key & 0xffffffffU));
      damage.push_back({*page, "object " + og.unparse(' '), WithoutObject(warning.getMessageDetail())});
    }
  }
  return damage;
}

std::string DescribeDamage(const ObjectDamage& damage) {
  return (damage.page < 0 ? std::string("the document") : "page " + std::to_string(damage.page + 1)) + ": " +
         damage.object + " cannot be read as the file holds it (" + damage.problem + ")";
}

}  // namespace pdf
