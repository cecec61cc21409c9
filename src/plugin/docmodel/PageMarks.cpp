/*
 * Adds marks to the end of a page's content and takes tagged ones away again. Each change is made
 * inside a ContentEdit, which must be acquired before the content is touched and is committed
 * after the last insertion or removal. AddPolyline builds a container and leaves the editing to
 * AddPath, while the white rectangles are inserted directly. The tag given to AddTaggedWhiteRects
 * is what RemoveTaggedContainers later offers to its predicate.
 */
#include "docmodel/AcrobatPage.h"
#include "docmodel/ContentEdit.h"
#include "docmodel/CreatedElements.h"
#include "docmodel/PathObjects.h"
#include "shell/HostBinding.h"

#include <memory>

// The object is drawn before this returns, so callers may pass one that lives on their stack.
bool CAcrobatPage::AddPath(CPathObject& path) {
  if (page_ == nullptr) {
    return false;
  }
  ContentEdit edit(*this);
  if (!edit.Acquired()) {
    return false;
  }
  path.Draw(Content());
  edit.Commit();
  return true;
}

// Covers the edges of the crop box with filled white strips. A margin of zero or less gets no
// strip, and strips that meet overlap in the corners.
bool CAcrobatPage::AddWhiteMargins(const host::ASFixedRect& m) {
  host::ASFixedRect box;
  if (page_ == nullptr || !GetCropBox(box)) {
    return false;
  }
  ContentEdit edit(*this);
  if (!edit.Acquired()) {
    return false;
  }
  const host::ASFixed width = box.right - box.left;
  const host::ASFixed height = box.top - box.bottom;
  const host::PDEColourValue white = RgbColour(1, 1, 1);
  // The rectangles are only filled, so the line width of 1 adds nothing to their size.
  auto add = [&](host::ASFixed x, host::ASFixed y, host::ASFixed w, host::ASFixed h) {
    const plugin::CreatedElement rect(CreateRectPath(x, y, w, h, 1, false, true, white, white));
    plugin::PDFEditWrite().InsertElem(Content(), host::kPDEInsertAtEnd, rect.get());
  };
  if (m.left > 0) {
    add(box.left, box.bottom, m.left, height);
  }
  if (m.right > 0) {
    add(box.right - m.right, box.bottom, m.right, height);
  }
  if (m.top > 0) {
    // Rectangles grow upwards from their lower-left corner: with the top at 842 and a margin of
    // 10, the strip starts at 832.
    add(box.left, box.top - m.top, width, m.top);
  }
  if (m.bottom > 0) {
    add(box.left, box.bottom, width, m.bottom);
  }
  edit.Commit();
  return true;
}

bool CAcrobatPage::AddPolyline(const std::string& name, const host::PDEColourValue& colour, double width,
                               const std::vector<host::ASFixedPoint>& vertices, int tag, host::ASFixed opacity,
                               const std::vector<int>& dash, int dashPhase) {
  if (page_ == nullptr) {
    return false;
  }
  const host::CosDoc cosDoc = plugin::PDModel().GetCosDoc(plugin::PDModel().GetPageDoc(page_));
  CPathContainer container;
  container.name = name;
  container.tag = tag;
  // The container needs the document for its Tag property, the line for its opacity dictionary.
  container.cosDoc = cosDoc;
  auto line = std::make_unique<CPathPolyline>();
  line->strokeColour = colour;
  line->fillColour = colour;
  // Rounds to whole points: 1.4 becomes 1 and 1.5 becomes 2.
  line->lineWidth = static_cast<int>(width + 0.5);
  line->opacity = host::FixedToDouble(opacity);
  line->cosDoc = cosDoc;
  line->vertices = vertices;
  line->dash = dash;
  line->dashPhase = dashPhase;
  container.Add(std::move(line));
  return AddPath(container);
}

bool CAcrobatPage::AddTaggedWhiteRects(const std::string& tag, const std::vector<MarkRect>& rects) {
  if (page_ == nullptr) {
    return false;
  }
  ContentEdit edit(*this);
  if (!edit.Acquired()) {
    return false;
  }
  host::PDFEditWriteTable& write = plugin::PDFEditWrite();
  const host::PDEColourValue white = RgbColour(1, 1, 1);
  // The rectangles are gathered in a content of their own, which is handed to the container before
  // the container goes onto the page. They can then be removed as one element.
  const plugin::CreatedContent marks;
  for (const MarkRect& r : rects) {
    const plugin::CreatedElement rect(CreateRectPath(r.x, r.y, r.width, r.height, 0, false, true, white, white));
    write.InsertElem(marks.get(), host::kPDEInsertAtEnd, rect.get());
  }
  const plugin::CreatedElement container(write.CreateContainer(tag, host::CosObj{}));
  write.SetContainerContent(container.get(), marks.get());
  write.InsertElem(Content(), host::kPDEInsertAtEnd, container.get());
  return edit.Commit();
}

bool CAcrobatPage::RemoveTaggedContainers(const std::function<bool(const std::string& tag)>& matches) {
  if (page_ == nullptr) {
    return false;
  }
  ContentEdit edit(*this);
  if (!edit.Acquired()) {
    return false;
  }
  host::PDFEditReadTable& read = plugin::PDFEditRead();
  // Runs backwards because a removal shifts the later elements down: once element 2 is gone, the
  // old 3 is the new 2, and it has already been seen. Only the page's top level is searched, not
  // the inside of containers.
  for (int i = read.NumElems(Content()) - 1; i >= 0; --i) {
    const host::PDEElement element = read.GetElem(Content(), i);
    // The type is tested first, so that the tag is read from containers alone.
    if (read.GetType(element) == host::kPDEContainer && matches(read.GetContainerTag(element))) {
      plugin::PDFEditWrite().RemoveElem(Content(), i);
    }
  }
  return edit.Commit();
}
