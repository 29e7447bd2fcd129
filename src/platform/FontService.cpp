// Font service on fontconfig (families, face matching with lang=ja and our aliases) and FreeType
// (coverage, widths, monochrome text); fonts and glyphs are cached so a message costs little.
#include "platform/FontService.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Encoding.h"

namespace kestra {

namespace {

constexpr const char* kConfFileName = "kestra-fonts.conf";

// Windows face names that scenarios use; listed as installed when our aliases resolve them.
constexpr const char* kWindowsFaceNames[] = {
    "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝",
    "MS Gothic",     "MS PGothic",      "MS Mincho", "MS PMincho",
};

// Italic is a shear of about 12 degrees (16.16 fixed point), as GDI's simulated italic.
constexpr FT_Fixed kItalicShear = 0x3666;
// Fonts no longer selected anywhere stay open this long, so the next block or message that
// asks for the same description finds its glyphs already rendered.
constexpr size_t kIdleFontsKept = 24;
// Rendered bitmaps one font keeps at most; past it the font starts its cache afresh. A message
// needs a few hundred kilobytes even at large sizes; a script that asks for huge type must not
// make the cache grow without end.
constexpr size_t kGlyphCacheBytes = 2u << 20;

bool FileExists(const std::string& path) {
  return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::string ExecutableDir() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The shipped alias file: beside the binaries (build tree and installed game) or in the installed
// share folder. Without one the copy compiled into the engine is used.
std::string LocateConfFile() {
  if (const char* env = std::getenv("KESTRA_FONT_CONF"); env && FileExists(env)) return env;
  std::string dir = ExecutableDir();
  if (!dir.empty()) {
    for (const char* rel : {"/fonts/", "/../fonts/", "/../share/kestra/fonts/"}) {
      std::string candidate = dir + rel + kConfFileName;
      if (FileExists(candidate)) return candidate;
    }
  }
  return {};
}

constexpr char kBuiltInAliases[] =
#include "platform/FontAliases.inc"
    ;

struct OutlineDeleter {
  void operator()(FT_GlyphRec_* glyph) const { FT_Done_Glyph(glyph); }
};

// One character of one font. Each path renders only the bitmap it draws with, when it first
// needs it: a message on the plain path never pays for coverage, nor the other way round.
struct Glyph {
  ABC abc;
  // The outline as drawn (bold and italic applied); null for a blank.
  std::unique_ptr<FT_GlyphRec_, OutlineDeleter> outline;
  // Coverage bitmap as the outline query hands it out: rows of grayPitch bytes, values 0..64.
  bool grayDone = false;
  GLYPHMETRICS metrics;
  std::vector<std::uint8_t> gray;
  unsigned grayPitch = 0;
  // Monochrome bitmap for text output: one byte (0 or 1) per pixel.
  bool monoDone = false;
  std::vector<std::uint8_t> mono;
  int monoLeft = 0, monoTop = 0, monoWidth = 0, monoRows = 0;
};

struct FaceFile {
  FT_Face face = nullptr;
};

std::string FontKey(const LOGFONTA& d);

struct MatchKey {
  std::string face;
  bool bold;
  bool italic;
  bool operator<(const MatchKey& o) const {
    return std::tie(face, bold, italic) < std::tie(o.face, o.bold, o.italic);
  }
};

struct MatchResult {
  std::string file;
  int index = 0;
  std::string family;
};

}  // namespace

class Font {
 public:
  LOGFONTA description;
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  int xPixels = 0, yPixels = 0;
  bool embolden = false;
  bool shear = false;
  int ascent = 0, descent = 0;
  int refs = 0;
  std::unordered_map<unsigned, Glyph> glyphs;
  size_t cachedBytes = 0;

  ~Font() {
    if (size) FT_Done_Size(size);
  }
  Glyph* GetGlyph(unsigned code);
  // The glyph with its coverage or its monochrome bitmap rendered.
  const Glyph* GrayGlyph(unsigned code);
  const Glyph* MonoGlyph(unsigned code);

 private:
  void Load(unsigned code, Glyph& g);
};

namespace {

class FontLibrary {
 public:
  // Never destroyed: the engine's subsystems are static objects too, and one of them may still
  // release a font while the program's statics are torn down, in whatever order that happens.
  static FontLibrary& Get() {
    static FontLibrary* library = new FontLibrary;
    return *library;
  }

