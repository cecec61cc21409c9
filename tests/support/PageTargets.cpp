/*
 * Reduces a PDF's navigation to plain page indices and names, so that two files can be compared
 * after their pages were rearranged. Reading first maps each page object to its zero-based index,
 * then resolves outline items, named destinations and links through that map and collects the form
 * field names per page. The comparison translates the old indices with the caller's mapping and
 * describes each mismatch in a line of text. Throughout, -1 stands for a target that is not a page
 * of the file.
 */
#include "support/PageTargets.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <map>
#include <set>
#include <sstream>

namespace testing_support {

namespace {

// Resolves destinations against one open file. Pages are recognised by object and generation
// number, since a destination refers to the page object and not to its position.
class Targets {
public:
  explicit Targets(QPDF& qpdf) : outlines_(qpdf) {
    int index = 0;
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      pages_[page.getObjGen()] = index++;
    }
  }

  // Unwraps one layer per call: a name or string is looked up, a dictionary yields its /D, and an
  // array gives the page in its first item. A name standing for << /D [page /Fit] >> thus takes
  // three calls.
  int PageOfDestination(QPDFObjectHandle dest, int depth = 0) {
    // Ends names that lead back to each other.
    if (depth > 8) {
      return -1;
    }
    if (dest.isName() || dest.isString()) {
      return PageOfDestination(outlines_.resolveNamedDest(dest), depth + 1);
    }
    if (dest.isDictionary() && dest.hasKey("/D")) {
      return PageOfDestination(dest.getKey("/D"), depth + 1);
    }
    if (dest.isArray() && dest.getArrayNItems() > 0) {
      const auto found = pages_.find(dest.getArrayItem(0).getObjGen());
      return found != pages_.end() ? found->second : -1;
    }
    return -1;
  }

  // Appends the item before its children, depth first, so the list has a fixed order that can be
  // compared by position.
  void Outline(QPDFOutlineObjectHelper& item, std::vector<int>& out, std::set<QPDFObjGen>& seen) {
    // An item reached a second time is skipped, which ends loops in a damaged outline tree.
    if (!seen.insert(item.getObjectHandle().getObjGen()).second) {
      return;
    }
    QPDFObjectHandle page = item.getDestPage();
    const auto found = page.isNull() ? pages_.end() : pages_.find(page.getObjGen());
    // Items without a page are recorded as well, to keep the positions of the later ones.
    out.push_back(found != pages_.end() ? found->second : -1);
    for (QPDFOutlineObjectHelper& kid : item.getKids()) {
      Outline(kid, out, seen);
    }
  }

  QPDFOutlineDocumentHelper& Outlines() { return outlines_; }

private:
  QPDFOutlineDocumentHelper outlines_;
  std::map<QPDFObjGen, int> pages_;
};

}  // namespace

PageTargets ReadPageTargets(const std::filesystem::path& file) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.c_str());
  Targets targets(qpdf);
  PageTargets result;
  result.pageCount = static_cast<int>(qpdf.getAllPages().size());

  std::set<QPDFObjGen> seen;
  for (QPDFOutlineObjectHelper& item : targets.Outlines().getTopLevelOutlines()) {
    targets.Outline(item, result.outlines, seen);
  }

  QPDFObjectHandle root = qpdf.getRoot();
  // Named destinations may sit in a dictionary in the catalog or in a name tree under /Names; both
  // are read, the dictionary first. Each is walked in key order, so the combined list does not
  // depend on the order in the file.
  if (root.getKey("/Dests").isDictionary()) {
    for (const auto& [name, dest] : root.getKey("/Dests").getDictAsMap()) {
      result.namedDestinations.emplace_back(name, targets.PageOfDestination(dest));
    }
  }
  QPDFObjectHandle names = root.getKey("/Names");
  if (names.isDictionary() && names.getKey("/Dests").isDictionary()) {
    QPDFNameTreeObjectHelper tree(names.getKey("/Dests"), qpdf);
    for (const auto& [name, dest] : tree) {
      result.namedDestinations.emplace_back(name, targets.PageOfDestination(dest));
    }
  }

  QPDFAcroFormDocumentHelper forms(qpdf);
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages()) {
    std::vector<int> links;
    for (QPDFAnnotationObjectHelper& link : page.getAnnotations("/Link")) {
      QPDFObjectHandle annot = link.getObjectHandle();
      QPDFObjectHandle action = annot.getKey("/A");
      // A direct /Dest wins over an action. Links with neither a /Dest nor a /GoTo action, such as
      // web links, add no entry.
      if (annot.hasKey("/Dest")) {
        links.push_back(targets.PageOfDestination(annot.getKey("/Dest")));
      } else if (action.isDictionary() && action.getKey("/S").isName() && action.getKey("/S").getName() == "/GoTo") {
        links.push_back(targets.PageOfDestination(action.getKey("/D")));
      }
    }
    // Added even when empty, because the lists are indexed by page.
    result.links.push_back(links);
    std::vector<std::string> widgets;
    for (QPDFAnnotationObjectHelper& widget : forms.getWidgetAnnotationsForPage(page)) {
      widgets.push_back(forms.getFieldForAnnotation(widget).getFullyQualifiedName());
    }
    result.widgets.push_back(widgets);
  }
  return result;
}

