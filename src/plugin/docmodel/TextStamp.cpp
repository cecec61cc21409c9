/*
 * Turns a stamp's settings into a tagged text element and inserts it into one page or all of them.
 * The page at the given index supplies the crop box and rotation, then the colours, opacity and
 * angle are prepared. Inside one guarded section the text goes into a content, the content into a
 * container, and the container onto the pages. A failure there becomes false.
 */
#include "docmodel/TextStamp.h"

#include "docmodel/AcrobatDoc.h"
#include "docmodel/AcrobatPage.h"
#include "docmodel/CreatedElements.h"
#include "docmodel/TextPlacement.h"
#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <optional>
#include <string>

namespace {

host::PDEColourValue DeviceColour(const ColourValue& colour, host::PDEColourSpace space) {
  host::PDEColourValue value;
  value.space = space;
  // All three components are copied whatever the space is.
  for (int i = 0; i < 3; ++i) {
    value.value[i] = colour.Items[static_cast<std::size_t>(i)];
  }
  return value;
}

// The page's crop box and rotation; none when the page cannot be loaded.
struct PagePlace {
  host::ASFixedRect crop;
  int rotation = 0;
};

std::optional<PagePlace> ReadPagePlace(const CAcrobatDoc& doc, int index) {
  CAcrobatPage page;
  if (!doc.AcquirePage(page, index)) {
    return std::nullopt;
  }
  return host::Guarded(
      [&page]() -> std::optional<PagePlace> {
        PagePlace place;
        // Without a crop box there is nothing to centre on, so this counts as a page that cannot
        // be loaded.
        if (!page.GetCropBox(place.crop)) {
          return std::nullopt;
        }
        place.rotation = page.GetRotation();
        return place;
      },
      std::optional<PagePlace>());
}

}  // namespace

bool WriteTextStamp(TextStamp& stamp, host::PDDoc doc, int index, bool allPages) {
  // Returns before anything in the stamp is changed.
  if (stamp.Text.empty()) {
    return true;
  }
  stamp.FillOpacity = StampOpacity(stamp.FillOpacity);
  stamp.StrokeOpacity = StampOpacity(stamp.StrokeOpacity);
  const CAcrobatDoc document(doc, true);
  // Read once: with allPages, the other pages get the placement worked out for this page, even if
  // their size or rotation differs.
  const std::optional<PagePlace> place = ReadPagePlace(document, index);
  const std::string fontName = StampFontPdfName(stamp.FontName);
  if (!place || fontName.empty()) {
    return false;
  }

  const host::PDEColourSpace space =
      stamp.FillColor.Space == ColourValue::kRGB ? host::kPDEDeviceRGB : host::kPDEDeviceGray;
  host::PDEGraphicState state;
  state.fill = DeviceColour(stamp.FillColor, space);
  state.stroke = DeviceColour(stamp.StrokeColor, space);
  state.lineWidth = stamp.StrokeLineWidth;
  state.extGState = NewOpacityState(doc, stamp.FillOpacity, stamp.StrokeOpacity);
  host::PDETextState textState;
  textState.renderMode = stamp.RenderMode;

  // The angle is meant as seen on screen: a turned page turns the text with it.
  const int rotation = place->rotation;
  // An angle of 45 on a page turned by 90 becomes 135, which the next line converts to 2.355
  // radians. Rotations other than these three add nothing.
  const int angle = rotation == 90 || rotation == 180 || rotation == 270 ? stamp.Angle + rotation : stamp.Angle;
  const double theta = angle * 3.14 / 180;
  // A marked-content sequence needs a name.
  if (stamp.MCTag.empty()) {
    stamp.MCTag = "Watermark";
  }
  return host::Guarded(
      [&] {
        host::PDFEditWriteTable& write = plugin::PDFEditWrite();
        const plugin::CreatedElement text(CreateCentredText(doc, fontName, host::IntToFixed(stamp.FontSize), stamp.Text,
                                                            state, textState, place->crop, theta));
        // The text, content and container are locals declared in this order, so they are destroyed
        // in reverse, after the pages have been written.
        const plugin::CreatedContent content;
        write.InsertElem(content.get(), host::kPDEInsertAtEnd, text.get());
        const plugin::CreatedElement container(write.CreateContainer(stamp.MCTag, host::CosObj{}));
        write.SetContainerContent(container.get(), content.get());
        const int first = allPages ? 0 : index;
        // Page indices are zero-based, so the last one is the count minus 1.
        const int last = allPages ? document.GetPageCount() - 1 : index;
        InsertIntoPages(document, first, last, container.get(), stamp.BehindText);
        return true;
      },
      false);
}
