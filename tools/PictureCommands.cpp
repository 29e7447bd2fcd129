// kestra-tool cwp, png and thumb: turn PNG art into game pictures and back, and make thumbnails.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "app/DataLocation.h"
#include "gfx/BlitSurface.h"
#include "gfx/ImageLoader.h"
#include "gfx/ScreenOutput.h"
#include "res/MemoryFile.h"
#include "res/PngStream.h"

namespace kestra::tool {
namespace {

// Converts pictures between PNG and the game's formats by way of a 32-bit surface in memory. Cwp,
// Png and Thumb all start with ParseArgs, fill a surface from the input file, then encode it to
// the output file. PNG input passes through RgbaSink and PngToSurface, and other formats go to
// ImageLoader. The surface has no alpha of its own, so transparency survives only as a grey mask
// in a right half of equal width, which Cwp can write and Png can read back. Helpers that return
// bool have already printed their error, so the commands just return 1.
constexpr const char* kCwpUsage =
    "usage: kestra-tool cwp IN.png OUT.cwp [--mask-right]\n"
    "  Converts a PNG into a CWDP game picture. With --mask-right the PNG's alpha channel\n"
    "  becomes the mask in the right half of a picture twice as wide (the layout of character\n"
    "  pictures); otherwise alpha is dropped.\n";
constexpr const char* kPngUsage =
    "usage: kestra-tool png IN.cwp|IN.bmp OUT.png [--mask-right]\n"
    "  Writes a game picture (CWDP or BMP, told apart by content) as a PNG. With --mask-right a\n"
    "  double-width picture becomes its left half with the right half as alpha.\n";
constexpr const char* kThumbUsage =
    "usage: kestra-tool thumb IN OUT.bmp\n"
    "  Shrinks a picture (PNG, CWDP or BMP) to fit 120 x 90 the way save thumbnails are made,\n"
    "  and writes it as a 24-bit BMP.\n";

// The files are kept in the order given, input first and output second. They may be indexed only
// while ok is true, since that is what guarantees there are two of them.
struct Args {
  std::vector<std::string> files;
  bool maskRight = false;
  bool ok = true;
};

// Options may stand anywhere among the file names: a.png --mask-right b.cwp still gives two files.
// The loop goes on after an unknown option, so several bad ones are reported in one run. The name
// serves only for the messages.
Args ParseArgs(int argc, char** argv, const char* name) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--mask-right") {
      a.maskRight = true;
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr, "kestra-tool %s: unknown option '%s'\n", name, arg.c_str());
      a.ok = false;
    } else {
      a.files.push_back(arg);
    }
  }
  if (a.files.size() != 2) a.ok = false;
  return a;
}

bool ReadAll(const std::string& path, MemoryFile& file, const char* name) {
  const FileResult r = file.LoadFrom(path.c_str(), 0);
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool %s: '%s': %s\n", name, path.c_str(), FileResultText(r));
    return false;
  }
  return true;
}