// Returns an empty string when everything matches. `newIndex` takes an old page index and gives
// the new one, or a negative number for a page that is gone.
std::string PageTargetsDifference(const PageTargets& before, const PageTargets& after,
                                  const std::function<int(int)>& newIndex) {
  std::ostringstream out;
  // -1 stays -1 without asking the mapping, which only knows real pages.
  const auto moved = [&](int index) { return index < 0 ? -1 : newIndex(index); };
  // With different counts the positions no longer correspond, so only the counts are reported.
  if (after.outlines.size() != before.outlines.size()) {
    out << "outline items: " << before.outlines.size() << " became " << after.outlines.size() << "\n";
  } else {
    for (std::size_t i = 0; i < before.outlines.size(); ++i) {
      if (after.outlines[i] != moved(before.outlines[i])) {
        out << "outline item " << i << " leads to page index " << after.outlines[i] << ", not "
            << moved(before.outlines[i]) << "\n";
      }
    }
  }
  if (after.namedDestinations.size() != before.namedDestinations.size()) {
    out << "named destinations: " << before.namedDestinations.size() << " became " << after.namedDestinations.size()
        << "\n";
  } else {
    for (std::size_t i = 0; i < before.namedDestinations.size(); ++i) {
      const auto& [name, page] = before.namedDestinations[i];
      if (after.namedDestinations[i] != std::pair(name, moved(page))) {
        out << "named destination " << name << " leads to page index " << after.namedDestinations[i].second << ", not "
            << moved(page) << "\n";
      }
    }
  }
  std::vector<bool> kept(static_cast<std::size_t>(after.pageCount), false);
  for (int old = 0; old < before.pageCount; ++old) {
    const int now = newIndex(old);
    // A removed page has no counterpart to compare with.
    if (now < 0 || now >= after.pageCount) {
      continue;
    }
    kept[static_cast<std::size_t>(now)] = true;
    std::vector<int> links;
    for (int target : before.links[static_cast<std::size_t>(old)]) {
      links.push_back(moved(target));
    }
    // Order counts: a page whose links led to 0 and 2 must now list the new indices of 0 and 2, in
    // that order.
    if (after.links[static_cast<std::size_t>(now)] != links) {
      out << "page " << old << " (now " << now << ") has other links\n";
    }
    if (after.widgets[static_cast<std::size_t>(now)] != before.widgets[static_cast<std::size_t>(old)]) {
      out << "page " << old << " (now " << now << ") has other form fields\n";
    }
  }
  for (int now = 0; now < after.pageCount; ++now) {
    const auto i = static_cast<std::size_t>(now);
    // Pages no old page was mapped to were added, and are expected to bring no links or fields.
    if (!kept[i] && (!after.links[i].empty() || !after.widgets[i].empty())) {
      out << "new page " << now << " has links or form fields\n";
    }
  }
  return out.str();
}

}  // namespace testing_support
