/*
 * Turns PDF font dictionaries into the numbers needed to follow shown text: a width for each code,
 * plus ascent and descent. LoadMetrics reads them from the dictionary and, for a simple font
 * without /Widths, turns to LoadAfm, which parses an AFM file, and AfmWidths, which leads codes to
 * that file's glyphs through the encoding. FontMetrics::Advance then sums the widths of a string.
 * Parsed AFM files and widths per encoding are shared by the whole process in static caches, each
 * behind its own mutex; FontCache keeps finished metrics per font and takes no lock.
 */
#include "pdf/ContentFonts.h"

#include "pdf/ContentModel.h"

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace pdf::content {
namespace {

// One parsed AFM file. Widths stay in the file's thousandths of the font size, while ascent and
// descent are already divided by 1000. The defaults hold when the file yields neither.
struct Afm {
  std::unordered_map<int, double> byCode;  // the font's built-in encoding
  std::unordered_map<int, std::string> nameByCode;
  // Also holds glyphs that have no built-in code, so that an encoding can still reach them by
  // name.
  std::unordered_map<std::string, double> byName;
  double ascent = 0.8;
  double descent = -0.2;
};

// The URW fonts are metric-compatible with the standard 14.
const char* AfmFile(const std::string& base) {
  // Names must match exactly, including case and the comma in "Arial,Bold". Any other name gives
  // null, and LoadMetrics then leaves the font at its missing width.
  static const std::pair<const char*, const char*> kFiles[] = {
      {"Helvetica", "NimbusSans-Regular"},
      {"Helvetica-Bold", "NimbusSans-Bold"},
      {"Helvetica-Oblique", "NimbusSans-Italic"},
      {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
      {"Times-Roman", "NimbusRoman-Regular"},
      {"Times-Bold", "NimbusRoman-Bold"},
      {"Times-Italic", "NimbusRoman-Italic"},
      {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
      {"Courier", "NimbusMonoPS-Regular"},
      {"Courier-Bold", "NimbusMonoPS-Bold"},
      {"Courier-Oblique", "NimbusMonoPS-Italic"},
      {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
      {"Symbol", "StandardSymbolsPS"},
      {"ZapfDingbats", "D050000L"},
      // Common aliases.
      {"Arial", "NimbusSans-Regular"},
      {"Arial,Bold", "NimbusSans-Bold"},
      {"TimesNewRoman", "NimbusRoman-Regular"},
      {"CourierNew", "NimbusMonoPS-Regular"},
  };
  for (const auto& [name, file] : kFiles) {
    if (base == name) {
      return file;
    }
  }
  return nullptr;
}

// The returned pointer stays valid for the life of the process, since entries are never removed.
// AfmWidths relies on this when it uses the address as part of its cache key.
const Afm* LoadAfm(const std::string& base) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::unique_ptr<Afm>> cache;
  const char* file = AfmFile(base);
  if (file == nullptr) {
    return nullptr;
  }
  // Held while the file is read as well, so a second thread asking for the same font waits for the
  // complete metrics instead of seeing a half-filled entry.
  std::lock_guard lock(mutex);
  // Keyed by file rather than by font name, so "Arial" and "Helvetica" share one parsed Afm.
  auto& slot = cache[file];
  // The slot is null only on the first request for a file. If the file cannot be opened, the loop
  // below reads nothing and the empty Afm stays cached, so later calls do not try the disk again.
  if (!slot) {
    slot = std::make_unique<Afm>();
    std::ifstream in(std::string("/usr/share/fonts/type1/urw-base35/") + file + ".afm");
    std::string line;
    double ascender = 0, descender = 0;
    double bboxBottom = 0, bboxTop = 0;
    std::optional<double> top_d, bottom_p;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string key;
      words >> key;
      if (key == "Ascender") {
        words >> ascender;
      } else if (key == "Descender") {
        words >> descender;
      } else if (key == "FontBBox") {
        double ignore = 0;
        // The box is given as left, bottom, right, top; only the vertical pair is kept.
        words >> ignore >> bboxBottom >> ignore >> bboxTop;
      } else if (key == "C") {
        // A glyph line such as "C 65 ; WX 600 ; N A ; B 10 0 590 700 ;" gives code 65, width 600,
        // name "A", bottom 0 and top 700. The semicolons are read as tokens of their own and match
        // no branch.
        int code = -1;
        double width = 0;
        std::string name;
        words >> code;
        std::string token;
        double bottom = 0, top = 0;
        while (words >> token) {
          if (token == "WX") {
            words >> width;
          } else if (token == "N") {
            words >> name;
          } else if (token == "B") {
            double ignore = 0;
            words >> ignore >> bottom >> ignore >> top;
          }
        }
        // Code -1 marks a glyph outside the built-in encoding; it is recorded by name only.
        if (code >= 0) {
          slot->byCode[code] = width;
          slot->nameByCode[code] = name;
        }
        if (!name.empty()) {
          slot->byName[name] = width;
        }
        if (name == "d") {
          top_d = top;
        } else if (name == "p") {
          bottom_p = bottom;
        }
      }
    }
    // The URW metrics leave Ascender and Descender at 0; the ascender is the top
    // of "d" and the descender the bottom of "p", or the font box for fonts
    // without them.
    if (ascender == 0 && descender == 0) {
      // The two glyphs are used as a pair: if either is missing, both values come from the font
      // box, so that they are never mixed from two sources.
      ascender = top_d && bottom_p ? *top_d : bboxTop;
      descender = top_d && bottom_p ? *bottom_p : bboxBottom;
    }
    // Both are still 0 when nothing usable was read, and the defaults of Afm then stand. Otherwise
    // a top of 700 becomes an ascent of 0.7.
    if (ascender != 0 || descender != 0) {
      slot->ascent = ascender / 1000;
      slot->descent = descender / 1000;
    }
  }
  return slot.get();
}

// Glyph names of WinAnsiEncoding from code 32 up; nullptr where it has none.
const char* WinAnsiName(int code) {
  static const char* const kAscii[95] = {
      "space",       "exclam",
      "quotedbl",    "numbersign",
      "dollar",      "percent",
      "ampersand",   "quotesingle",
      "parenleft",   "parenright",
      "asterisk",    "plus",
      "comma",       "hyphen",
      "period",      "slash",
      "zero",        "one",
      "two",         "three",
      "four",        "five",
      "six",         "seven",
      "eight",       "nine",
      "colon",       "semicolon",
      "less",        "equal",
      "greater",     "question",
      "at",          "A",
      "B",           "C",
      "D",           "E",
      "F",           "G",
      "H",           "I",
      "J",           "K",
      "L",           "M",
      "N",           "O",
      "P",           "Q",
      "R",           "S",
      "T",           "U",
      "V",           "W",
      "X",           "Y",
      "Z",           "bracketleft",
      "backslash",   "bracketright",
      "asciicircum", "underscore",
      "grave",       "a",
      "b",           "c",
      "d",           "e",
      "f",           "g",
      "h",           "i",
      "j",           "k",
      "l",           "m",
      "n",           "o",
      "p",           "q",
      "r",           "s",
      "t",           "u",
      "v",           "w",
      "x",           "y",
      "z",           "braceleft",
      "bar",         "braceright",
      "asciitilde",
  };
  // Starts at code 128, so code 160 is entry 32, a second "space", and code 173 is entry 45, a
  // second "hyphen".
  static const char* const kHigh[128] = {
      "Euro",
      nullptr,
      "quotesinglbase",
      "florin",
      "quotedblbase",
      "ellipsis",
      "dagger",
      "daggerdbl",
      "circumflex",
      "perthousand",
      "Scaron",
      "guilsinglleft",
      "OE",
      nullptr,
      "Zcaron",
      nullptr,
      nullptr,
      "quoteleft",
      "quoteright",
      "quotedblleft",
      "quotedblright",
      "bullet",
      "endash",
      "emdash",
      "tilde",
      "trademark",
      "scaron",
      "guilsinglright",
      "oe",
      nullptr,
      "zcaron",
      "Ydieresis",
      "space",
      "exclamdown",
      "cent",
      "sterling",
      "currency",
      "yen",
      "brokenbar",
      "section",
      "dieresis",
      "copyright",
      "ordfeminine",
      "guillemotleft",
      "logicalnot",
      "hyphen",
      "registered",
      "macron",
      "degree",
      "plusminus",
      "twosuperior",
      "threesuperior",
      "acute",
      "mu",
      "paragraph",
      "periodcentered",
      "cedilla",
      "onesuperior",
      "ordmasculine",
      "guillemotright",
      "onequarter",
      "onehalf",
      "threequarters",
      "questiondown",
      "Agrave",
      "Aacute",
      "Acircumflex",
      "Atilde",
      "Adieresis",
      "Aring",
      "AE",
      "Ccedilla",
      "Egrave",
      "Eacute",
      "Ecircumflex",
      "Edieresis",
      "Igrave",
      "Iacute",
      "Icircumflex",
      "Idieresis",
      "Eth",
      "Ntilde",
      "Ograve",
      "Oacute",
      "Ocircumflex",
      "Otilde",
      "Odieresis",
      "multiply",
      "Oslash",
      "Ugrave",
      "Uacute",
      "Ucircumflex",
      "Udieresis",
      "Yacute",
      "Thorn",
      "germandbls",
      "agrave",
      "aacute",
      "acircumflex",
      "atilde",
      "adieresis",
      "aring",
      "ae",
      "ccedilla",
      "egrave",
      "eacute",
      "ecircumflex",
      "edieresis",
      "igrave",
      "iacute",
      "icircumflex",
      "idieresis",
      "eth",
      "ntilde",
      "ograve",
      "oacute",
      "ocircumflex",
      "otilde",
      "odieresis",
      "divide",
      "oslash",
      "ugrave",
      "uacute",
      "ucircumflex",
      "udieresis",
      "yacute",
      "thorn",
      "ydieresis",
  };
  // Code 127 falls between the two tables and has no name, like the control codes below 32.
  if (code >= 32 && code < 127) {
    return kAscii[code - 32];
  }
  return code >= 128 && code < 256 ? kHigh[code - 128] : nullptr;
}

// Gives the name in the form AfmFile looks up, without the slash; empty when /BaseFont is missing
// or no name, which matches no AFM file.
std::string BaseFontOf(QPDFObjectHandle font) {
  QPDFObjectHandle base = font.getKey("/BaseFont");
  if (!base.isName()) {
    return {};
  }
  std::string name = base.getName().substr(1);
  // Drops the tag of an embedded subset, six characters and a plus: "ABCDEF+Helvetica" becomes
  // "Helvetica". Only the place of the plus is checked.
  if (name.size() > 7 && name[6] == '+') {
    name = name.substr(7);
  }
  return name;
}

// Lets a missing key, which reads as null, and a value of the wrong type both end in the fallback.
double Number(QPDFObjectHandle value, double fallback) {
  return value.isNumber() ? value.getNumericValue() : fallback;
}

}  // namespace

// With a width of 500, scale 0.001, font size 12, character spacing 1 and horizontal scaling 1,
// one glyph advances 500 * 0.001 * 12 + 1 = 7. Spacing is added after the font size is applied but
// before horizontal scaling, so `horizScale` stretches it too; it is a factor, with 1 meaning 100
// percent.
double FontMetrics::Advance(const std::string& bytes, double fontSize, double charSpace, double wordSpace,
                            double horizScale) const {
  double total = 0;
  if (twoByte) {
    // Codes are read high byte first, so the bytes 1 and 2 make 258. An odd byte at the end is
    // ignored, and word spacing is not applied, as PDF reserves it for the single-byte code 32.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const int cid = (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]);
      auto found = cidWidths.find(cid);
      const double w = found != cidWidths.end() ? found->second : defaultWidth;
      total += (w * scale * fontSize + charSpace) * horizScale;
    }
    return total;
  }
  for (const char ch : bytes) {
    // Without the cast, bytes above 127 could become negative indexes where char is signed.
    const auto code = static_cast<unsigned char>(ch);
    total += (widths[code] * scale * fontSize + charSpace + (code == 32 ? wordSpace : 0)) * horizScale;
  }
  return total;
}

namespace {

// Widths by code of a standard font under an encoding, NaN where the encoding
// names no glyph of the font. Codes name glyphs through the encoding: the
// built-in one (the metrics' own codes) or WinAnsi, then any differences. Every
// page that shows text in the font asks again, so answers are kept.
std::array<double, 256> AfmWidths(const Afm& afm, QPDFObjectHandle encoding) {
  // /Encoding may be a name, which is the base itself, or a dictionary that holds one. Whatever is
  // not WinAnsi here, a missing base included, starts from the font's built-in codes.
  QPDFObjectHandle base = encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : encoding;
  const bool winAnsi = base.isName() && base.getName() == "/WinAnsiEncoding";
  // The differences as codes and names, which with the base encoding decide
  // the answer.
  std::vector<std::pair<int, std::string>> differences;
  QPDFObjectHandle list = encoding.isDictionary() ? encoding.getKey("/Differences") : QPDFObjectHandle::newNull();
  if (list.isArray()) {
    // A number sets the code for the next name, and each name moves it on by one: [65 /B /C 97 /d]
    // maps 65 to B, 66 to C and 97 to d. Names that land outside 0 to 255 are dropped but still
    // counted.
    int code = 0;
    for (QPDFObjectHandle item : list.aitems()) {
      if (item.isNumber()) {
        code = static_cast<int>(item.getNumericValue());
      } else if (item.isName()) {
        if (code >= 0 && code < 256) {
          differences.emplace_back(code, item.getName().substr(1));
        }
        ++code;
      }
    }
  }
  using Key = std::tuple<const Afm*, bool, std::vector<std::pair<int, std::string>>>;
  static std::mutex mutex;
  static std::map<Key, std::array<double, 256>> cache;
  Key key{&afm, winAnsi, std::move(differences)};
  std::lock_guard lock(mutex);
  if (auto found = cache.find(key); found != cache.end()) {
    return found->second;
  }
  // Later steps overwrite earlier ones, so the base encoding has to be filled in before the
  // differences.
  std::array<std::string, 256> names;
  if (winAnsi) {
    for (int code = 0; code < 256; ++code) {
      if (const char* name = WinAnsiName(code)) {
        names[static_cast<std::size_t>(code)] = name;
      }
    }
  } else {
    for (const auto& [code, name] : afm.nameByCode) {
      if (code >= 0 && code < 256) {
        names[static_cast<std::size_t>(code)] = name;
      }
    }
  }
  // Read back from the key because `differences` was moved into it. The codes were range-checked
  // when they were collected, so they index `names` directly.
  for (const auto& [code, name] : std::get<2>(key)) {
    names[static_cast<std::size_t>(code)] = name;
  }
  std::array<double, 256> widths;
  widths.fill(std::numeric_limits<double>::quiet_NaN());
  for (std::size_t code = 0; code < names.size(); ++code) {
    // A code without a name looks up the empty string, which LoadAfm never stores, and so stays
    // NaN. LoadMetrics can thus tell "no such glyph" from a glyph of width 0.
    auto found = afm.byName.find(names[code]);
    if (found != afm.byName.end()) {
      widths[code] = found->second;
    }
  }
  // Bounded: documents with their own encodings each add one.
  if (cache.size() >= 256) {
    // Clearing is harmless to callers, since widths are handed out by value.
    cache.clear();
  }
  cache.emplace(std::move(key), widths);
  return widths;
}

}  // namespace

// A font that is no dictionary gives the default metrics, with all widths 0. Sources are read from
// weakest to strongest, so that a later one overwrites what an earlier one set.
FontMetrics LoadMetrics(QPDFObjectHandle font) {
  FontMetrics m;
  if (!font.isDictionary()) {
    return m;
  }
  QPDFObjectHandle subtype = font.getKey("/Subtype");
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
  if (subtype.isName() && subtype.getName() == "/Type0") {
    m.twoByte = true;
    m.defaultWidth = 1000;
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    QPDFObjectHandle cid = descendants.isArray() && descendants.getArrayNItems() > 0 ? descendants.getArrayItem(0)
                                                                                     : QPDFObjectHandle::newNull();
    if (cid.isDictionary()) {
      m.defaultWidth = Number(cid.getKey("/DW"), 1000);
      // A Type0 font keeps its descriptor on the descendant, so this replaces the one looked up on
      // the outer dictionary.
      descriptor = cid.getKey("/FontDescriptor");
      QPDFObjectHandle w = cid.getKey("/W");
      if (w.isArray()) {
        const int n = w.getArrayNItems();
        // Entries come in two shapes, so each branch advances `i` itself. [10 [500 600] 20 22 700]
        // gives CID 10 a width of 500, CID 11 one of 600, and CIDs 20 to 22 one of 700. An entry
        // of neither shape ends the loop, and the widths read so far are kept.
        for (int i = 0; i < n;) {
          QPDFObjectHandle first = w.getArrayItem(i);
          QPDFObjectHandle second = w.getArrayItem(i + 1);
          if (!first.isNumber()) {
            break;
          }
          const int start = static_cast<int>(first.getNumericValue());
          if (second.isArray()) {
            const int count = second.getArrayNItems();
            for (int k = 0; k < count; ++k) {
              m.cidWidths[start + k] = Number(second.getArrayItem(k), m.defaultWidth);
            }
            i += 2;
          } else if (second.isNumber() && i + 2 < n) {
            const int last = static_cast<int>(second.getNumericValue());
            const double width = Number(w.getArrayItem(i + 2), m.defaultWidth);
            // A range fills at most 65536 entries, as many as two-byte codes can name, so a huge
            // end value cannot make the map grow without bound.
            for (int c = start; c <= last && c - start < 65536; ++c) {
              m.cidWidths[c] = width;
            }
            i += 3;
          } else {
            break;
          }
        }
      }
    }
  } else {
    if (subtype.isName() && subtype.getName() == "/Type3") {
      QPDFObjectHandle fm = font.getKey("/FontMatrix");
      // Type3 widths are in the font's own glyph space: with a first matrix entry of 0.01, a width
      // of 50 is half the font size. Other simple fonts keep the default of 0.001.
      m.scale = fm.isArray() && fm.getArrayNItems() > 0 ? Number(fm.getArrayItem(0), 0.001) : 0.001;
    }
    QPDFObjectHandle widths = font.getKey("/Widths");
    const double missing = descriptor.isDictionary() ? Number(descriptor.getKey("/MissingWidth"), 0) : 0;
    // Filled first, so that codes outside /FirstChar and /Widths, or without a glyph in the AFM
    // file, keep the missing width.
    m.widths.fill(missing);
    if (widths.isArray()) {
      const int first = static_cast<int>(Number(font.getKey("/FirstChar"), 0));
      const int n = widths.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        const int code = first + i;
        if (code >= 0 && code < 256) {
          m.widths[static_cast<std::size_t>(code)] = Number(widths.getArrayItem(i), missing);
        }
      }
    } else if (const Afm* afm = LoadAfm(BaseFontOf(font))) {
      // Reached only without a /Widths array: widths given in the document win over the standard
      // metrics.
      const std::array<double, 256> known = AfmWidths(*afm, font.getKey("/Encoding"));
      for (std::size_t code = 0; code < known.size(); ++code) {
        if (!std::isnan(known[code])) {
          m.widths[code] = known[code];
        }
      }
      m.ascent = afm->ascent;
      m.descent = afm->descent;
    }
  }
  if (descriptor.isDictionary()) {
    const double ascent = Number(descriptor.getKey("/Ascent"), 0);
    const double descent = Number(descriptor.getKey("/Descent"), 0);
    // Both at 0 count as not given, so the values from the AFM file or the defaults stay. One
    // value that is not 0 is enough to replace both.
    if (ascent != 0 || descent != 0) {
      m.ascent = ascent / 1000;
      m.descent = descent / 1000;
    }
  }
  return m;
}

