// The settings screen: the controls of both pages, their values in the system data, sliders,
// keyboard moves, leaving, and the restore-defaults dialog.
#include "screens/ConfigScene.h"

#include <algorithm>
#include <cstring>

#include "app/DisplayMode.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "app/ShellSeams.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "save/SystemData.h"
#include "script/ScriptData.h"
#include "text/InstalledFonts.h"
#include "text/MessageWindow.h"
#include "text/TextBox.h"

namespace kestra {
namespace {

constexpr int kPageTransition = 20;
constexpr int kDefaultsQuestion = 3;  // the define file's system message
constexpr RECT kBackground{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
constexpr int kBarLeft = 372;
constexpr int kBarWidth = 255;  // 372..626
constexpr int kColourSetCount = 6;
constexpr int kStyleCount = 3;
constexpr int kFontRows = 3;
constexpr COLORREF kTextKey = 0x00FF00FF;
constexpr RECT kPreview{200, 24, 600, 84};
// "ＭＳ ゴシック" in Shift-JIS.
constexpr char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

RECT Box(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

std::vector<ConfigScene::Control> MakeControls() {
  using C = ConfigScene;
  std::vector<C::Control> c = {
      {C::kFullScreen, 0, Box(335, 58, 182, 34)},
      {C::kWindow, 0, Box(527, 58, 182, 34)},
      {C::kTransitionsOn, 0, Box(335, 108, 182, 34)},
      {C::kTransitionsReduced, 0, Box(527, 108, 182, 34)},
      {C::kSkipReadOnly, 0, Box(527, 158, 182, 34)},
      {C::kSkipAll, 0, Box(335, 158, 182, 34)},
      {C::kSkipStopsAtChoices, 0, Box(527, 208, 182, 34)},
      {C::kSkipPastChoices, 0, Box(335, 208, 182, 34)},
  };
  for (int k = 0; k < 5; ++k) c.push_back({C::kTextSpeed + k, 0, Box(372, 258 + 50 * k, 300, 34)});
  for (int k = 0; k < kColourSetCount; ++k) {
    c.push_back({C::kColourSetFirst + k, 1, Box(215 + 85 * k, 372, 82, 34)});
  }
  for (int k = 0; k < 4; ++k) c.push_back({C::kRed + k, 1, Box(372, 108 + 50 * k, 300, 34)});
  for (int k = 0; k < kStyleCount; ++k) {
    c.push_back({C::kStyleFirst + k, 1, Box(143 + 55 * k, 308, 52, 34)});
  }
  c.push_back({C::kOtherPage, 2, Box(55, 512, 182, 34)});
  c.push_back({C::kDefaults, 2, Box(320, 512, 182, 34)});
  c.push_back({C::kBack, 2, Box(590, 512, 182, 34)});
  for (int k = 0; k < kFontRows; ++k) {
    c.push_back({C::kFontRowFirst + k, 1, Box(82, 418 + 20 * k, 216, 20)});
  }
  c.push_back({C::kFontUp, 1, Box(40, 405, 38, 90)});
  c.push_back({C::kFontDown, 1, Box(302, 405, 38, 90)});
  return c;
}

// Colour set k is four bytes of the system data: opacity, red, green, blue.
std::uint8_t* ColourSetBytes(int set) {
  return GlobalSystemData().Data() + 20 + 4 * (set - ConfigScene::kColourSetFirst);
}

void SetFontName(const ByteString& name) {
  std::uint8_t* field = GlobalSystemData().Data() + system_data::kFontName.offset;
  const int size = static_cast<int>(system_data::kFontName.size);
  std::memset(field, 0, size);
  std::memcpy(field, name.CStr() ? name.CStr() : "", std::min(name.Length(), size - 1));
}

void ApplyVolumes() {
  SystemData& d = GlobalSystemData();
  Seams().ApplyMusicVolume(SoundChannels::VolumeFromLevel(d.MusicVolume()));
  TheSoundChannels().ApplyVoiceLevel(d.VoiceVolume());
  TheSoundChannels().ApplySoundLevel(d.SoundVolume());
}

}  // namespace

const std::vector<ConfigScene::Control>& ConfigScene::Controls() {
  static const std::vector<Control> controls = MakeControls();
  return controls;
}

const ConfigScene::Control* ConfigScene::FindControl(int area) {
  for (const Control& c : Controls()) {
    if (c.area == area) return &c;
  }
  return nullptr;
}

bool ConfigScene::IsSlider(int area) {
  return (area >= kTextSpeed && area <= kSoundVolume) || (area >= kRed && area <= kOpacity);
}

int ConfigScene::SliderValue(int area, int x, int y, bool drag) {
  const Control* c = FindControl(area);
  if (!c || !IsSlider(area)) return 0;
  // Each slider's row is 50 pixels from the top of its bar.
  const bool inRow = y >= c->rect.top && y < c->rect.top + 50;
  const int along = x - kBarLeft;
  if (area == kTextSpeed || area == kAutoPause) {
    const int slowest = area == kTextSpeed ? 200 : 50;
    if (!inRow || x >= kBarLeft + kBarWidth + 1) return 1;
    if (x < kBarLeft) return slowest;
    const int v = static_cast<int>((1.0 - along / 255.0) * slowest);
    return v == 0 ? 1 : v;
  }
  if (area >= kMusicVolume && area <= kSoundVolume) {
    if (!inRow) return 100;
    const int divisor = drag ? 255 : 256;
    if (area == kMusicVolume) {
      const int clamped = std::clamp(x, kBarLeft, kBarLeft + kBarWidth);
      return std::min(100, (clamped - kBarLeft) * 100 / divisor);
    }
    if (x < kBarLeft) return 0;
    if (x >= kBarLeft + kBarWidth) return 100;
    return along * 100 / divisor;
  }
  return std::clamp(along, 0, 255);
}

ConfigScene::ConfigScene() = default;

ConfigScene::~ConfigScene() { Release(); }

void ConfigScene::Release() {
  FreeMenuSurface(pageA);
  FreeMenuSurface(pageB);
  for (BlitSurface*& s : samples) FreeMenuSurface(s);
  FreeMenuSurface(work);
  text.reset();
  dialog.Release();
  prepared = false;
}

bool ConfigScene::IsOn(int area) const {
  const SystemData& d = GlobalSystemData();
  switch (area) {
    case kFullScreen:
      return d.ScreenMode() == 1;
    case kWindow:
      return d.ScreenMode() == 0;
    case kTransitionsOn:
      return d.TransitionMode() == 0;
    case kTransitionsReduced:
      return d.TransitionMode() == 2;
    case kSkipReadOnly:
      return d.SkipUnread() == 0;
    case kSkipAll:
      return d.SkipUnread() == 1;
    case kSkipStopsAtChoices:
      return d.Data()[system_data::kSkipAfterChoice.offset] == 0;
    case kSkipPastChoices:
      return d.Data()[system_data::kSkipAfterChoice.offset] == 1;
    default:
      break;
  }
  if (area >= kColourSetFirst && area < kColourSetFirst + kColourSetCount) return area == colourSet;
  if (area >= kStyleFirst && area < kStyleFirst + kStyleCount) return area == style;
  if (area >= kFontRowFirst && area < kFontRowFirst + kFontRows) {
    return listTop + area - kFontRowFirst == selectedFont;
  }
  return false;
}

int ConfigScene::SliderSetting(int area) const {
  const SystemData& d = GlobalSystemData();
  switch (area) {
    case kTextSpeed:
      return d.TextSpeed();
    case kAutoPause:
      return d.AutoPause();
    case kMusicVolume:
      return d.MusicVolume();
    case kVoiceVolume:
      return d.VoiceVolume();
    case kSoundVolume:
      return d.SoundVolume();
    case kOpacity:
      return ColourSetBytes(colourSet)[0];
    case kRed:
    case kGreen:
    case kBlue:
      return ColourSetBytes(colourSet)[area - kRed + 1];
    default:
      return 0;
  }
}

void ConfigScene::SetSlider(int area, int value) {
  SystemData& d = GlobalSystemData();
  switch (area) {
    case kTextSpeed:
      d.Fields().Set32(system_data::kTextSpeed, 0, std::clamp(value, 0, 200));
      return;
    case kAutoPause:
      d.Fields().Set32(system_data::kAutoPause, 0, std::clamp(value, 0, 50));
      return;
    case kMusicVolume:
      d.SetMusicVolume(std::clamp(value, 0, 100));
      Seams().ApplyMusicVolume(SoundChannels::VolumeFromLevel(d.MusicVolume()));
      return;
    case kVoiceVolume:
      d.SetVoiceVolume(std::clamp(value, 0, 100));
      TheSoundChannels().ApplyVoiceLevel(d.VoiceVolume());
      return;
    case kSoundVolume:
      d.SetSoundVolume(std::clamp(value, 0, 100));
      TheSoundChannels().ApplySoundLevel(d.SoundVolume());
      return;
    case kOpacity:
      ColourSetBytes(colourSet)[0] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      break;
    case kRed:
    case kGreen:
    case kBlue:
      ColourSetBytes(colourSet)[area - kRed + 1] =
          static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      break;
    default:
      return;
  }
  // The message text and panel take the new colours at once.
  TheMessageWindow().ApplyColourSettings();
}

void ConfigScene::LayoutAreas() {
  InputState& input = TheInputState();
  input.ClearAreas();
  for (const Control& c : Controls()) {
    if (c.page == 2 || c.page == page) {
      input.SetArea(c.area, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                    c.rect.bottom - c.rect.top);
    }
  }
}

void ConfigScene::DrawControl(BlitSurface* target, const Control& c, bool lit) {
  BlitSurface* picture = page == 0 ? pageA : pageB;
  if (!target || !picture) return;
  const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
  const int x = c.rect.left, y = c.rect.top;
  if (IsSlider(c.area)) {
    const RECT bar{lit ? 316 : 0, 634, (lit ? 316 : 0) + 300, 668};
    target->Blt(x, y, picture, &bar);
    const int v = SliderSetting(c.area);
    int along = 0;
    if (c.area == kTextSpeed)
      along = (200 - v) * kBarWidth / 200;
    else if (c.area == kAutoPause)
      along = (50 - v) * kBarWidth / 50;
    else if (c.area <= kSoundVolume)
      along = v * kBarWidth / 100;
    else
      along = v;
    const RECT knob{300, 634, 316, 668};
    target->Blt(kBarLeft + std::clamp(along, 0, kBarWidth) - 8, y, picture, &knob);
    return;
  }
  if (c.area >= kOtherPage && c.area <= kBack) {
    const int sx = 182 * (c.area - kOtherPage);
    const RECT image{sx, lit ? 702 : 668, sx + 182, (lit ? 702 : 668) + 34};
    target->Blt(x, y, picture, &image);
    return;
  }
  if (c.area == kFontUp || c.area == kFontDown) {
    const int sx = 38 * ((c.area == kFontDown ? 1 : 0) + (lit ? 2 : 0));
    const RECT image{sx, 736, sx + 38, 826};
    target->Blt(x, y, picture, &image);
    return;
  }
  if (c.area >= kFontRowFirst && c.area < kFontRowFirst + kFontRows) {
    if (IsOn(c.area) || lit) target->FillRect(lit ? RGB(80, 90, 150) : RGB(60, 50, 30), &c.rect);
    return;
  }
  // Option buttons, colour sets and styles: the option images, cut to the control's size.
  const int sx = (IsOn(c.area) ? 182 : 0) + (lit ? 364 : 0);
  const RECT image{sx, 600, sx + w, 600 + h};
  target->Blt(x, y, picture, &image);
  if (c.area >= kColourSetFirst && c.area < kColourSetFirst + kColourSetCount) {
    const std::uint8_t* b = ColourSetBytes(c.area);
    const RECT swatch{x + 8, y + 8, x + w - 8, y + h - 8};
    target->FillRect(RGB(b[1], b[2], b[3]), &swatch);
  } else if (c.area >= kStyleFirst && c.area < kStyleFirst + kStyleCount) {
    BlitSurface* sample = samples[c.area - kStyleFirst];
    const RECT part{0, 0, w - 12, h - 12};
    if (sample) target->Blt(x + 6, y + 6, sample, &part);
  }
}

void ConfigScene::DrawPreview(BlitSurface* target) {
  if (!target) return;
  // The message window's own sheet ("p_message") belongs to the message window; the preview
  // stands on a plain strip of sky instead.
  target->FillRect(RGB(120, 150, 200), &kPreview);
  // The message panel (set 5) over the scenery, then a line of text (set 0) with its shadow
  // (set 1).
  const std::uint8_t* panel = ColourSetBytes(kColourSetFirst + 5);
  const RECT inner{kPreview.left + 4, kPreview.top + 4, kPreview.right - 4, kPreview.bottom - 4};
  target->MultiplyColor(RGB(255 - panel[0], 255 - panel[0], 255 - panel[0]), &inner);
  target->AddColor(
      RGB(panel[1] * panel[0] / 255, panel[2] * panel[0] / 255, panel[3] * panel[0] / 255), &inner);
  if (!text || !text->Surface()) return;
  const std::uint8_t* ink = ColourSetBytes(kColourSetFirst);
  const std::uint8_t* shade = ColourSetBytes(kColourSetFirst + 1);
  TextBoxStyle st;
  text->GetDefaultStyle(&st);
  st.font.font.lfHeight = 18;
  st.font.font.lfWidth = 9;
  std::memset(st.font.font.lfFaceName, 0, sizeof(st.font.font.lfFaceName));
  std::memcpy(st.font.font.lfFaceName, kGothic, sizeof(kGothic));
  st.font.colour = RGB(ink[1], ink[2], ink[3]);
  st.font.shadowColour = RGB(shade[1], shade[2], shade[3]);
  st.font.shadow = 1;
  st.font.bold = 0;
  text->SetStyle(&st);
  text->Clear();
  // "Kestra" and a few kana, so the preview shows both kinds of glyph.
  text->Draw("Kestra \x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8");
  const RECT area{0, 0, 380, 40};
  target->BltKey(kPreview.left + 10, kPreview.top + 12, text->Surface(), &area, kTextKey);
}

void ConfigScene::DrawFontList(BlitSurface* target) {
  if (!target || !text || !text->Surface()) return;
  const InstalledFonts& fonts = InstalledFonts::Instance();
  TextBoxStyle st;
  text->GetDefaultStyle(&st);
  st.font.font.lfHeight = 16;
  st.font.font.lfWidth = 8;
  std::memset(st.font.font.lfFaceName, 0, sizeof(st.font.font.lfFaceName));
  std::memcpy(st.font.font.lfFaceName, kGothic, sizeof(kGothic));
  st.font.colour = RGB(255, 255, 255);
  st.font.shadow = 0;
  st.lineHeight = 20;
  text->SetStyle(&st);
  for (int k = 0; k < kFontRows; ++k) {
    const int index = listTop + k;
    if (index < 0 || index >= fonts.count) continue;
    text->Clear();
    text->Draw(fonts.names[index].CStr() ? fonts.names[index].CStr() : "");
    const RECT area{0, 0, 212, 20};
    target->BltKey(84, 418 + 20 * k - 2, text->Surface(), &area, kTextKey);
  }
}

void ConfigScene::ComposePage() {
  BlitSurface* picture = page == 0 ? pageA : pageB;
  if (!work) return;
  if (picture) work->Blt(0, 0, picture, &kBackground);
  for (const Control& c : Controls()) {
    if (c.page == 2 || c.page == page) DrawControl(work, c, false);
  }
  if (page == 1) {
    DrawPreview(work);
    DrawFontList(work);
  }
}

// The page as composed, with the hovered control highlighted, on the screen.
void ConfigScene::ShowSelection() {
  BlitSurface* back = TheGameApp().BackBlitSurface();
  if (!back || !work) return;
  back->Blt(0, 0, work, &kBackground);
  if (const Control* c = FindControl(hover); c && (c->page == 2 || c->page == page)) {
    DrawControl(back, *c, true);
    if (c->area >= kFontRowFirst && c->area < kFontRowFirst + kFontRows) DrawFontList(back);
  }
  PresentScreen();
}

int ConfigScene::Step() {
  switch (state) {
    case kFirstEntry:
      if (!prepared) {
        if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
        LoadMenuPicture(pageA, "p_config_a");
        LoadMenuPicture(pageB, "p_config_b");
        LoadMenuPicture(samples[0], "p_window_a_sam");
        LoadMenuPicture(samples[1], "p_window_b_sam");
        LoadMenuPicture(samples[2], "p_window_c_sam");
        dialog.Prepare();
        text = std::make_unique<TextBox>();
        if (ScreenOutput* output = TheGameApp().Output()) text->Attach(output, 640, 120);
        prepared = true;
      }
      page = 0;
      state = kShowPage;
      return 1;
    case kShowPage: {
      if (page == 1) {
        const int first = kStyleFirst;
        style = std::clamp(static_cast<int>(GlobalSystemData().WindowStyle()) + first, first,
                           first + kStyleCount - 1);
      }
      const InstalledFonts& fonts = InstalledFonts::Instance();
      const ByteString current = GlobalSystemData().FontName();
      selectedFont = -1;
      for (int i = 0; i < fonts.count; ++i) {
        if (fonts.names[i].CompareNoCase(current.CStr() ? current.CStr() : "") == 0) {
          selectedFont = i;
          break;
        }
      }
      LayoutAreas();
      ComposePage();
      TheTransitionEngine().Transition(work, kPageTransition);
      hover = keySelection = previousSelection = -1;
      state = kPage;
      return 0;
    }
    case kPage:
      Frame();
      if (state == kPage) ShowSelection();
      return 0;
    case kDefaultsDialog:
      DialogFrame();
      return 0;
    case kSliderDrag:
      DragFrame();
      return 0;
    default:
      return 0;
  }
}

void ConfigScene::Select(int area) {
  previousSelection = hover;
  hover = keySelection = area;
}

void ConfigScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case 1: {
      const int area = input.HitTest();
      if (IsSlider(area)) {
        // The press sets the value; holding the button drags it.
        const POINT p = ActivePlatform() ? ActivePlatform()->CursorPos() : POINT{};
        SetSlider(area, SliderValue(area, p.x, p.y, false));
        dragArea = area;
        state = kSliderDrag;
        ComposePage();
        return;
      }
      Act(area);
      return;
    }
    case VK_RETURN:
      input.ClearInput();
      if (!IsSlider(keySelection)) Act(keySelection);
      return;
    case 2:
    case VK_ESCAPE:
      Leave();
      return;
    case VK_LEFT:
    case VK_RIGHT:
      input.ClearInput();
      Sideways(code == VK_LEFT ? -1 : 1);
      return;
    case VK_PRIOR:
    case VK_NEXT:
      input.ClearInput();
      if (IsSlider(keySelection)) StepValue(keySelection, code == VK_PRIOR ? 5 : -5);
      return;
    case VK_UP:
    case VK_DOWN:
      input.ClearInput();
      MoveRow(code == VK_UP ? -1 : 1);
      return;
    case 'F':
    case 'W':
      input.ClearInput();
      Act(code == 'F' ? kFullScreen : kWindow);
      return;
    default:
      if (keySelection < 0) Select(input.HitTest());
      return;
  }
}

// +delta moves a slider's knob to the right: faster text and shorter pauses, louder, more colour.
void ConfigScene::StepValue(int area, int delta) {
  const int v = SliderSetting(area);
  if (area == kTextSpeed)
    SetSlider(area, std::clamp(v - delta, 1, 200));
  else if (area == kAutoPause)
    SetSlider(area, std::clamp(v - delta, 1, 50));
  else if (area <= kSoundVolume)
    SetSlider(area, std::clamp(v + delta, 0, 100));
  else
    SetSlider(area, std::clamp(v + delta, 0, 255));
  ComposePage();
}

void ConfigScene::Sideways(int direction) {
  const int s = keySelection;
  auto wrap = [&](int first, int count) {
    return first + ((s - first + direction) % count + count) % count;
  };
  if (s >= kFullScreen && s <= kSkipPastChoices) {
    // The option pairs: (0, 1), (2, 3), (4, 5), (6, 7); the other one becomes the setting.
    const int other = s ^ 1;
    Act(other);
    Select(other);
  } else if (IsSlider(s)) {
    StepValue(s, direction);
  } else if (s >= kColourSetFirst && s < kColourSetFirst + kColourSetCount) {
    Select(wrap(kColourSetFirst, kColourSetCount));
    Act(keySelection);
  } else if (s >= kStyleFirst && s < kStyleFirst + kStyleCount) {
    Select(wrap(kStyleFirst, kStyleCount));
    Act(keySelection);
  } else if (s >= kOtherPage && s <= kBack) {
    Select(wrap(kOtherPage, 3));
  } else if (s >= kFontRowFirst && s <= kFontDown) {
    const int count = InstalledFonts::Instance().count;
    listTop = std::clamp(listTop + 3 * direction, 0, std::max(0, count - kFontRows));
    ComposePage();
  }
}

std::vector<std::vector<int>> ConfigScene::Rows() const {
  if (page == 0) {
    return {{kFullScreen, kWindow},
            {kTransitionsOn, kTransitionsReduced},
            {kSkipAll, kSkipReadOnly},
            {kSkipPastChoices, kSkipStopsAtChoices},
            {kTextSpeed},
            {kAutoPause},
            {kMusicVolume},
            {kVoiceVolume},
            {kSoundVolume},
            {kOtherPage, kDefaults, kBack}};
  }
  return {{kRed},
          {kGreen},
          {kBlue},
          {kOpacity},
          {kStyleFirst, kStyleFirst + 1, kStyleFirst + 2},
          {13, 14, 15, 16, 17, 18},
          {kFontRowFirst, kFontRowFirst + 1, kFontRowFirst + 2},
          {kOtherPage, kDefaults, kBack}};
}

void ConfigScene::MoveRow(int direction) {
  const auto rows = Rows();
  int row = -1, column = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t k = 0; k < rows[r].size(); ++k) {
      if (rows[r][k] == keySelection) {
        row = static_cast<int>(r);
        column = static_cast<int>(k);
      }
    }
  }
  int next = row < 0 ? 0 : std::clamp(row + direction, 0, static_cast<int>(rows.size()) - 1);
  const auto& target = rows[next];
  Select(target[std::min(column, static_cast<int>(target.size()) - 1)]);
}

