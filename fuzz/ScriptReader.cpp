// Fuzzes the script reader: token reads, limited reads and every number reader over any text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "res/ScriptReader.h"

using namespace kestra;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // The first byte picks the order of operations, the rest is the text.
  std::uint8_t plan = data[0];
  const std::uint8_t* text = data + 1;
  auto n = static_cast<std::uint32_t>(size - 1);
  int lineFeeds = 0;
  for (std::uint32_t i = 0; i < n; ++i) lineFeeds += text[i] == '\n';

  ScriptReader r;
  r.OpenMemory(text, n);
  if (plan & 0x80) r.SetSeparators(" ;");
  ByteString token;
  char small[9];
  for (std::uint32_t step = 0; step < n + 2; ++step) {
    std::uint32_t before = r.Cursor();
    FileResult res = FileResult::kOk;
    switch ((plan + step) % 8) {
      case 0:
        res = r.ReadToken(token);
        break;
      case 1: {
        small[8] = '\x7E';
        std::uint32_t max = 1 + (plan >> 3) % 8;
        res = r.ReadTokenLimited(small, max);
        if (small[8] != '\x7E') std::abort();  // wrote past the limit
        break;
      }
      case 2:
        r.ReadInt(token);
        res = r.LastTokenResult();
        break;
      case 3:
        r.ReadUInt(token);
        res = r.LastTokenResult();
        break;
      case 4:
        r.ReadHex(token);
        res = r.LastTokenResult();
        break;
      case 5:
        r.ReadFloat(token);
        res = r.LastTokenResult();
        break;
      case 6:
        r.ReadColor(token);
        res = r.LastTokenResult();
        break;
      default:
        res = r.ReadToken(token);
        break;
    }
    if (r.Cursor() > r.Capacity()) std::abort();
    if (r.Line() > lineFeeds) std::abort();
    if (Failed(res)) break;
    if (r.Cursor() == before) std::abort();  // a token read that moves nothing would loop forever
  }
  return 0;
}
