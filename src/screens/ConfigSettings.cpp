// The settings screen's values: what each control reads and writes in the system data, and
// what a change reaches at once (the sound channels, the message window, the display mode).
#include <algorithm>
#include <cstring>

#include "app/DisplayMode.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "app/ShellSeams.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/TransitionEngine.h"
#include "save/SystemData.h"
#include "screens/ConfigLayout.h"
#include "screens/ConfigScene.h"
#include "script/ScriptData.h"
#include "text/InstalledFonts.h"
#include "text/MessageWindow.h"

namespace kestra {

using namespace config_layout;

namespace {

constexpr int kDefaultsQuestion = 3;  // the define file's system message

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

// Colour set k is four bytes of the system data: opacity, red, green, blue.
std::uint8_t* ConfigScene::ColourSetBytes(int set) {
  return GlobalSystemData().Data() + 20 + 4 * (set - kColourSetFirst);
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
  TheMessageWindow().ResetFont(GlobalSystemData().FontName());
  Services()->SetScene(returnId);
  state = kShowPage;
  page = 0;
  hover = keySelection = previousSelection = -1;
  // Cleared before the transition: a key pressed while the game screen fades in is the
  // player's next input, not this one.
  TheInputState().ClearInput();
  // Back on the game screen the picture is composed afresh, so the new window style, colours
  // and font show at once.
  if (returnId != ToInt(SceneId::kTitle) && returnId != ToInt(SceneId::kTrialTitle)) {
    if (BlitSurface* screen = TheGameApp().RebuildScreen())
      TheTransitionEngine().Transition(screen, GameApp::kRebuildTransition);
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