  bool Ready() const { return ft != nullptr && config != nullptr; }
  FcConfig* Config() const { return config; }
  const std::string& ConfPath() const { return confPath; }

  char32_t Unicode(unsigned code) {
    if (code > 0xFFFF) return 0;
    if (unicodeTable.empty()) unicodeTable.assign(0x10000, 0xFFFFFFFFu);
    std::uint32_t& slot = unicodeTable[code];
    if (slot == 0xFFFFFFFFu) {
      // One converter for the whole run of the program: opening one per character would cost
      // more than rendering the glyph.
      if (!toUnicodeOpened) {
        toUnicode = iconv_open("UTF-32LE", "CP932");
        toUnicodeOpened = true;
      }
      slot = 0;
      if (toUnicode != reinterpret_cast<iconv_t>(-1)) {
        char bytes[2];
        size_t inLeft = 0;
        if (code > 0xFF) {
          bytes[0] = static_cast<char>(code >> 8);
          bytes[1] = static_cast<char>(code & 0xFF);
          inLeft = 2;
        } else {
          bytes[0] = static_cast<char>(code);
          inLeft = 1;
        }
        unsigned char out[8];
        char* in = bytes;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(toUnicode, nullptr, nullptr, nullptr, nullptr);
        if (iconv(toUnicode, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            inLeft == 0 && sizeof out - outLeft == 4)
          slot = static_cast<std::uint32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                            (static_cast<std::uint32_t>(out[3]) << 24));
      }
    }
    return static_cast<char32_t>(slot);
  }

  const MatchResult* Match(const LOGFONTA& d) {
    std::string faceUtf8 = SjisToUtf8(std::string_view(d.lfFaceName, strnlen(d.lfFaceName, 32)));
    MatchKey key{faceUtf8, d.lfWeight >= 600, d.lfItalic != 0};
    auto it = matches.find(key);
    if (it != matches.end()) return &it->second;
    FcPattern* pattern = FcPatternCreate();
    if (!faceUtf8.empty())
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceUtf8.c_str()));
    // Without a Japanese language, fontconfig maps the Windows names to Latin fonts.
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    FcPatternAddInteger(pattern, FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    MatchResult m;
    if (found) {
      FcChar8* file = nullptr;
      FcChar8* family = nullptr;
      int index = 0;
      if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
        m.file = reinterpret_cast<const char*>(file);
      // The English family name when the font has one, so the answer reads the same in every
      // locale (fontconfig puts the locale's own name first).
      for (int n = 0; FcPatternGetString(found, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
        FcChar8* lang = nullptr;
        bool english = FcPatternGetString(found, FC_FAMILYLANG, n, &lang) == FcResultMatch &&
                       std::strcmp(reinterpret_cast<const char*>(lang), "en") == 0;
        if (n == 0 || english) m.family = reinterpret_cast<const char*>(family);
        if (english) break;
      }
      if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) m.index = index;
      FcPatternDestroy(found);
    }
    return &matches.emplace(key, std::move(m)).first->second;
  }

  FT_Face OpenFace(const std::string& file, int index) {
    auto key = std::make_pair(file, index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(ft, file.c_str(), index, &face) != 0) face = nullptr;
    if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    faces[key] = face;
    return face;
  }

