// The editable content of a page: walks, transformations and bounds.

#include "docmodel/AcrobatElement.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/FixedMatrixOps.h"
#include "docmodel/Rects.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <string>
#include <vector>

using plugin::Cos;
using plugin::PDFEditRead;
using plugin::PDModel;

namespace {

// Forms may draw forms; a file whose forms draw themselves must not recurse forever.
constexpr int kMaxFormDepth = 32;

// Elements of these types only hold a list of others. The walk goes through them to their contents
// and never hands them to the callback, so a callback sees neither type.
bool IsContainer(int type) {
  return type == host::kPDEContainer || type == host::kPDEGroup;
}

// Walks one content list; the callback may stop it (and only it).
void WalkList(host::PDEContent content, const host::FixedMatrix& context, bool deep, int depth,
              const ElementCallback& callback) {
  host::PDFEditReadTable& read = PDFEditRead();
  // The length is read once, so a callback must not add elements to the list being walked or
  // remove them from it.
  const int count = read.NumElems(content);
  for (int i = 0; i < count; ++i) {
    const host::PDEElement element = read.GetElem(content, i);
    // A null entry is passed over but still uses up its index, so the index in a visit remains the
    // element's real place in the list.
    if (element == nullptr) {
      continue;
    }
    const int type = read.GetType(element);
    if (IsContainer(type)) {
      // A container does not place its contents, so context and depth go in unchanged. A callback
      // that returns false in there ends only the container's list; this loop goes on with the
      // next element.
      WalkList(read.GetContainerContent(element), context, deep, depth, callback);
      continue;
    }
    // Only forms raise the depth. At depth 32 a form is no longer entered, but it is still visited
    // as an element below.
    if (deep && type == host::kPDEForm && depth < kMaxFormDepth) {
      // Inside a form, elements are placed by the form's matrix and then by
      // whatever places the form.
      host::FixedMatrix inner;
      // The form's matrix applies first, then the context. With a form that shifts by (10, 0)
      // inside a context that doubles, the point (1, 1) goes to (11, 1) and then to (22, 2).
      Concat(context, read.GetMatrix(element), inner);
      const host::PDEContent formContent = read.AcquireFormContent(element);
      // The destructor gives the form's content back even when the nested walk throws. The release
      // is guarded because an exception leaving a destructor during unwinding would end the
      // program.
      struct Release {
        host::PDEElement form;
        ~Release() {
          host::Guarded(
              [this] {
                PDFEditRead().ReleaseFormContent(form);
                return true;
              },
              false);
        }
      } release{element};
      WalkList(formContent, inner, deep, depth + 1, callback);
    }
    // The form itself comes after its contents, once their list has been released, and with the
    // outer context, because its own matrix applies only to what it contains.
    if (!callback(ElementVisit{content, i, context, element}, element, type)) {
      return;
    }
  }
}

host::CosObj RealArray(host::CosDoc doc, const std::vector<double>& values) {
  host::CosTable& cos = Cos();
  const host::CosObj array = cos.NewArray(doc, false);
  for (std::size_t i = 0; i < values.size(); ++i) {
    cos.ArrayInsert(array, static_cast<int>(i), cos.NewReal(doc, false, values[i]));
  }
  return array;
}

// Turns 16.16 values into the reals that PDF arrays hold, so a stored 98304 is written as 1.5.
host::CosObj NumberArray(host::CosDoc doc, const std::vector<host::ASFixed>& values) {
  std::vector<double> reals;
  reals.reserve(values.size());
  for (host::ASFixed value : values) {
    reals.push_back(host::FixedToDouble(value));
  }
  return RealArray(doc, reals);
}

// A PDF rectangle is written as lower left corner, then upper right corner, hence left, bottom,
// right, top.
host::CosObj RectArray(host::CosDoc doc, const host::ASFixedRect& r) {
  return NumberArray(doc, {r.left, r.bottom, r.right, r.top});
}

// Tiling patterns are streams and shading patterns are dictionaries; both carry a "Matrix" entry,
// so both types must pass.
bool IsDictLike(host::CosType type) {
  return type == host::CosType::kDict || type == host::CosType::kStream;
}

// A copy of a dictionary's entries (the values themselves are shared).
host::CosObj CopyDict(host::CosDoc doc, host::CosObj dict, bool indirect) {
  host::CosTable& cos = Cos();
  const host::CosObj copy = cos.NewDict(doc, indirect);
  for (const std::string& key : cos.DictKeys(dict)) {
    // Only the top level is new. A nested dictionary is still the original object, which is why
    // TransformPatterns copies "Resources" and "Pattern" one by one before it changes either.
    cos.DictPut(copy, key, cos.DictGet(dict, key));
  }
  return copy;
}

// A private copy of a pattern (a dictionary for shadings, a stream for tilings).
host::CosObj CopyPattern(host::CosDoc doc, host::CosObj pattern) {
  host::CosTable& cos = Cos();
  if (cos.GetType(pattern) == host::CosType::kStream) {
    return cos.NewStream(doc, cos.StreamData(pattern), cos.StreamDict(pattern));
  }
  return CopyDict(doc, pattern, true);
}

// The pattern's matrix, identity when it has none; nullopt when it is malformed.
std::optional<host::DoubleMatrix> PatternMatrix(host::CosObj pattern) {
  host::CosTable& cos = Cos();
  const host::CosObj matrix = cos.DictGet(pattern, "Matrix");
  if (cos.GetType(matrix) != host::CosType::kArray) {
    return host::DoubleMatrix{};
  }
  // An array that is too short gives no matrix, as opposed to a missing one, which counts as
  // identity. Entries after the sixth are ignored.
  if (cos.ArrayLength(matrix) < 6) {
    return std::nullopt;
  }
  double v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = cos.GetNumber(cos.ArrayGet(matrix, i));
  }
  return host::DoubleMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

}  // namespace