// PNG samples in PNG order (red first), whatever the PNG's own layout.
class RgbaSink : public PngRowSink {
 public:
  // The decoder writes through these row pointers straight into pixels, so pixels must not be
  // resized while decoding runs. At four bytes a sample, row 2 of a picture 3 wide starts at byte
  // 24. The cast comes first so that the product is computed in size_t and not in int.
  FileResult Start(int w, int h, std::vector<std::uint8_t*>& rows) override {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    rows.resize(h);
    for (int y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * 4;
    return FileResult::kOk;
  }
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The length is tested before memcmp, so a file shorter than the signature is simply not a PNG and
// nothing past its end is read.
bool IsPng(const MemoryFile& f) {
  static const std::uint8_t kSig[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  return f.Capacity() >= 8 && std::memcmp(f.Data(), kSig, 8) == 0;
}

// Fills an XRGB32 surface from PNG samples: colour, and with maskRight the alpha as a grey mask
// in a right half of the same width.
FileResult PngToSurface(const MemoryFile& file, BlitSurface* surface, bool maskRight) {
  RgbaSink sink;
  // The decoder takes a list of pieces; the whole file is passed as a single one. The span points
  // at this local, which therefore has to live until DecodePng returns.
  const ByteSpan piece{file.Data(), file.Capacity()};
  FileResult r = DecodePng(std::span<const ByteSpan>(&piece, 1), sink, 0xFF);
  if (Failed(r)) return r;
  // With a mask, a picture 320 wide gets a surface 640 wide: colour in columns 0 to 319, mask in
  // 320 to 639.
  const int outWidth = maskRight ? sink.width * 2 : sink.width;
  const int code = surface->Create(outWidth, sink.height);
  // Create reports plain numbers with 0 for success; the cast lets callers handle its failures
  // like those of the decoder.
  if (code != 0) return static_cast<FileResult>(code);
  for (int y = 0; y < sink.height; ++y) {
    std::uint32_t* row = surface->Row<std::uint32_t>(y);
    const std::uint8_t* s = sink.pixels.data() + static_cast<std::size_t>(y) * sink.width * 4;
    for (int x = 0; x < sink.width; ++x, s += 4) {
      // Red goes into bits 16 to 23, green into 8 to 15 and blue into 0 to 7, so samples 0x12,
      // 0x34, 0x56 become 0x00123456. The top byte stays 0.
      row[x] = (std::uint32_t{s[0]} << 16) | (std::uint32_t{s[1]} << 8) | s[2];
      // The multiplication copies alpha into the three colour bytes: 0x80 becomes 0x808080. Opaque
      // pixels thus give a white mask and fully transparent ones a black mask.
      if (maskRight) row[sink.width + x] = std::uint32_t{s[3]} * 0x010101u;
    }
  }
  return FileResult::kOk;
}

// Loads a PNG, CWDP or BMP into an XRGB32 surface.
bool LoadAny(const std::string& path, BlitSurface* surface, const char* name) {
  MemoryFile file;
  if (!ReadAll(path, file, name)) return false;
  // Only PNG is recognised here; whatever else the file holds is left for ImageLoader to accept or
  // refuse. PNG input is loaded with maskRight false, so its alpha is lost on this path.
  const FileResult r =
      IsPng(file) ? PngToSurface(file, surface, false) : ImageLoader().Decode(surface, &file);
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool %s: '%s': %s\n", name, path.c_str(), FileResultText(r));
    return false;
  }
  return true;
}

int Cwp(int argc, char** argv) {
  const Args a = ParseArgs(argc, argv, "cwp");
  if (WantsHelp(argc, argv) || !a.ok) {
    std::fprintf(a.ok ? stdout : stderr, "%s", kCwpUsage);
    return a.ok ? 0 : 2;
  }
  MemoryFile file;
  if (!ReadAll(a.files[0], file, "cwp")) return 1;
  // Unlike the other two commands, this one refuses input that is not a PNG, before a surface is
  // made.
  if (!IsPng(file)) {
    std::fprintf(stderr, "kestra-tool cwp: '%s': not a PNG file\n", a.files[0].c_str());
    return 1;
  }
  ScreenOutput32 out;
  BlitSurface* surface = out.CreateBlitSurface(0);
  FileResult r = PngToSurface(file, surface, a.maskRight);
  // Saving is tried only after a successful conversion, so a PNG that cannot be decoded does not
  // touch the output file.
  if (Ok(r)) r = ImageLoader().SaveFile(a.files[1].c_str(), surface);
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool cwp: %s\n", FileResultText(r));
    return 1;
  }
  return 0;
}

int Png(int argc, char** argv) {
  const Args a = ParseArgs(argc, argv, "png");
  if (WantsHelp(argc, argv) || !a.ok) {
    std::fprintf(a.ok ? stdout : stderr, "%s", kPngUsage);
    return a.ok ? 0 : 2;
  }
  ScreenOutput32 out;
  BlitSurface* surface = out.CreateBlitSurface(0);
  if (!LoadAny(a.files[0], surface, "png")) return 1;
  // Integer division drops the last column of an odd width: 641 gives 320. A width of 1 gives 0,
  // which the size check below catches before any buffer is made.
  const int w = a.maskRight ? surface->Width() / 2 : surface->Width();
  const int h = surface->Height();
  if (w < 1 || h < 1) {
    std::fprintf(stderr, "kestra-tool png: '%s': the picture is too small\n", a.files[0].c_str());
    return 1;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  // EncodePng takes one pointer per row. The pointers lead into rgba, which is sized once above
  // and must not grow before the encoding is done.
  std::vector<const std::uint8_t*> rows(h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* d = rgba.data() + static_cast<std::size_t>(y) * w * 4;
    rows[y] = d;
    const std::uint32_t* s = surface->Row<std::uint32_t>(y);
    for (int x = 0; x < w; ++x, d += 4) {
      // The shift brings the wanted colour to the low byte and the cast cuts off the rest:
      // 0x123456 shifted by 8 is 0x1234, which leaves green as 0x34.
      d[0] = static_cast<std::uint8_t>(s[x] >> 16);
      d[1] = static_cast<std::uint8_t>(s[x] >> 8);
      d[2] = static_cast<std::uint8_t>(s[x]);
      // The mask's red channel stands for all three: the tools write grey masks.
      d[3] = a.maskRight ? static_cast<std::uint8_t>(s[w + x] >> 16) : 0xFF;
    }
  }
  std::vector<std::uint8_t> png;
  // The PNG is built completely in memory first, and each later step runs only if the one before
  // succeeded, so the output file is not touched when encoding fails.
  FileResult r = EncodePng(rows.data(), w, h, png);
  MemoryFile outFile;
  if (Ok(r)) r = outFile.LoadFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
  if (Ok(r)) r = outFile.SaveTo(a.files[1].c_str(), static_cast<std::uint32_t>(png.size()));
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool png: %s\n", FileResultText(r));
    return 1;
  }
  return 0;
}

int Thumb(int argc, char** argv) {
  const Args a = ParseArgs(argc, argv, "thumb");
  // ParseArgs accepts --mask-right for all three commands, but a thumbnail has no mask half, so
  // here it ends with the usage text and status 2.
  if (WantsHelp(argc, argv) || !a.ok || a.maskRight) {
    std::fprintf(a.ok ? stdout : stderr, "%s", kThumbUsage);
    return a.ok && !a.maskRight ? 0 : 2;
  }
  ScreenOutput32 out;
  BlitSurface* source = out.CreateBlitSurface(0);
  if (!LoadAny(a.files[0], source, "thumb")) return 1;
  int w = 0, h = 0;
  // The target size has to be known first: FitSize leaves it in w and h, and ShrinkPicture fills
  // the second surface at that size.
  DataLocation::FitSize(source->Width(), source->Height(), 120, 90, &w, &h);
  BlitSurface* thumb = out.CreateBlitSurface(0);
  const int code = DataLocation::ShrinkPicture(source, thumb, w, h);
  FileResult r = static_cast<FileResult>(code);
  // BmpCodec is called directly, not through ImageLoader, so the thumbnail is a BMP whatever
  // format the source had.
  if (Ok(r)) r = BmpCodec().SaveFile(a.files[1].c_str(), thumb);
  if (Failed(r)) {
    std::fprintf(stderr, "kestra-tool thumb: %s\n", FileResultText(r));
    return 1;
  }
  return 0;
}

}  // namespace

KESTRA_TOOL_COMMAND(cwp, "cwp", "convert a PNG into a CWDP game picture", kCwpUsage, Cwp);
KESTRA_TOOL_COMMAND(png, "png", "write a CWDP or BMP game picture as a PNG", kPngUsage, Png);
KESTRA_TOOL_COMMAND(thumb, "thumb", "shrink a picture to a 120 x 90 save thumbnail", kThumbUsage,
                    Thumb);

}  // namespace kestra::tool
