#pragma once

#include "host/ASTypes.h"
#include "host/Cos.h"
#include "host/PDEContent.h"
#include "host/PDModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CAcrobatElement;
class CPathObject;
struct CImpositionPage;

// What a content walk hands its callback for every element it visits.
struct ElementVisit {
  host::PDEContent content = nullptr;  // the list that holds the element
  int index = 0;                       // its place in that list
  host::FixedMatrix context;           // identity at the top; a form's matrix inside it
  host::PDEElement element = nullptr;
};

// Called for every visited element with its type; false stops the current list.
using ElementCallback = std::function<bool(const ElementVisit& visit, host::PDEElement element, int type)>;

// One loaded page of a host document: owns the page handle while it holds it
// and answers the page's geometry. Accessors of a wrapper without page return
// false, -1 or none without calling the host; otherwise host errors pass to the
// caller, who runs them in a guarded section.
class CAcrobatPage {
public:
  CAcrobatPage() = default;
  virtual ~CAcrobatPage();
  CAcrobatPage(const CAcrobatPage&) = delete;
  CAcrobatPage& operator=(const CAcrobatPage&) = delete;

  // Releases the held page, then holds `page` (already acquired from the host).
  void Attach(host::PDPage page);
  // Releases the page; the wrapper is empty afterwards even when the host fails.
  void Detach();
  bool HasPage() const { return page_ != nullptr; }
  host::PDPage Page() const { return page_; }

  bool GetMediaBox(host::ASFixedRect& rect) const;
  bool SetMediaBox(host::ASFixedRect rect);
  bool GetCropBox(host::ASFixedRect& rect) const;
  bool SetCropBox(host::ASFixedRect rect);
  // True only when the page has the box.
  bool GetTrimBox(host::ASFixedRect& rect) const;
  bool SetTrimBox(host::ASFixedRect rect);
  bool GetBleedBox(host::ASFixedRect& rect) const;
  bool SetBleedBox(host::ASFixedRect rect);
  bool GetArtBox(host::ASFixedRect& rect) const;
  bool SetArtBox(host::ASFixedRect rect);
  // Media, crop, trim, art and bleed box, in that order.
  bool SetAllBoxes(host::ASFixedRect rect);

  std::int16_t GetRotation() const;
  void SetRotation(std::int16_t degrees);
  host::CosObj GetTransition() const;
  void SetTransition(host::CosObj transition);
  bool HasTransition() const;
  std::optional<double> GetDuration() const;
  void SetDuration(std::optional<double> seconds);

  int GetPageNumber() const;
  int GetAnnotationCount() const;
  host::PDAnnot GetAnnotation(int index) const;
  host::CosDoc GetCosDoc() const;
  bool GetDefaultMatrix(host::FixedMatrix& matrix) const;

  // The page as displayed: wider than tall after its rotation. A square page is
  // landscape only when turned by 90 or 270 degrees.
  bool IsLandscape() const;
  // A rectangle measured from the displayed top-left corner of the crop box (y
  // downwards) in user space.
  bool ViewRectToUserRect(const host::ASFixedRect& view, host::ASFixedRect& user) const;
  // The page's text (PageText.cpp), as UTF-8: its words in the finder's order,
  // each followed by a space and/or a line feed where the finder marks them;
  // with `useRegion` only words one of whose pieces overlaps `region` (in view
  // space) by at least half. With annotations, CR LF and their text follow.
  // True when the finder read the page's words; false without finder or page.
  bool ExtractText(host::PDWordFinder finder, const host::ASFixedRect& region, bool useRegion, std::string& out,
                   bool includeAnnotations) const;
  // The "Subj" and "Contents" texts of the page's valid annotations, CR LF
  // between them, control characters as spaces; with `useRegion` only those
  // whose rectangle meets `region`. True when some text was found.
  bool GetAnnotationText(std::string& out, const host::ASFixedRect& region, bool useRegion, bool skipFreeText) const;
  // The scale that maps `source` onto `target` with the page's rotation in mind.
  bool ComputeFitScale(const host::ASFixedRect& target, const host::ASFixedRect& source, double& sx, double& sy) const;

