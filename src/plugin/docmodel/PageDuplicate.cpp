// Whole pages copied within a document: content, crop box, presentation
// attributes and the annotations that stay on the page.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/Rects.h"
#include "shell/HostBinding.h"

using plugin::Cos;
using plugin::PDModel;

namespace {

// A new container of the same kind holding the same entries; entries that are
// containers themselves are shared, not copied.
host::CosObj ShallowCopy(host::CosObj object) {
  host::CosTable& cos = Cos();
  if (cos.GetType(object) == host::CosType::kArray) {
    const host::CosObj copy = cos.NewArray(object.doc, false);
    const int length = cos.ArrayLength(object);
    for (int i = 0; i < length; ++i) {
      cos.ArrayInsert(copy, i, cos.ArrayGet(object, i));
    }
    return copy;
  }
  const host::CosObj copy = cos.NewDict(object.doc, false);
  for (const std::string& key : cos.DictKeys(object)) {
    cos.DictPut(copy, key, cos.DictGet(object, key));
  }
  return copy;
}

bool IsOfType(host::CosObj object, host::CosType type) {
  return Cos().GetType(object) == type;
}

// An action is a dictionary that names its type.
bool IsValidAction(host::CosObj action) {
  return IsOfType(action, host::CosType::kDict) && IsOfType(Cos().DictGet(action, "S"), host::CosType::kName);
}

void CopyEntry(host::CosObj from, host::CosObj to, const char* key, host::CosType type) {
  const host::CosObj value = Cos().DictGet(from, key);
  if (IsOfType(value, type)) {
    Cos().DictPut(to, key, type == host::CosType::kArray ? ShallowCopy(value) : value);
  }
}

// `target` gets `source`'s content, its crop box placed within the target's
// media box as the source's sits within its own (when asked), and the source's
// annotations that still touch the target's media box. The content is moved by
// the distance between `reference` and the source's media box. Host errors
// reach the caller.
bool CopyPageFrom(CAcrobatPage& target, CAcrobatPage& source, const ASFixedRect& reference, bool adjustCropBox) {
  ASFixedRect sourceMedia;
  if (!source.GetMediaBox(sourceMedia)) {
    return false;
  }
  const ASFixed dx = MovedBy(sourceMedia.left, reference.left, 0);
  const ASFixed dy = MovedBy(sourceMedia.bottom, reference.bottom, 0);
  if (!target.CopyContentFrom(source)) {
    return false;
  }
  ASFixedRect media;
  target.GetMediaBox(media);
  if (adjustCropBox) {
    ASFixedRect sourceCrop;
    source.GetCropBox(sourceCrop);
    target.SetCropBox({MovedBy(sourceCrop.left, sourceMedia.left, media.left),
                       MovedBy(sourceCrop.top, sourceMedia.top, media.top),
                       MovedBy(sourceCrop.right, sourceMedia.right, media.right),
                       MovedBy(sourceCrop.bottom, sourceMedia.bottom, media.bottom)});
  }
  // The copied stream already is the target's content: only a move needs the
  // content model written back.
  if (dx != 0 || dy != 0) {
    target.ShiftContent(dx, dy);
    target.CommitContent();
  }
  host::PDModelTable& model = PDModel();
  // A widget is the visible part of a form field; copied alone it would be
  // a widget of no field, which readers reject.
  const host::ASAtom widget = plugin::Core().AtomFromString("Widget");
  const int count = source.GetAnnotationCount();
  for (int i = 0; i < count; ++i) {
    const host::PDAnnot annot = source.GetAnnotation(i);
    if (!model.AnnotIsValid(annot) || model.AnnotGetSubtype(annot) == widget) {
      continue;
    }
    ASFixedRect rect = model.AnnotGetRect(annot);
    OffsetRect(rect, dx, dy);
    if (RectsIntersect(rect, media)) {
      target.CopyAnnotation(annot, dx, dy);
    }
  }
  return true;
}

}  // namespace

bool CAcrobatDoc::DuplicatePage(int afterIndex, int sourceIndex) {
  CAcrobatPage source;
  if (!AcquirePage(source, sourceIndex)) {
    return false;
  }
  ASFixedRect media;
  if (!source.GetMediaBox(media)) {
    return false;
  }
  CAcrobatPage copy;
  if (!CreatePage(copy, afterIndex, media)) {
    return false;
  }
  copy.SetRotation(source.GetRotation());
  if (source.HasTransition()) {
    copy.SetTransition(source.GetTransition());
  }
  copy.SetDuration(source.GetDuration());
  return CopyPageFrom(copy, source, media, true);
}

bool CAcrobatPage::CopyAnnotation(host::PDAnnot annot, ASFixed dx, ASFixed dy) {
  host::PDModelTable& model = PDModel();
  if (page_ == nullptr || !model.AnnotIsValid(annot)) {
    return false;
  }
  const host::ASAtom subtype = model.AnnotGetSubtype(annot);
  ASFixedRect rect = model.AnnotGetRect(annot);
  OffsetRect(rect, dx, dy);
  const host::PDAnnot copy = model.CreateAnnot(page_, subtype, rect);
  const host::CosObj from = annot.obj;
  const host::CosObj to = copy.obj;
  CopyEntry(from, to, "F", host::CosType::kInteger);
  CopyEntry(from, to, "C", host::CosType::kArray);
  CopyEntry(from, to, "M", host::CosType::kString);
  const std::string name = plugin::Core().AtomToString(subtype);
  if (name == "Text") {
    CopyEntry(from, to, "Contents", host::CosType::kString);
  } else if (name == "Link") {
    const host::CosObj action = Cos().DictGet(from, "A");
    if (IsValidAction(action)) {
      const host::CosObj copied = ShallowCopy(action);
      if (IsValidAction(copied)) {
        Cos().DictPut(to, "A", copied);
      }
    }
    // A link that names its destination directly would otherwise lead nowhere.
    CopyEntry(from, to, "Dest", host::CosType::kArray);
    CopyEntry(from, to, "Dest", host::CosType::kName);
    CopyEntry(from, to, "Dest", host::CosType::kString);
    CopyEntry(from, to, "Border", host::CosType::kArray);
  }
  model.AddAnnot(page_, copy);
  return true;
}
