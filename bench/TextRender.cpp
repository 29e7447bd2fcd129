// Cost of a message's one-time text work (measure, clear, rasterize into the glyph surface) on both
// paths, and of drawing one typed cell, which must not reach the font service.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/Encoding.h"
#include "platform/FontService.h"
#include "text/FontManager.h"
#include "text/GlyphRenderer.h"

namespace kestra {
namespace {

// 100 characters of ordinary Japanese prose with a few Latin letters and punctuation.
std::string Message() {
  std::string utf8 =
      "今日はとても良い天気だね。散歩に行こうか？　駅前の公園まで歩いて、"
      "それから新しい喫茶店でコーヒーを飲もう。ABC書店にも寄りたいな。"
      "帰りは少し遠回りして川沿いの道を通ろう。夕焼けがきれいに見えるはずだよ。";
  std::string sjis = Utf8ToSjis(utf8);
  // Cut at exactly 100 characters.
  size_t pos = 0;
  for (int n = 0; n < 100 && pos < sjis.size(); ++n)
    pos += IsSjisLeadByte(static_cast<unsigned char>(sjis[pos])) ? 2 : 1;
  return sjis.substr(0, pos);
}

struct Scene {
  ScreenOutput32 out;
  GlyphRenderer r;
  TextColourSettings settings;
  std::vector<TextBlock> blocks;
  std::vector<GlyphCell> cells;
  BlitSurface* target = nullptr;

  Scene() {
    r.settings = &settings;
    r.glyphSurface = out.CreateBlitSurface(1);
    r.glyphSurface->Create(770, 405);
    r.textSource = out.CreateBlitSurface(0);
    r.textSource->Create(100, 100);
    r.shadowSource = out.CreateBlitSurface(0);
    r.shadowSource->Create(100, 100);
    target = out.CreateBlitSurface(1);
    target->Create(800, 600);
    target->FillRect(RGB(30, 40, 60), nullptr);
  }

  // What a message costs once: measuring every character into cells and runs of 30 characters
  // per line, clearing the glyph surface and rendering the blocks.
  void Compose(const std::string& text, const LOGFONTA& font) {
    blocks.assign(8, TextBlock());
    cells.assign(text.size() + 1, GlyphCell());
    r.SelectMeasureFont(font);
    int x = 0, row = 0, block = 0, cell = 0, inLine = 0;
    std::string run;
    auto close = [&] {
      TextBlock& b = blocks[block];
      b.x = 0;
      b.y = row;
      std::memcpy(b.text, run.c_str(), std::min(run.size(), sizeof b.text - 1));
      b.text[std::min(run.size(), sizeof b.text - 1)] = '\0';
      b.textColour = kDefaultTextColour;
      b.shadowColour = kDefaultShadowColour;
      b.font = font;
      b.valid = 1;
      b.next = &blocks[block + 1];
      ++block;
      run.clear();
    };
    for (size_t p = 0; p < text.size();) {
      int single = IsSjisLeadByte(static_cast<unsigned char>(text[p])) ? 0 : 1;
      GlyphCell& c = cells[cell++];
      c.srcX = x;
      c.srcY = row;
      c.width = r.AdvanceWidth(r.MeasureContext(), CharCode(text.c_str() + p, single), single);
      c.height = font.lfHeight;
      c.dstX = x;
      c.dstY = row;
      c.valid = 1;
      c.textColour = kDefaultTextColour;
      c.shadowColour = kDefaultShadowColour;
      c.next = &cells[cell];
      run.append(text, p, single ? 1 : 2);
      x += c.width;
      p += single ? 1 : 2;
      if (++inLine == 30) {
        close();
        x = 0;
        row += font.lfHeight;
        inLine = 0;
      }
    }
    if (!run.empty()) close();
    blocks[block].valid = 0;
    r.ReleaseMeasureFont();
    r.ClearGlyphSurface();
    r.RenderBlocks(blocks.data(), 0);
  }
};

LOGFONTA MessageFont(int height) {
  LOGFONTA f;
  f.lfHeight = height;
  f.lfWidth = height / 2;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = SHIFTJIS_CHARSET;
  SetFaceName(f, kDefaultFaceName);
  return f;
}

void ComposeMessage(benchmark::State& state) {
  SetAntiAlias(static_cast<int>(state.range(0)));
  Scene scene;
  const std::string text = Message();
  const LOGFONTA font = MessageFont(22);
  scene.Compose(text, font);  // the glyphs of this font are now cached, as after the first line
  for (auto _ : state) {
    scene.Compose(text, font);
    benchmark::ClobberMemory();
  }
  state.SetLabel(state.range(0) ? "anti-aliased" : "plain");
  SetAntiAlias(0);
}
BENCHMARK(ComposeMessage)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Messages of kanji never drawn before: each iteration takes the next 100 of the 2,965 JIS level 1
// kanji at 22 pixels, once each, so every glyph is rendered by FreeType first (a few that the prose
// message above shares may already be cached).
std::vector<std::string> KanjiMessages() {
  std::vector<std::string> messages(1);
  for (int lead = 0x88; lead <= 0x98; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F || (lead == 0x88 && trail < 0x9F) || (lead == 0x98 && trail > 0x72))
        continue;
      if (messages.back().size() == 200) messages.emplace_back();
      messages.back() += static_cast<char>(lead);
      messages.back() += static_cast<char>(trail);
    }
  messages.pop_back();
  return messages;
}

void ComposeMessageColdGlyphs(benchmark::State& state) {
  SetAntiAlias(static_cast<int>(state.range(0)));
  Scene scene;
  const std::vector<std::string> messages = KanjiMessages();
  const LOGFONTA font = MessageFont(22);
  size_t i = 0;
  for (auto _ : state) {
    scene.Compose(messages[i], font);
    i = (i + 1) % messages.size();
  }
  state.SetLabel(state.range(0) ? "anti-aliased, new glyphs" : "plain, new glyphs");
  SetAntiAlias(0);
}
BENCHMARK(ComposeMessageColdGlyphs)->Arg(1)->Arg(0)->Iterations(29)->Unit(benchmark::kMicrosecond);

// One typed cell: blends (or a keyed copy) from the glyph surface; no font call.
void DrawTypedCell(benchmark::State& state) {
  SetAntiAlias(static_cast<int>(state.range(0)));
  Scene scene;
  scene.Compose(Message(), MessageFont(22));
  size_t i = 0;
  // Once per typing step, not per cell: the two 100 x 100 sources in the configured colours.
  if (state.range(0)) scene.r.FillSourcesFromSettings(0);
  for (auto _ : state) {
    scene.r.DrawGlyphCell(scene.target, scene.cells[i], POINT{32, 450}, 0, 0);
    i = (i + 1) % 100;
  }
  state.SetLabel(state.range(0) ? "anti-aliased" : "plain");
  SetAntiAlias(0);
}
BENCHMARK(DrawTypedCell)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace kestra