  // The page's editable content. Edits stay with the page while it is held and
  // reach its content stream only through CommitContent.
  bool AcquireContent();
  bool ReleaseContent();
  bool CommitContent();
  bool IsContentAcquired() const { return contentAcquired_; }
  host::PDEContent Content() const { return content_; }

  // Walk the content in order, entering containers and groups (which are not
  // visited themselves). The deep walk also enters forms: their elements are
  // visited with the form's matrix as context, then the form itself.
  bool ForEachElement(const ElementCallback& callback);
  bool ForEachElementDeep(const ElementCallback& callback);
  // The clip paths and clip texts in effect for any visited element, each once.
  int CollectClips(std::set<host::PDEElement>& clips);
  int CollectClipsDeep(std::set<host::PDEElement>& clips);

  // Move everything drawn on the page: elements, clips, patterns and annotations.
  bool TransformContent(const host::FixedMatrix& m);
  bool TransformContent(const host::DoubleMatrix& m);
  bool ScaleAllContent(double sx, double sy);
  bool ShiftContent(host::ASFixed dx, host::ASFixed dy);
  // About a corner of the crop box (1 top left, 2 top right, 3 bottom left, 4
  // bottom right) or its centre (any other code); commits the content.
  bool RotateContent(double angle, int pivot);
  // The page's patterns live in its default space, which element matrices do
  // not move: they get M themselves.
  bool TransformPatterns(const host::FixedMatrix& m);
  bool TransformPatterns(const host::DoubleMatrix& m);

  bool ScaleAnnotation(int index, double sx, double sy);
  bool ShiftAnnotation(int index, double dx, double dy);
  bool TransformAnnotation(int index, const host::FixedMatrix& m);
  bool ScaleAnnotations(double sx, double sy);
  bool ShiftAnnotations(double dx, double dy);
  bool TransformAnnotations(const host::FixedMatrix& m);

  // Whiteness (PageWhiteness.cpp): the page drawn at an eighth of its media box
  // size into a white raster, clipped to its crop box, and the share of the
  // raster that stayed white. False (ratio 1.0) without page or when the host
  // cannot draw the page; IsBlank is then false too.
  bool MeasureWhiteness(double& ratio) const;
  bool IsBlank(double threshold) const;
  // What MeasureWhiteness asks the host to draw; false without page.
  bool WhitenessDrawing(host::PDPageDrawing& drawing) const;

  // The union of the bounds of everything drawn (and of the annotations when
  // asked). False when nothing was found.
  bool GetContentBounds(host::ASFixedRect& out, bool withAnnotations);

  // `source`'s content as it is now (edits included) written into this page's
  // document: as page content, or as a form XObject bounded by the source's
  // media box (the content copied as it is stored, without parsing it). None
  // when either wrapper is empty or the source's content cannot be read; host
  // errors writing page content reach the caller.
  std::optional<host::PDEContentStream> ConvertContentOf(CAcrobatPage& source, bool asForm);
  // This page's content and resources become a copy of `source`'s; its boxes,
  // rotation and annotations stay. False when `ConvertContentOf` gives none.
  bool CopyContentFrom(CAcrobatPage& source);
  // Draws `source` as it is displayed (its default matrix first), mapped by
  // `placement` and clipped to `clip`, above this page's content. False when
  // either wrapper is empty or the form cannot be made or inserted.
  bool PlacePageAsForm(CAcrobatPage& source, const host::FixedMatrix& placement, const host::ASFixedRect& clip);
  // Draws `rows` x `columns` copies of `source` as displayed, scaled by `scale`,
  // the first at (x0, y0) of this page as displayed and the others `gapX` and
  // `gapY` points apart, each clipped to its cell; with `cropMarks`, marks of
  // `markLength` points start 9 points outside the grid at every cell edge.
  // The source is converted once; every copy draws that one form.
  bool TilePageAsForms(CAcrobatPage& source, double scale, double x0, double y0, double gapX, double gapY, int rows,
                       int columns, bool cropMarks, double markLength);