  Font* Acquire(const LOGFONTA& d) {
    if (!Ready()) return nullptr;
    std::string key = FontKey(d);
    auto it = fonts.find(key);
    if (it != fonts.end()) {
      Font* font = it->second.get();
      if (font->refs == 0) idle.remove(font);
      ++font->refs;
      return font;
    }
    const MatchResult* m = Match(d);
    if (m->file.empty()) return nullptr;
    FT_Face face = OpenFace(m->file, m->index);
    if (!face) return nullptr;
    auto font = std::make_unique<Font>();
    font->description = d;
    font->face = face;
    if (FT_New_Size(face, &font->size) != 0) return nullptr;
    FT_Activate_Size(font->size);
    int height = d.lfHeight < 0 ? -d.lfHeight : d.lfHeight;
    if (height == 0) height = 16;
    height = std::min(height, 1000);
    int width = d.lfWidth < 0 ? -d.lfWidth : d.lfWidth;
    // A width of half the height is the face's own shape; others stretch it.
    int xPixels = (width == 0 || width == height / 2) ? height : std::min(width * 2, 2000);
    font->xPixels = xPixels;
    font->yPixels = height;
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xPixels), static_cast<FT_UInt>(height));
    // The match result claims bold for a regular face it wants emboldened; the face's own style
    // says what it really is.
    font->embolden = d.lfWeight >= 600 && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    font->shear = d.lfItalic != 0 && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    // The cell is exactly `height` rows: the ascent follows the face's own proportion.
    int asc = face->ascender, desc = -face->descender;
    if (FT_IS_SFNT(face) && asc + desc <= 0) asc = face->units_per_EM, desc = 0;
    int total = asc + desc > 0 ? asc + desc : 1;
    font->ascent = (height * asc + total / 2) / total;
    font->descent = height - font->ascent;
    font->refs = 1;
    Font* raw = font.get();
    fonts.emplace(std::move(key), std::move(font));
    return raw;
  }

  void Release(Font* font) {
    if (!font || font->refs <= 0) return;
    if (--font->refs > 0) return;
    idle.push_front(font);
    while (idle.size() > kIdleFontsKept) {
      Font* old = idle.back();
      idle.pop_back();
      fonts.erase(FontKey(old->description));
    }
  }

  // Every family name, with its font type, and the Windows names our aliases resolve.
  const std::map<std::string, unsigned>& Families() {
    if (familiesBuilt || !Ready()) return families;
    familiesBuilt = true;
    std::map<std::string, unsigned> utf8Families;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcBool scalable = FcTrue;
        FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable);
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n) {
          unsigned type = scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
          utf8Families.emplace(reinterpret_cast<const char*>(family), type);
        }
      }
      FcFontSetDestroy(set);
    }
    for (const char* name : kWindowsFaceNames) {
      FcPattern* p = FcPatternCreate();
      FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
      FcConfigSubstitute(config, p, FcMatchPattern);
      FcChar8* first = nullptr;
      if (FcPatternGetString(p, FC_FAMILY, 0, &first) == FcResultMatch) {
        std::string target = reinterpret_cast<const char*>(first);
        if (target != name && utf8Families.count(target))
          utf8Families.emplace(name, TRUETYPE_FONTTYPE);
      }
      FcPatternDestroy(p);
    }
    for (const auto& [utf8, type] : utf8Families) {
      std::string sjis = Utf8ToSjis(utf8);
      // A name that Shift-JIS cannot hold could never be asked for again by the engine.
      if (sjis.empty() || sjis.size() >= 32 || SjisToUtf8(sjis) != utf8) continue;
      families.emplace(sjis, type);
    }
    return families;
  }

  FT_Library Library() const { return ft; }

 private:
  FontLibrary() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    // Our aliases go in before the system's configuration (see the file's own comment).
    config = FcConfigCreate();
    if (config) {
      confPath = LocateConfFile();
      if (!confPath.empty() &&
          !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(confPath.c_str()),
                                FcFalse))
        confPath.clear();
      if (confPath.empty() &&
          FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kBuiltInAliases),
                                         FcFalse))
        confPath = "(built in)";
      // No name means the system's file (FONTCONFIG_FILE or fonts.conf), looked up through
      // this configuration: asking FcConfigFilename would build fontconfig's global one too.
      FcConfigParseAndLoad(config, nullptr, FcTrue);
      if (!FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        config = nullptr;
      }
    }
  }

  FT_Library ft = nullptr;
  FcConfig* config = nullptr;
  std::string confPath;
  std::vector<std::uint32_t> unicodeTable;
  iconv_t toUnicode = reinterpret_cast<iconv_t>(-1);
  bool toUnicodeOpened = false;
  std::map<MatchKey, MatchResult> matches;
  std::map<std::pair<std::string, int>, FT_Face> faces;
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts;
  std::list<Font*> idle;
  std::map<std::string, unsigned> families;
  bool familiesBuilt = false;
};