// Repeated calls succeed without asking the host again, and nothing is counted: a single
// ReleaseContent ends the hold for everyone. Code that may run inside another's hold therefore
// checks contentAcquired_ first and releases only what it acquired itself.
bool CAcrobatPage::AcquireContent() {
  if (page_ == nullptr) {
    return false;
  }
  if (contentAcquired_) {
    return true;
  }
  try {
    content_ = plugin::PagePDEContent().AcquireContent(page_, plugin::Binding().extension);
  } catch (const std::exception&) {
    // The host keeps its reason (which page, what is wrong with its content)
    // for the report of the failure.
    content_ = nullptr;
  }
  // A null handle from the host counts as a failure just as an exception does, so the flag is true
  // only together with a usable handle.
  contentAcquired_ = content_ != nullptr;
  return contentAcquired_;
}

// The result tells whether content was held, not whether the host managed to release it.
bool CAcrobatPage::ReleaseContent() {
  if (page_ == nullptr || !contentAcquired_) {
    return false;
  }
  // The wrapper forgets the handle before the host call, so that a failing release cannot leave it
  // pointing at content that may be gone.
  contentAcquired_ = false;
  content_ = nullptr;
  host::Guarded(
      [this] {
        plugin::PagePDEContent().ReleaseContent(page_, plugin::Binding().extension);
        return true;
      },
      false);
  return true;
}

// Writes the held content, or acquires it first when none is held. The hold ends whether or not
// the write succeeds, so handles taken from Content() must not be used afterwards.
bool CAcrobatPage::CommitContent() {
  if (!AcquireContent()) {
    return false;
  }
  const bool written = host::Guarded(
      [this] {
        plugin::PagePDEContent().SetContent(page_, plugin::Binding().extension);
        return true;
      },
      false);
  ReleaseContent();
  return written;
}

bool CAcrobatPage::Walk(const ElementCallback& callback, bool deep) {
  // Has to be read before AcquireContent, which sets the flag. It decides whether the content is
  // released at the end or left to the caller who already held it.
  const bool acquiredHere = !contentAcquired_;
  if (!AcquireContent()) {
    return false;
  }
  // A host error ends the whole walk with false, while elements visited before it keep what the
  // callback did to them. A callback that stops a list early still gives true.
  const bool walked = host::Guarded(
      [&] {
        WalkList(content_, host::FixedMatrix{}, deep, 0, callback);
        return true;
      },
      false);
  if (acquiredHere) {
    ReleaseContent();
  }
  return walked;
}

bool CAcrobatPage::ForEachElement(const ElementCallback& callback) {
  return Walk(callback, false);
}

bool CAcrobatPage::ForEachElementDeep(const ElementCallback& callback) {
  return Walk(callback, true);
}

int CAcrobatPage::CollectClips(std::set<host::PDEElement>& clips) {
  return GatherClips(clips, false);
}

int CAcrobatPage::CollectClipsDeep(std::set<host::PDEElement>& clips) {
  return GatherClips(clips, true);
}

