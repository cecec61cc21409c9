#include "pdf/RenderSource.h"

#include "host/HostError.h"
#include "pdf/SharedColourProfiles.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace pdf {

namespace {

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

int Degrees(poppler::page::orientation_enum orientation) {
  switch (orientation) {
    case poppler::page::landscape:
      return 90;
    case poppler::page::upside_down:
      return 180;
    case poppler::page::seascape:
      return 270;
    case poppler::page::portrait:
      break;
  }
  return 0;
}

bool IsName(QPDFObjectHandle object, const char* name) {
  return object.isName() && object.getName() == name;
}

double Pixels(QPDFObjectHandle image) {
  QPDFObjectHandle width = image.getDict().getKey("/Width");
  QPDFObjectHandle height = image.getDict().getKey("/Height");
  if (!width.isNumber() || !height.isNumber()) {
    return 0;
  }
  return std::max(width.getNumericValue(), 0.0) * std::max(height.getNumericValue(), 0.0);
}

// The entries of dictionary[key] when that is a dictionary.
std::map<std::string, QPDFObjectHandle> Entries(QPDFObjectHandle dictionary, const char* key) {
  QPDFObjectHandle entries = dictionary.getKey(key);
  return entries.isDictionary() ? entries.getDictAsMap() : std::map<std::string, QPDFObjectHandle>();
}

// Every image a page may draw, each once with its masks: through its
// resources and the forms, tiling patterns, Type 3 fonts and soft-mask groups
// they name, and through its annotations' appearances.
std::vector<QPDFObjectHandle> ImagesOf(QPDFPageObjectHelper page) {
  std::vector<QPDFObjectHandle> images;
  std::vector<QPDFObjectHandle> resources{page.getAttribute("/Resources", false)};
  std::set<QPDFObjGen> seen;
  const auto firstVisit = [&seen](QPDFObjectHandle object) {
    return !object.isIndirect() || seen.insert(object.getObjGen()).second;
  };
  const auto addForm = [&](QPDFObjectHandle form) {
    if (form.isStream() && firstVisit(form)) {
      resources.push_back(form.getDict().getKey("/Resources"));
    }
  };
  const auto addImage = [&](QPDFObjectHandle image) {
    if (image.isStream() && firstVisit(image)) {
      images.push_back(image);
      for (const char* key : {"/SMask", "/Mask"}) {
        QPDFObjectHandle mask = image.getDict().getKey(key);
        if (mask.isStream() && firstVisit(mask)) {
          images.push_back(mask);
        }
      }
    }
  };

  QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
  for (QPDFObjectHandle annot : annots.isArray() ? annots.getArrayAsVector() : std::vector<QPDFObjectHandle>()) {
    QPDFObjectHandle appearances = annot.isDictionary() ? annot.getKey("/AP") : QPDFObjectHandle::newNull();
    if (!appearances.isDictionary()) {
      continue;
    }
    for (const char* kind : {"/N", "/R", "/D"}) {
      QPDFObjectHandle appearance = appearances.getKey(kind);
      if (appearance.isStream()) {
        addForm(appearance);
      } else if (appearance.isDictionary()) {
        for (const auto& [state, form] : appearance.getDictAsMap()) {
          addForm(form);
        }
      }
    }
  }

  while (!resources.empty()) {
    QPDFObjectHandle dictionary = resources.back();
    resources.pop_back();
    if (!dictionary.isDictionary() || !firstVisit(dictionary)) {
      continue;
    }
    for (auto& [name, xobject] : Entries(dictionary, "/XObject")) {
      QPDFObjectHandle subtype = xobject.isStream() ? xobject.getDict().getKey("/Subtype") : xobject;
      if (IsName(subtype, "/Image")) {
        addImage(xobject);
      } else if (IsName(subtype, "/Form")) {
        addForm(xobject);
      }
    }
    for (auto& [name, pattern] : Entries(dictionary, "/Pattern")) {
      addForm(pattern);
    }
    for (auto& [name, font] : Entries(dictionary, "/Font")) {
      if (font.isDictionary() && IsName(font.getKey("/Subtype"), "/Type3")) {
        resources.push_back(font.getKey("/Resources"));
      }
    }
    for (auto& [name, state] : Entries(dictionary, "/ExtGState")) {
      QPDFObjectHandle softMask = state.isDictionary() ? state.getKey("/SMask") : state;
      if (softMask.isDictionary()) {
        addForm(softMask.getKey("/G"));
      }
    }
  }
  return images;
}

// Makes an image one grey pixel, masks and decoding gone: what poppler draws
// in its place costs nothing and shows where the image is.
void ReplaceByGreyPixel(QPDFObjectHandle image) {
  image.replaceStreamData(std::string(1, '\xc0'), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  QPDFObjectHandle dictionary = image.getDict();
  for (const char* key : {"/SMask", "/Mask", "/Decode", "/ImageMask", "/SMaskInData", "/Alternates"}) {
    dictionary.removeKey(key);
  }
  dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(1));
  dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(1));
  dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
}

}  // namespace