// Cache key of a description: every field, with the face name's bytes after its end cleared.
std::string FontKey(const LOGFONTA& d) {
  LOGFONTA copy = d;
  size_t n = strnlen(copy.lfFaceName, sizeof copy.lfFaceName);
  std::memset(copy.lfFaceName + n, 0, sizeof copy.lfFaceName - n);
  return std::string(reinterpret_cast<const char*>(&copy), sizeof copy);
}

unsigned NextCode(const unsigned char* p, int left, int* used) {
  if (left >= 2 && IsSjisLeadByte(p[0])) {
    *used = 2;
    return p[0] * 256u + p[1];
  }
  *used = 1;
  return p[0];
}

}  // namespace

Glyph* Font::GetGlyph(unsigned code) {
  auto it = glyphs.find(code);
  if (it != glyphs.end()) return &it->second;
  // Callers hold one glyph at a time, so dropping the others here is safe.
  if (cachedBytes > kGlyphCacheBytes) {
    glyphs.clear();
    cachedBytes = 0;
  }
  Glyph& g = glyphs[code];
  Load(code, g);
  cachedBytes += sizeof(Glyph) + 64;
  return &g;
}

const Glyph* Font::GrayGlyph(unsigned code) {
  Glyph* g = GetGlyph(code);
  if (g->grayDone) return g;
  g->grayDone = true;
  if (!g->outline) return g;
  FT_Glyph grayGlyph = g->outline.get();
  if (FT_Glyph_To_Bitmap(&grayGlyph, FT_RENDER_MODE_NORMAL, nullptr, 0) != 0) return g;
  FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(grayGlyph);
  FT_Bitmap& bm = bg->bitmap;
  if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
    g->metrics.gmBlackBoxX = bm.width;
    g->metrics.gmBlackBoxY = bm.rows;
    g->metrics.gmptGlyphOrigin.x = bg->left;
    g->metrics.gmptGlyphOrigin.y = bg->top;
    g->grayPitch = (bm.width + 3) & ~3u;
    g->gray.assign(static_cast<size_t>(g->grayPitch) * bm.rows, 0);
    for (unsigned row = 0; row < bm.rows; ++row) {
      const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
      std::uint8_t* dst = g->gray.data() + static_cast<size_t>(row) * g->grayPitch;
      // FreeType's 256 levels become the 65 of the glyph outline format.
      for (unsigned col = 0; col < bm.width; ++col)
        dst[col] = static_cast<std::uint8_t>((src[col] * 64 + 127) / 255);
    }
  }
  FT_Done_Glyph(grayGlyph);
  cachedBytes += g->gray.size();
  return g;
}

const Glyph* Font::MonoGlyph(unsigned code) {
  Glyph* g = GetGlyph(code);
  if (g->monoDone) return g;
  g->monoDone = true;
  if (!g->outline) return g;
  FT_Glyph monoGlyph = g->outline.get();
  if (FT_Glyph_To_Bitmap(&monoGlyph, FT_RENDER_MODE_MONO, nullptr, 0) != 0) return g;
  FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(monoGlyph);
  FT_Bitmap& bm = bg->bitmap;
  if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
    g->monoLeft = bg->left;
    g->monoTop = bg->top;
    g->monoWidth = static_cast<int>(bm.width);
    g->monoRows = static_cast<int>(bm.rows);
    g->mono.assign(static_cast<size_t>(bm.width) * bm.rows, 0);
    for (unsigned row = 0; row < bm.rows; ++row) {
      const unsigned char* src = bm.buffer + static_cast<long>(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col)
        g->mono[static_cast<size_t>(row) * bm.width + col] = (src[col >> 3] >> (7 - (col & 7))) & 1;
    }
  }
  FT_Done_Glyph(monoGlyph);
  cachedBytes += g->mono.size();
  return g;
}