int CAcrobatPage::GatherClips(std::set<host::PDEElement>& clips, bool deep) {
  // The set is emptied first, so results of earlier calls never mix with this one, and a failed
  // walk can leave it empty or partly filled.
  clips.clear();
  // Elements one after another under one clip share it: its items are
  // gathered once, not once per element. (Only the previous element's clip is
  // compared: a form's content, and its clips, go away once it was walked.)
  host::PDEClip previous = nullptr;
  Walk(
      [&](const ElementVisit&, host::PDEElement element, int) {
        // Each element has its own guard: one whose clip cannot be read is skipped and the walk
        // carries on.
        host::Guarded(
            [&] {
              const host::PDEClip clip = PDFEditRead().GetClip(element);
              const bool again = clip == previous;
              previous = clip;
              // With clips A, A, B, A on successive elements, A is read for the first and fourth
              // and B for the third; the set then drops the repeated items of A.
              if (clip != nullptr && !again) {
                for (int i = 0, n = PDFEditRead().ClipNumElems(clip); i < n; ++i) {
                  clips.insert(PDFEditRead().ClipGetElem(clip, i));
                }
              }
              return true;
            },
            false);
        return true;
      },
      deep);
  return static_cast<int>(clips.size());
}

bool CAcrobatPage::MoveContent(bool deep, const std::function<bool(CAcrobatElement&)>& move,
                               const host::DoubleMatrix& patterns, const std::function<void()>& moveAnnotations) {
  if (page_ == nullptr) {
    return false;
  }
  // One hold spans the element walk, the gathering of clips and their move. Without it each walk
  // would acquire and release the content for itself, and the clips would be moved after their
  // content had been released.
  const bool acquiredHere = !contentAcquired_;
  if (!AcquireContent()) {
    return false;
  }
  const bool result = Walk(
      [&](const ElementVisit&, host::PDEElement element, int) {
        CAcrobatElement wrapped(element);
        // The outcome of a single move is ignored, so an element that cannot be moved does not
        // keep the others in place. The method's result reports only whether the walk ran through.
        move(wrapped);
        return true;
      },
      deep);
  // A clip shared by many elements is moved once.
  std::set<host::PDEElement> clips;
  GatherClips(clips, deep);
  for (host::PDEElement clip : clips) {
    CAcrobatElement wrapped(clip);
    move(wrapped);
  }
  TransformPatterns(patterns);
  moveAnnotations();
  if (acquiredHere) {
    ReleaseContent();
  }
  return result;
}

bool CAcrobatPage::TransformContent(const host::FixedMatrix& m) {
  return TransformContent(ToDoubleMatrix(m));
}

bool CAcrobatPage::TransformContent(const host::DoubleMatrix& m) {
  // Annotation rectangles are page geometry, which the host keeps in 16.16.
  const host::FixedMatrix annotations = ToFixedMatrix(m);
  // The shallow walk suffices here: a form is moved as one element through its matrix, and what it
  // draws follows. Entering it as well would apply the mapping to its contents twice.
  return MoveContent(
      false, [&](CAcrobatElement& element) { return element.Transform(m); }, m,
      [&] { TransformAnnotations(annotations); });
}

bool CAcrobatPage::ScaleAllContent(double sx, double sy) {
  // The same scaling as a matrix for the patterns. The origin stays fixed: with factors 2 and 0.5
  // the point (10, 20) goes to (20, 10).
  const DoubleMatrix p{sx, 0, 0, sy, 0, 0};
  return MoveContent(
      true, [&](CAcrobatElement& element) { return element.Scale(sx, sy); }, p, [&] { ScaleAnnotations(sx, sy); });
}

// Elements take the shift in 16.16, patterns and annotations in points, so a dx of 65536 is a
// shift of 1.0 for them.
bool CAcrobatPage::ShiftContent(host::ASFixed dx, host::ASFixed dy) {
  const DoubleMatrix p = TranslationMatrix(host::FixedToDouble(dx), host::FixedToDouble(dy));
  return MoveContent(
      false, [&](CAcrobatElement& element) { return element.Shift(dx, dy); }, p,
      [&] { ShiftAnnotations(host::FixedToDouble(dx), host::FixedToDouble(dy)); });
}

// Corners are those of the crop box in user space; the page's own rotation is not consulted. For a
// crop box from (0, 0) to (600, 800), pivot 2 is (600, 800) and any code outside 1 to 4 gives the
// centre (300, 400).
bool CAcrobatPage::RotateContent(double angle, int pivot) {
  host::ASFixedRect crop;
  if (!GetCropBox(crop)) {
    return false;
  }
  const double w = host::FixedToDouble(RectWidth(crop));
  const double h = host::FixedToDouble(RectHeight(crop));
  // The centre is set up front, so the default case has nothing left to do.
  double px = host::FixedToDouble(crop.left) + w * 0.5;
  double py = host::FixedToDouble(crop.bottom) + h * 0.5;
  switch (pivot) {
    case 1:
      px = host::FixedToDouble(crop.left);
      py = host::FixedToDouble(crop.top);
      break;
    case 2:
      px = host::FixedToDouble(crop.right);
      py = host::FixedToDouble(crop.top);
      break;
    case 3:
      px = host::FixedToDouble(crop.left);
      py = host::FixedToDouble(crop.bottom);
      break;
    case 4:
      px = host::FixedToDouble(crop.right);
      py = host::FixedToDouble(crop.bottom);
      break;
    default:
      break;
  }
  // The outcome of the move is not passed on; the method's result is that of the commit.
  TransformContent(RotationAbout(angle, px, py));
  return CommitContent();
}

