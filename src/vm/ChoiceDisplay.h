// The choice display: two to six lines over a frozen copy of the screen, the hovered one lit, each
// with its hit area; and what a pick does to the story.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/WinTypes.h"
#include "res/ByteString.h"
#include "text/TextBox.h"
#include "vm/VmServices.h"

namespace kestra {

class BlitSurface;
class Surface;
class SurfaceList;
class SystemData;

struct ChoiceItem {
  int x = 0;
  int y = 0;  // top of the text; the line's band and hit area begin 21 pixels higher
  std::unique_ptr<ByteString> text;
};

// What the display needs from the program around it; empty members are skipped.
struct ChoiceHooks {
  std::function<int(Surface*, const ByteString&)> loadPicture;  // 1 when loaded
  std::function<int()> antiAlias;                               // the font manager's setting
  std::function<ByteString()> faceName;                         // face 0 of the font manager
  // A pick: the message window's newest entry becomes the chosen line, the interpreter skips to
  // the case numbered `chosen` and steps on.
  std::function<void(const ByteString& name, const ByteString& text)> replaceNewest;
  std::function<void(int chosen)> skipToChoice;
  std::function<void()> step;
};

// The game screen's fields a choice-time frame reads and writes.
struct ChoiceFrameState {
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  int mode = 1;
  bool windowShown = true;  // the message window is on screen
  // Inputs the frame hands back to the game screen: Esc, C, F, W, L, Q, R and S (settings,
  // dialogs, save screen, voice replay, screen mode). Called with the input code; the game screen
  // does the rest, and draws the frame itself afterwards.
  std::function<void(int code)> otherInput;
  // A click or Enter on the menu bar's save (0), load (1), settings (6) or back-to-title (7)
  // button.
  std::function<void(int area)> menuButton;
};

class ChoiceDisplay final : public ChoiceService {
 public:
  static constexpr int kItemCount = 6;
  static constexpr int kFirstArea = 10;
  static constexpr int kBandHeight = 72;
  static constexpr COLORREF kNormalColour = 0xCCCCCC;
  static constexpr COLORREF kHoverColour = 0xFFFFFF;
  static constexpr RECT kCommandArea{60, 100, 700, 500};

  // The y of line `index`'s text in a choice of `count` lines (count capped at six); its band
  // and hit area start 21 pixels higher and are 71 high. Whoever clicks a line from outside (a
  // route's input script) finds it here.
  static int LineY(int count, int index);

  ChoiceDisplay() = default;
  ~ChoiceDisplay() override;
  ChoiceDisplay(const ChoiceDisplay&) = delete;
  ChoiceDisplay& operator=(const ChoiceDisplay&) = delete;

  // Where surfaces come from, whose hit areas the lines own, and the system data that says
  // whether skip and auto mode survive a pick.
  void Attach(SurfaceList* output, InputService* input, SystemData* system, ChoiceHooks hooks);

  void Open(BlitSurface* back, const RECT* area, int count);
  void AddChoice(int index, const ByteString& text) override;
  void Draw(BlitSurface* target, int hovered);
  // Copies `area` of `from` into the picture the lines stand over (the message window drawn
  // again in a new style, say); the next Draw shows it.
  void RenewBackdrop(BlitSurface* from, const RECT& area);
  void LayoutAreas();
  void Close() override;
  // Area a (10..15) was picked.
  void Pick(int area, ChoiceFrameState& state);
  // One frame of the game screen while the display is active: input, then the drawing.
  void ChoiceFrame(ChoiceFrameState& state, BlitSurface* target);

  // ChoiceService: the choice command opens over the back surface in the fixed area.
  void Open(int count) override;

  int Active() const { return active; }
  int Count() const { return count; }
  int LastHovered() const { return lastHovered; }
  const ChoiceItem& Item(int i) const { return items[static_cast<std::size_t>(i)]; }
  const TextBoxStyle& NormalStyle() const { return normalStyle; }
  BlitSurface* Backdrop() const { return backdrop; }

 private:
  BlitSurface* Renew(BlitSurface*& surface, int kind, int width, int height);
  void Give(BlitSurface*& surface);
  void DrawAntiAliased(BlitSurface* target, int hovered);
  void DrawPlain(BlitSurface* target, int hovered);

  SurfaceList* output = nullptr;
  InputService* input = nullptr;
  SystemData* system = nullptr;
  ChoiceHooks hooks;

  BlitSurface* backdrop = nullptr;
  TextBox textBox;
  BlitSurface* textSurface = nullptr;
  BlitSurface* colourSurface = nullptr;
  BlitSurface* selectPicture = nullptr;
  TextBoxStyle normalStyle;
  TextBoxStyle hoverStyle;
  int count = 0;
  RECT area{0, 0, 0, 0};
  int active = 0;
  int lastHovered = -3;
  std::array<ChoiceItem, kItemCount> items;
};

// The one choice display of the running program.
ChoiceDisplay& TheChoiceDisplay();

}  // namespace kestra