void ConfigScene::Act(int area) {
  InputState& input = TheInputState();
  SystemData& d = GlobalSystemData();
  input.ClearInput();
  switch (area) {
    case kFullScreen:
      if (!TheDisplayMode().Changed()) TheGameApp().SetScreenMode(1);
      d.SetScreenMode(1);
      break;
    case kWindow:
      if (TheDisplayMode().Changed()) TheGameApp().SetScreenMode(0);
      d.SetScreenMode(0);
      break;
    case kTransitionsOn:
    case kTransitionsReduced:
      d.Data()[system_data::kTransitionMode.offset] = area == kTransitionsOn ? 0 : 2;
      break;
    case kSkipReadOnly:
    case kSkipAll:
      d.SetSkipUnread(area == kSkipAll ? 1 : 0);
      break;
    case kSkipStopsAtChoices:
    case kSkipPastChoices:
      d.Data()[system_data::kSkipAfterChoice.offset] = area == kSkipPastChoices ? 1 : 0;
      break;
    case kOtherPage:
      page = 1 - page;
      state = kShowPage;
      return;
    case kDefaults:
      dialog.Show(TheScriptData().define.SystemMessage(kDefaultsQuestion), kYes, kNo);
      state = kDefaultsDialog;
      hover = keySelection = -1;
      PresentScreen();
      return;
    case kBack:
      Leave();
      return;
    case kFontUp:
    case kFontDown: {
      const int count = InstalledFonts::Instance().count;
      listTop = std::clamp(listTop + (area == kFontUp ? -2 : 2), 0, std::max(0, count - kFontRows));
      break;
    }
    default:
      if (area >= kColourSetFirst && area < kColourSetFirst + kColourSetCount) {
        colourSet = area;
      } else if (area >= kStyleFirst && area < kStyleFirst + kStyleCount) {
        style = area;
      } else if (area >= kFontRowFirst && area < kFontRowFirst + kFontRows) {
        const InstalledFonts& fonts = InstalledFonts::Instance();
        const int index = listTop + area - kFontRowFirst;
        if (index < fonts.count) {
          selectedFont = index;
          SetFontName(fonts.names[index]);
        }
      } else {
        return;
      }
      break;
  }
  ComposePage();
}