bool CAcrobatPage::TransformPatterns(const host::FixedMatrix& m) {
  return TransformPatterns(ToDoubleMatrix(m));
}

// True means only that there is a page. Absent resources, absent patterns and host errors all end
// the work without being reported.
bool CAcrobatPage::TransformPatterns(const host::DoubleMatrix& m) {
  if (page_ == nullptr) {
    return false;
  }
  host::Guarded(
      [&] {
        host::CosTable& cos = Cos();
        const host::CosDoc doc = GetCosDoc();
        const host::CosObj pageObj = PDModel().GetPageCosObj(page_);
        const host::CosObj resources = cos.DictGet(pageObj, "Resources");
        if (cos.GetType(resources) != host::CosType::kDict) {
          return true;
        }
        const host::CosObj patterns = cos.DictGet(resources, "Pattern");
        if (cos.GetType(patterns) != host::CosType::kDict) {
          return true;
        }
        // Pages often share one resource dictionary and one pattern object; give
        // this page its own copies so that moving it does not move the others.
        const host::CosObj ownResources = CopyDict(doc, resources, false);
        const host::CosObj ownPatterns = CopyDict(doc, patterns, false);
        cos.DictPut(ownResources, "Pattern", ownPatterns);
        cos.DictPut(pageObj, "Resources", ownResources);
        for (const std::string& name : cos.DictKeys(ownPatterns)) {
          // Guarded one by one, so that a pattern that is malformed or makes the host fail keeps
          // its entry from the copied dictionary while the rest are still moved.
          host::Guarded(
              [&] {
                const host::CosObj pattern = cos.DictGet(ownPatterns, name);
                if (!IsDictLike(cos.GetType(pattern))) {
                  return false;
                }
                const std::optional<host::DoubleMatrix> p = PatternMatrix(pattern);
                if (!p) {
                  return false;
                }
                // The pattern's own matrix applies first, then the move. A pattern shifted by (5,
                // 0) under a doubling about the origin gets a, d = 2 and h = 10, because its
                // origin goes to (5, 0) and then to (10, 0).
                const host::DoubleMatrix n = Concat(m, *p);
                const host::CosObj copy = CopyPattern(doc, pattern);
                // The new matrix goes into the copy, which then takes the old pattern's place
                // under the same name, so content that refers to the name needs no change.
                cos.DictPut(copy, "Matrix", RealArray(doc, {n.a, n.b, n.c, n.d, n.h, n.v}));
                cos.DictPut(ownPatterns, name, copy);
                return true;
              },
              false);
        }
        return true;
      },
      false);
  return true;
}

// Shared frame of the three annotation moves: it reads rectangle and quadrilaterals, lets `adjust`
// change both in place, and writes them back. `adjust` gets an empty vector when the annotation
// has no "QuadPoints" array and must cope with that.
template <typename Adjust>
bool CAcrobatPage::AdjustAnnotation(int index, Adjust adjust) {
  if (page_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        const host::PDAnnot annot = PDModel().GetAnnot(page_, index);
        if (!PDModel().AnnotIsValid(annot)) {
          return false;
        }
        host::CosTable& cos = Cos();
        const host::CosDoc doc = GetCosDoc();
        host::ASFixedRect rect = PDModel().AnnotGetRect(annot);
        const host::CosObj quad = cos.DictGet(annot.obj, "QuadPoints");
        std::vector<host::ASFixed> points;
        if (cos.GetType(quad) == host::CosType::kArray) {
          for (int i = 0, n = cos.ArrayLength(quad); i < n; ++i) {
            points.push_back(host::FloatToFixed(cos.GetNumber(cos.ArrayGet(quad, i))));
          }
        }
        adjust(points, rect);
        // Written only where an array was there before, so an annotation without quadrilaterals
        // does not gain an empty entry.
        if (cos.GetType(quad) == host::CosType::kArray) {
          cos.DictPut(annot.obj, "QuadPoints", NumberArray(doc, points));
        }
        cos.DictPut(annot.obj, "Rect", RectArray(doc, rect));
        return true;
      },
      false);
}