// Indirect fonts are keyed by object number and generation, which identify a font only within one
// document. Direct ones are keyed by their written-out text, so equal dictionaries share an entry.
// The metrics sit behind unique_ptr, so the returned reference stays valid as more fonts are
// added, for as long as the cache lives.
const FontMetrics& FontCache::Get(QPDFObjectHandle font) {
  if (!font.isDictionary()) {
    return none_;
  }
  // Direct font dictionaries have no identity; they are measured each time.
  auto& slot = font.isIndirect() ? byObject_[font.getObjGen()] : byText_[font.unparse()];
  if (!slot) {
    slot = std::make_unique<FontMetrics>(LoadMetrics(font));
  }
  return *slot;
}

// Measures the font afresh on each call, without a FontCache. `fontSize` comes after the spacings
// here but before them in Advance.
double StringWidth(QPDFObjectHandle font, const std::string& bytes, double charSpace, double wordSpace, double fontSize,
                   double horizScale) {
  return LoadMetrics(font).Advance(bytes, fontSize, charSpace, wordSpace, horizScale);
}

// Gives 0.8 and -0.2 when neither a descriptor nor an AFM file supplies values, a null font
// included.
std::pair<double, double> FontExtent(QPDFObjectHandle font) {
  const FontMetrics m = LoadMetrics(font);
  return {m.ascent, m.descent};
}

// Unlike BaseFontOf, this keeps a subset tag, and it falls back to the resource name exactly as
// passed.
std::string FontBaseName(QPDFObjectHandle font, const std::string& resourceName) {
  if (font.isDictionary()) {
    QPDFObjectHandle base = font.getKey("/BaseFont");
    if (base.isName()) {
      return base.getName().substr(1);
    }
  }
  return resourceName;
}

}  // namespace pdf::content