void ConfigScene::Leave() {
  // The message window takes the chosen style and font; the style is kept with the settings.
  const int chosen = style - kStyleFirst;
  if (chosen >= 0 && chosen <= 4) {
    GlobalSystemData().Fields().Set32(system_data::kWindowStyle, 0, chosen);
    Seams().SetMessageWindowStyle(chosen);
  }
  const ByteString font = GlobalSystemData().FontName();
  if (font.CStr()) TheMessageWindow().fonts.SetBaseFaceName(font.CStr());
  Services()->SetScene(returnId);
  state = kShowPage;
  page = 0;
  hover = keySelection = previousSelection = -1;
  TheInputState().ClearInput();
}

void ConfigScene::DragFrame() {
  InputState& input = TheInputState();
  // No Poll here: the held button must keep the drag going without the key-repeat rule
  // swallowing it.
  const int code = input.GetInput();
  if (code == 1 || code == ToInt(InputCode::kDrag)) {
    const POINT p = ActivePlatform() ? ActivePlatform()->CursorPos() : POINT{};
    SetSlider(dragArea, SliderValue(dragArea, p.x, p.y, code == ToInt(InputCode::kDrag)));
    ComposePage();
  } else {
    state = kPage;
    dragArea = -1;
  }
  ShowSelection();
}

void ConfigScene::DialogFrame() {
  switch (dialog.Frame(hover, keySelection)) {
    case TitleDialog::Answer::kYes:
      RestoreDefaults();
      state = kShowPage;
      return;
    case TitleDialog::Answer::kNo:
      state = kShowPage;
      return;
    case TitleDialog::Answer::kNone:
      return;
  }
}

void ConfigScene::RestoreDefaults() {
  SystemData& d = GlobalSystemData();
  d.ResetSettings();
  // Back to a window (or full screen) only when the display is not so already.
  const bool full = TheDisplayMode().Changed() != 0;
  if (full != (d.ScreenMode() == 1)) TheGameApp().SetScreenMode(d.ScreenMode());
  ApplyVolumes();
  TheMessageWindow().ApplyColourSettings();
  const ByteString font = d.FontName();
  if (font.CStr()) TheMessageWindow().fonts.SetBaseFaceName(font.CStr());
  Seams().SetMessageWindowStyle(0);
  style = kStyleFirst;
  colourSet = kColourSetFirst;
}

}  // namespace kestra