bool CAcrobatPage::ScaleAnnotation(int index, double sx, double sy) {
  return AdjustAnnotation(index, [&](std::vector<host::ASFixed>& points, host::ASFixedRect& rect) {
    // The values alternate x, y, so even places take sx and odd ones sy: (10, 20) with factors 2
    // and 3 becomes (20, 60).
    for (std::size_t k = 0; k < points.size(); ++k) {
      points[k] = host::FloatToFixed(host::FixedToFloat(points[k]) * (k % 2 == 0 ? sx : sy));
    }
    ScaleRect(rect, sx, sy);
  });
}

bool CAcrobatPage::ShiftAnnotation(int index, double dx, double dy) {
  // Converted once, so that the points and the rectangle move by exactly the same amount.
  const host::ASFixed fx = host::FloatToFixed(dx);
  const host::ASFixed fy = host::FloatToFixed(dy);
  return AdjustAnnotation(index, [&](std::vector<host::ASFixed>& points, host::ASFixedRect& rect) {
    for (std::size_t k = 0; k < points.size(); ++k) {
      points[k] += k % 2 == 0 ? fx : fy;
    }
    OffsetRect(rect, fx, fy);
  });
}

bool CAcrobatPage::TransformAnnotation(int index, const host::FixedMatrix& m) {
  return AdjustAnnotation(index, [&](std::vector<host::ASFixed>& points, host::ASFixedRect& rect) {
    // Both coordinates are needed for each mapped point, so the loop steps over pairs from the
    // second value on. A leftover value at the end of an odd-length array stays as it is, and an
    // empty vector is never indexed.
    for (std::size_t k = 1; k < points.size(); k += 2) {
      host::ASFixedPoint mapped;
      TransformPoint({points[k - 1], points[k]}, mapped, m);
      points[k - 1] = mapped.h;
      points[k] = mapped.v;
    }
    // The input is a copy because the result goes into `rect` itself; otherwise sides could be
    // overwritten while they are still being read.
    TransformRect(host::ASFixedRect(rect), rect, m);
  });
}

// An annotation that cannot be changed does not stop the others, and the result says only that
// there is a page. Without one the count is -1 and the loop does not run.
bool CAcrobatPage::ScaleAnnotations(double sx, double sy) {
  for (int i = 0, n = GetAnnotationCount(); i < n; ++i) {
    ScaleAnnotation(i, sx, sy);
  }
  return page_ != nullptr;
}

bool CAcrobatPage::ShiftAnnotations(double dx, double dy) {
  for (int i = 0, n = GetAnnotationCount(); i < n; ++i) {
    ShiftAnnotation(i, dx, dy);
  }
  return page_ != nullptr;
}

bool CAcrobatPage::TransformAnnotations(const host::FixedMatrix& m) {
  for (int i = 0, n = GetAnnotationCount(); i < n; ++i) {
    TransformAnnotation(i, m);
  }
  return page_ != nullptr;
}

bool CAcrobatPage::GetContentBounds(host::ASFixedRect& out, bool withAnnotations) {
  if (page_ == nullptr) {
    return false;
  }
  bool found = false;
  host::ASFixedRect all{};
  // The first box is taken as it is. Starting from the zero rectangle could draw the origin into
  // the union, so that a lone box from 100 to 200 would come out as 0 to 200.
  const auto join = [&](const host::ASFixedRect& box) {
    if (found) {
      UnionRect(host::ASFixedRect(all), box, all);
    } else {
      all = box;
      found = true;
    }
  };
  ForEachElementDeep([&](const ElementVisit& visit, host::PDEElement element, int type) {
    host::ASFixedRect box;
    // Forms are left out because the deep walk already measures their contents, mapped by the
    // visit's context to the page. An element without bounds adds nothing, and clips are not taken
    // into account.
    if (type != host::kPDEForm && CAcrobatElement(element).GetBounds(box, &visit.context)) {
      join(box);
    }
    return true;
  });
  if (withAnnotations) {
    for (int i = 0, n = GetAnnotationCount(); i < n; ++i) {
      // An annotation the host cannot read is left out, and the following ones still count.
      host::Guarded(
          [&] {
            const host::PDAnnot annot = PDModel().GetAnnot(page_, i);
            if (PDModel().AnnotIsValid(annot)) {
              join(PDModel().AnnotGetRect(annot));
            }
            return true;
          },
          false);
    }
  }
  // `out` keeps its former value when nothing was found.
  if (found) {
    out = all;
  }
  return found;
}