  // Booklet sheets (PageImpose.cpp). Draws `source` into `frame`'s rectangle of
  // this page: fitted or at full size, anchored, turned and clipped as the frame
  // says, with its box when asked. False when the source has a page whose
  // content cannot be drawn (a sheet must not pass for complete without it);
  // true without either page.
  bool ImposePage(CAcrobatPage& source, const CImpositionPage& frame);
  // Crop marks around `rect`, `offset` away from its corners and `length`
  // long; flags[i] draws mark i: per corner (bottom left, top left, top right,
  // bottom right) its horizontal, then its vertical mark.
  bool DrawCropMarks(const host::ASFixedRect& rect, host::ASFixed offset, host::ASFixed length,
                     const std::array<bool, 8>& flags);
  // A light grey line down the middle of `sheet` (halfway to its right edge).
  bool DrawFoldingLine(const host::ASFixedRect& sheet);

  // Drawn marks, added above the existing content. False only without a page;
  // host errors while drawing reach the caller.
  bool AddPath(CPathObject& path);
  // White rectangles along the crop box's edges; `margins` holds the widths
  // (left, top, right, bottom), and a margin of 0 or less draws nothing.
  bool AddWhiteMargins(const host::ASFixedRect& margins);
  // A rectangle as paths draw it: corner (x, y), then width and height, which
  // may be negative.
  struct MarkRect {
    host::ASFixed x = 0;
    host::ASFixed y = 0;
    host::ASFixed width = 0;
    host::ASFixed height = 0;
  };
  // White filled rectangles drawn above everything on the page, inside one
  // marked-content container tagged `tag`; the content is committed.
  bool AddTaggedWhiteRects(const std::string& tag, const std::vector<MarkRect>& rects);
  // Removes every marked-content container at the top of the page's content
  // whose tag `matches`, last first; the content is committed.
  bool RemoveTaggedContainers(const std::function<bool(const std::string& tag)>& matches);
  bool AddPolyline(const std::string& name, const host::PDEColourValue& colour, double width,
                   const std::vector<host::ASFixedPoint>& vertices, int tag, host::ASFixed opacity,
                   const std::vector<int>& dash, int dashPhase);

  // Annotations the plug-in places and removes (Annotations.cpp). Texts are
  // UTF-8 and written as UTF-16BE text strings; an empty one is not written.
  // AddAnnotation puts nothing where an annotation of the same subtype already
  // covers `rect` (when asked) and otherwise creates the annotation with the
  // quadrilateral of `rect` for the page's rotation. All are false only without
  // a page or, for AddAnnotation, when such a covering annotation is there.
  bool AddAnnotation(const std::string& subtype, const std::string& title, const std::string& subject,
                     const std::string& contents, const host::PDEColourValue& colour, double borderWidth,
                     const host::ASFixedRect& rect, bool avoidDuplicates);
  bool CreateAnnotation(const std::string& subtype, const std::string& title, const std::string& subject,
                        const std::string& contents, const host::PDEColourValue& colour, double borderWidth,
                        const host::ASFixedRect& rect, const std::vector<host::ASFixed>& quadPoints);
  bool AppendAnnotation(host::PDAnnot annot);
  // Adds a new annotation like `annot` (of another page of this document) moved
  // by (dx, dy): its subtype, flags, colour and date, the contents of a "Text"
  // annotation, the action (a shallow copy), destination and border of a "Link"; nothing
  // else. False without a page or when `annot` is not valid.
  bool CopyAnnotation(host::PDAnnot annot, host::ASFixed dx, host::ASFixed dy);
  bool RemoveAnnotation(int index);

private:
  bool Walk(const ElementCallback& callback, bool deep);
  int GatherClips(std::set<host::PDEElement>& clips, bool deep);
  // Moves every element (the deep walk also reaches into forms), every clip
  // element once, the page's patterns by `patterns`, then the annotations.
  bool MoveContent(bool deep, const std::function<bool(CAcrobatElement&)>& move, const host::DoubleMatrix& patterns,
                   const std::function<void()>& moveAnnotations);
  template <typename Adjust>
  bool AdjustAnnotation(int index, Adjust adjust);
  bool GetNamedBox(const char* name, host::ASFixedRect& rect) const;
  bool SetNamedBox(const char* name, const host::ASFixedRect& rect);

  host::PDPage page_ = nullptr;
  host::PDEContent content_ = nullptr;
  bool contentAcquired_ = false;
};