void Font::Load(unsigned code, Glyph& g) {
  FontLibrary& lib = FontLibrary::Get();
  FT_Activate_Size(size);
  char32_t unicode = lib.Unicode(code);
  FT_UInt index = unicode ? FT_Get_Char_Index(face, unicode) : 0;
  g.metrics.gmBlackBoxX = 1;
  g.metrics.gmBlackBoxY = 1;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    g.abc = ABC{0, static_cast<unsigned>(std::max(1, xPixels / 2)), 0};
    return;
  }
  FT_GlyphSlot slot = face->glyph;
  int advance = static_cast<int>((slot->advance.x + 32) >> 6);
  // A, B, C come from the face's own outline; bold and italic only widen the coverage's black
  // box, which is what lets anti-aliased bold text take the extra room it needs.
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  if (slot->outline.n_contours == 0 || box.xMax <= box.xMin) {
    g.abc = ABC{0, static_cast<unsigned>(std::max(advance, 1)), advance >= 1 ? 0 : advance - 1};
  } else {
    int left = static_cast<int>(box.xMin >> 6);
    int right = static_cast<int>((box.xMax + 63) >> 6);
    g.abc.abcA = left;
    g.abc.abcB = static_cast<unsigned>(right - left);
    g.abc.abcC = advance - right;
  }
  g.metrics.gmCellIncX = static_cast<short>(advance);
  if (slot->outline.n_contours == 0) return;

  if (embolden) {
    FT_Pos strength = std::max<FT_Pos>(64, (yPixels * 64 / 24) & ~63);
    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
  }
  if (shear) {
    FT_Matrix m{0x10000, kItalicShear, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &m);
  }
  FT_Glyph outline = nullptr;
  if (FT_Get_Glyph(slot, &outline) == 0) g.outline.reset(outline);
}

void EnumFontFamilies(const std::function<int(const FontFamilyInfo&)>& callback) {
  for (const auto& [name, type] : FontLibrary::Get().Families()) {
    if (callback(FontFamilyInfo{name, type}) == 0) return;
  }
}

Font* CreateFontIndirect(const LOGFONTA& description) {
  return FontLibrary::Get().Acquire(description);
}

void DeleteFont(Font* font) { FontLibrary::Get().Release(font); }

Font* SelectFont(FontContext* dc, Font* font) {
  if (!dc) return nullptr;
  Font* previous = dc->font;
  dc->font = font;
  return previous;
}

bool GetCharABCWidths(FontContext* dc, unsigned code, ABC* out) {
  if (!dc || !dc->font || !out) return false;
  *out = dc->font->GetGlyph(code)->abc;
  return true;
}

std::uint32_t GetGlyphOutline(FontContext* dc, unsigned code, unsigned format,
                              GLYPHMETRICS* metrics, std::uint32_t bufferSize, void* buffer,
                              const MAT2* /*transform: only the identity is used*/) {
  if (!dc || !dc->font || format != GGO_GRAY8_BITMAP) return GDI_ERROR;
  const Glyph* g = dc->font->GrayGlyph(code);
  if (metrics) *metrics = g->metrics;
  std::uint32_t size = static_cast<std::uint32_t>(g->gray.size());
  if (!buffer || bufferSize == 0) return size;
  if (bufferSize < size) return GDI_ERROR;
  if (size) std::memcpy(buffer, g->gray.data(), size);
  return size;
}

bool GetTextMetrics(FontContext* dc, TEXTMETRICA* out) {
  if (!dc || !dc->font || !out) return false;
  const Font* f = dc->font;
  out->tmHeight = f->yPixels;
  out->tmAscent = f->ascent;
  out->tmDescent = f->descent;
  out->tmAveCharWidth = f->xPixels / 2;
  out->tmMaxCharWidth = f->xPixels;
  out->tmWeight = f->description.lfWeight;
  return true;
}

COLORREF SetTextColor(FontContext* dc, COLORREF colour) {
  if (!dc) return 0;
  COLORREF previous = dc->textColour;
  dc->textColour = colour;
  return previous;
}