// The image budget of each page, checked on its first render through qpdf
// reading the same bytes as poppler.
class RenderSource::ImageBudget {
public:
  ImageBudget(const std::string& bytes, const std::optional<std::string>& password, int pageCount)
      : pageCount_(pageCount) {
    try {
      objects_.setSuppressWarnings(true);
      objects_.processMemoryFile("the document", bytes.data(), bytes.size(), password ? password->c_str() : nullptr);
      readable_ = true;
    } catch (const std::exception&) {
      // poppler reads what qpdf does not: its pages render as they are.
    }
  }

  // Page `index` alone with grey stand-ins for its largest images, as poppler
  // reads it; nullptr when the page's images are within the budget. Raises
  // kErrGeneral when they are not and no copy could be made.
  const poppler::document* StandInFor(int index) {
    const auto [verdict, first] = verdicts_.try_emplace(index);
    if (first && readable_) {
      Judge(index, verdict->second);
    }
    if (!verdict->second.overBudget) {
      return nullptr;
    }
    if (!verdict->second.document) {
      throw host::HostError(host::kErrGeneral, "page " + std::to_string(index + 1) +
                                                   " cannot be displayed: its images are too large to render");
    }
    return verdict->second.document.get();
  }

private:
  struct Verdict {
    bool overBudget = false;
    std::string bytes;  // the stand-in page, which the document reads from
    std::unique_ptr<poppler::document> document;
  };
  using Images = std::vector<std::pair<double, QPDFObjectHandle>>;  // pixels, image

  static bool IsPage(QPDFObjectHandle kid) {
    return kid.isDictionary() && (IsName(kid.getKey("/Type"), "/Page") || !kid.hasKey("/Kids"));
  }

  // The page found the way a reader looking for one page finds it: down the
  // tree, skipping the subtrees before it by their /Count, so that only a few
  // objects are read (qpdf reads some tens of thousands a second). A null
  // handle where the counts do not lead to a page.
  QPDFObjectHandle Descend(int index) {
    QPDFObjectHandle node = objects_.getRoot().getKey("/Pages");
    std::set<QPDFObjGen> visited;
    int skip = index;
    while (node.isDictionary() && (!node.isIndirect() || visited.insert(node.getObjGen()).second)) {
      QPDFObjectHandle kids = node.getKey("/Kids");
      QPDFObjectHandle count = node.getKey("/Count");
      if (!kids.isArray()) {
        break;
      }
      // A node counting as many pages as it has kids holds pages only (a
      // flat tree, as the engine writes it): the page is the kid at its place.
      if (count.isInteger() && count.getIntValue() == kids.getArrayNItems() && skip < kids.getArrayNItems()) {
        QPDFObjectHandle kid = kids.getArrayItem(skip);
        if (IsPage(kid)) {
          return kid;
        }
      }
      QPDFObjectHandle below;
      for (QPDFObjectHandle kid : kids.getArrayAsVector()) {
        if (IsPage(kid)) {
          if (skip-- == 0) {
            return kid;
          }
          continue;
        }
        QPDFObjectHandle kidCount = kid.isDictionary() ? kid.getKey("/Count") : QPDFObjectHandle::newNull();
        if (!kidCount.isInteger() || kidCount.getIntValue() < 0) {
          continue;
        }
        if (skip < kidCount.getIntValue()) {
          below = kid;
          break;
        }
        skip -= kidCount.getIntValueAsInt();
      }
      node = below;
    }
    return {};
  }

  static Images ImagesWithPixels(QPDFObjectHandle page, double& total) {
    Images images;
    total = 0;
    for (QPDFObjectHandle& image : ImagesOf(page)) {
      images.emplace_back(Pixels(image), std::move(image));
      total += images.back().first;
    }
    return images;
  }

  void Judge(int index, Verdict& verdict) {
    QPDFObjectHandle page;
    Images images;
    double total = 0;
    try {
      page = Descend(index);
      if (page.isInitialized()) {
        images = ImagesWithPixels(page, total);
        if (total <= kMaxImagePixels) {
          return;
        }
      }
      // Over the budget, or the counts lead nowhere: the page poppler renders
      // is the index-th of the whole tree, kids in order, which the copy below
      // reads anyway.
      const std::vector<QPDFObjectHandle>& all = objects_.getAllPages();
      if (static_cast<int>(all.size()) != pageCount_) {
        // Which page poppler means is unknown. The one the counts lead to is
        // too large to render as it is (or there is none: nothing is known).
        verdict.overBudget = page.isInitialized();
        return;
      }
      if (!page.isInitialized() || all[static_cast<std::size_t>(index)].getObjGen() != page.getObjGen()) {
        page = all[static_cast<std::size_t>(index)];
        images = ImagesWithPixels(page, total);
      }
    } catch (const std::exception&) {
      // Objects qpdf cannot read: poppler renders the page as it finds it.
      return;
    }
    verdict.overBudget = total > kMaxImagePixels;
    if (verdict.overBudget) {
      verdict.document = StandIn(page, std::move(images), total, verdict.bytes);
    }
  }

  // poppler's document of the page alone, its largest images replaced until
  // the rest fit the budget; nullptr when it cannot be made. Only the page is
  // copied, so that writing it costs what the page holds; links to other
  // pages become nulls, which poppler ignores. The images are replaced in the
  // copy: other pages share them as they are.
  static std::unique_ptr<poppler::document> StandIn(QPDFObjectHandle page, Images images, double total,
                                                    std::string& bytes) {
    try {
      QPDF single;
      single.emptyPDF();
      QPDFPageDocumentHelper(single).addPage(QPDFPageObjectHelper(page), false);
      std::sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (auto& [pixels, image] : images) {
        if (total <= kMaxImagePixels) {
          break;
        }
        total -= pixels;
        // The copy the copied page already refers to.
        ReplaceByGreyPixel(single.copyForeignObject(image));
      }
      Pl_String output("stand-in page", nullptr, bytes);
      QPDFWriter writer(single);
      writer.setOutputPipeline(&output);
      writer.setObjectStreamMode(qpdf_o_disable);
      writer.setDecodeLevel(qpdf_dl_none);
      writer.write();
      std::unique_ptr<poppler::document> document(
          poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
      return document && document->pages() == 1 ? std::move(document) : nullptr;
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  int pageCount_;
  QPDF objects_;
  bool readable_ = false;
  std::unordered_map<int, Verdict> verdicts_;
};

RenderSource::RenderSource(Key, std::string bytes, std::optional<std::string> password)
    : bytes_(std::move(bytes)), password_(std::move(password)) {}

RenderSource::~RenderSource() = default;

std::shared_ptr<RenderSource> RenderSource::FromFile(const std::string& path,
                                                     const std::optional<std::string>& password) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw host::HostError(host::kErrFileOpen,
                          "cannot open " + Quoted(path) + ": " +
                              (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file"));
  }
  std::ifstream file(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.good() && !file.eof()) {
    throw host::HostError(host::kErrFileRead, "cannot read " + Quoted(path) + ": " + std::strerror(errno));
  }
  return Load(std::move(bytes), password, Quoted(path));
}

std::shared_ptr<RenderSource> RenderSource::FromBytes(std::string bytes, const std::optional<std::string>& password) {
  return Load(std::move(bytes), password, "the document");
}

std::shared_ptr<RenderSource> RenderSource::Load(std::string bytes, const std::optional<std::string>& password,
                                                 const std::string& name) {
  auto source = std::make_shared<RenderSource>(Key{}, std::move(bytes), password);
  const std::string& data = source->bytes_;
  const std::string pass = password.value_or("");
  // poppler reads the buffer in place; it lives in the source beside the document.
  source->document_.reset(
      poppler::document::load_from_raw_data(data.data(), static_cast<int>(data.size()), pass, pass));
  if (!source->document_) {
    throw host::HostError(host::kErrBadPdf, "cannot display " + name + ": it is not a PDF file poppler can read");
  }
  if (source->document_->is_locked()) {
    throw host::HostError(host::kErrBadPassword, "cannot display " + name +
                                                     (password ? ": it is encrypted and the password is wrong"
                                                               : ": it is encrypted and needs a password"));
  }
  const int count = source->document_->pages();
  source->geometry_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const std::unique_ptr<poppler::page> page(source->document_->create_page(i));
    if (!page) {
      throw host::HostError(host::kErrBadPdf,
                            "cannot display " + name + ": page " + std::to_string(i + 1) + " cannot be read");
    }
    // poppler's crop box is already clipped to the media box, as it renders.
    // Its rectf keeps PDF's y upwards: top() is the lower edge, bottom() the upper.
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    source->geometry_.push_back({box.left(), box.top(), box.right(), box.bottom(), Degrees(page->orientation())});
  }
  return source;
}

const PageGeometry& RenderSource::Geometry(int index) const {
  if (index < 0 || index >= PageCount()) {
    throw host::HostError(host::kErrBadParameter, "no page " + std::to_string(index) +
                                                      " to display (the document has " + std::to_string(PageCount()) +
                                                      " pages)");
  }
  return geometry_[static_cast<std::size_t>(index)];
}

Raster RenderSource::RenderPage(int index, double scale) const {
  const PageGeometry& geometry = Geometry(index);
  const double pixels = geometry.DisplayWidth() * scale * geometry.DisplayHeight() * scale;
  if (!(scale > 0) || !std::isfinite(scale) || pixels > kMaxPixels) {
    throw host::HostError(host::kErrBadParameter,
                          "cannot render page " + std::to_string(index + 1) + " at scale " + std::to_string(scale));
  }
  return Render(index, scale, -1, -1, -1, -1);
}

Raster RenderSource::RenderPart(int index, double scale, int x, int y, int width, int height) const {
  const PageGeometry& geometry = Geometry(index);
  const bool valid = scale > 0 && std::isfinite(scale) && x >= 0 && y >= 0 && width > 0 && height > 0 &&
                     static_cast<double>(width) * height <= kMaxPixels;
  // poppler wants the part inside the page.
  const double pageWidth = std::round(geometry.DisplayWidth() * scale);
  const double pageHeight = std::round(geometry.DisplayHeight() * scale);
  if (!valid || x >= pageWidth || y >= pageHeight) {
    throw host::HostError(host::kErrBadParameter, "cannot render that part of page " + std::to_string(index + 1) +
                                                      " at scale " + std::to_string(scale));
  }
  return Render(index, scale, x, y, static_cast<int>(std::min<double>(width, pageWidth - x)),
                static_cast<int>(std::min<double>(height, pageHeight - y)));
}

Raster RenderSource::Render(int index, double scale, int x, int y, int width, int height) const {
  if (!imageBudget_) {
    imageBudget_ = std::make_unique<ImageBudget>(bytes_, password_, PageCount());
  }
  // A page with huge images goes to poppler with stand-ins for them.
  const poppler::document* standIn = imageBudget_->StandInFor(index);
  const std::unique_ptr<poppler::page> page(standIn != nullptr ? standIn->create_page(0)
                                                               : document_->create_page(index));
  MakeSharedColourProfiles();
  poppler::page_renderer renderer;
  renderer.set_paper_color(0xffffffff);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  const double dpi = 72.0 * scale;
  const poppler::image image =
      page ? renderer.render_page(page.get(), dpi, dpi, x, y, width, height) : poppler::image();
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) {
    throw host::HostError(host::kErrGeneral, "poppler could not render page " + std::to_string(index + 1));
  }

  Raster raster;
  raster.width = image.width();
  raster.height = image.height();
  raster.stride = raster.width * 4;
  raster.pixels.resize(static_cast<std::size_t>(raster.stride) * static_cast<std::size_t>(raster.height));
  for (int row = 0; row < raster.height; ++row) {
    std::memcpy(raster.pixels.data() + static_cast<std::ptrdiff_t>(row) * raster.stride,
                image.const_data() + static_cast<std::ptrdiff_t>(row) * image.bytes_per_row(),
                static_cast<std::size_t>(raster.stride));
  }
  return raster;
}

}  // namespace pdf