int SetBkMode(FontContext* dc, int mode) {
  if (!dc) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

unsigned SetTextAlign(FontContext* dc, unsigned align) {
  if (!dc) return 0;
  unsigned previous = dc->textAlign;
  dc->textAlign = align;
  return previous;
}

namespace {

void PutPixel(const TextCanvas& block, int x, int y, std::uint32_t pixel32, std::uint16_t pixel16) {
  if (x < 0 || y < 0 || x >= block.width || y >= block.height) return;
  char* row = static_cast<char*>(block.pixels) +
              static_cast<std::ptrdiff_t>(y) * block.stride * block.bytesPerPixel;
  if (block.bytesPerPixel == 4)
    reinterpret_cast<std::uint32_t*>(row)[x] = pixel32;
  else if (block.bytesPerPixel == 2)
    reinterpret_cast<std::uint16_t*>(row)[x] = pixel16;
}

}  // namespace

// Only the transparent background is drawn: the engine never asks for an opaque one.
bool TextOut(FontContext* dc, int x, int y, const char* text, int length) {
  if (!dc || !dc->font || !text || length < 0) return false;
  const TextCanvas& block = dc->block;
  if (!block.pixels || block.width <= 0 || block.height <= 0 || block.stride < block.width)
    return false;
  Font* font = dc->font;
  COLORREF c = dc->textColour;
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  std::uint32_t pixel32 = static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
  std::uint16_t pixel16 = static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int penX = x;
  int baseline = y + font->ascent;
  for (int pos = 0; pos < length;) {
    int used = 1;
    unsigned code = NextCode(p + pos, length - pos, &used);
    pos += used;
    const Glyph* glyph = font->GetGlyph(code);
    const int advance = glyph->abc.abcA + static_cast<int>(glyph->abc.abcB) + glyph->abc.abcC;
    // Only what falls inside the canvas is rendered and visited: a script may ask for type far
    // larger than the surface, or place it far outside.
    const int cellLeft = penX + std::min(0, glyph->abc.abcA) - font->yPixels;
    const int cellRight = penX +
                          std::max(advance, glyph->abc.abcA + static_cast<int>(glyph->abc.abcB)) +
                          font->yPixels;
    const bool visible = cellRight > 0 && cellLeft < block.width &&
                         baseline + font->descent + font->yPixels > 0 &&
                         baseline - font->ascent - font->yPixels < block.height;
    if (visible) {
      glyph = font->MonoGlyph(code);
      const int top = baseline - glyph->monoTop;
      const int left = penX + glyph->monoLeft;
      const int rowFirst = std::max(0, -top),
                rowEnd = std::min(glyph->monoRows, block.height - top);
      const int colFirst = std::max(0, -left),
                colEnd = std::min(glyph->monoWidth, block.width - left);
      for (int row = rowFirst; row < rowEnd; ++row) {
        const std::uint8_t* bits = glyph->mono.data() + static_cast<size_t>(row) * glyph->monoWidth;
        for (int col = colFirst; col < colEnd; ++col)
          if (bits[col]) PutPixel(block, left + col, top + row, pixel32, pixel16);
      }
    }
    penX += advance;
  }
  const LOGFONTA& d = font->description;
  int thickness = std::max(1, font->yPixels / 20);
  auto line = [&](int top) {
    const int from = std::max(x, 0), to = std::min(penX, block.width);
    for (int t = std::max(0, -top); t < thickness && top + t < block.height; ++t)
      for (int px = from; px < to; ++px) PutPixel(block, px, top + t, pixel32, pixel16);
  };
  if (d.lfUnderline) line(baseline + std::max(1, font->descent / 3));
  if (d.lfStrikeOut) line(baseline - font->ascent / 3);
  return true;
}

std::string FontConfigPath() { return FontLibrary::Get().ConfPath(); }

std::string MatchedFontFile(const LOGFONTA& description, std::string* familyUtf8) {
  FontLibrary& lib = FontLibrary::Get();
  if (!lib.Ready()) return {};
  const MatchResult* m = lib.Match(description);
  if (familyUtf8) *familyUtf8 = m->family;
  return m->file;
}

}  // namespace kestra

#if defined(__SANITIZE_ADDRESS__)
#define KESTRA_FONT_SERVICE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRA_FONT_SERVICE_ASAN 1
#endif
#endif
#ifdef KESTRA_FONT_SERVICE_ASAN
// fontconfig keeps parts of a configuration behind offset-encoded pointers that LeakSanitizer
// cannot follow, and the font service's configuration lives as long as the process, so what it
// holds is reported as lost when the program ends (valgrind, which follows them, finds nothing).
// fontconfig has no frame pointers, so the report's stack ends inside it and only the library's
// name can tell these apart. Weak, so a program with its own suppressions keeps them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif
