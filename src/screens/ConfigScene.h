// Scene 6: the settings on two pages (display, skip, speeds, volumes; colours, window, font).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Scene.h"
#include "platform/WinTypes.h"
#include "screens/TitleDialog.h"

namespace kestra {

class BlitSurface;
class TextBox;

// Every change lands in the system data at once (volumes reach the channels while a slider
// moves); the system data is written at exit. The screen returns to the SceneId given by SetMode.
class ConfigScene final : public Scene {
 public:
  enum State { kFirstEntry = 0, kShowPage = 1, kPage = 2, kDefaultsDialog = 4, kSliderDrag = 7 };
  enum Area {
    kFullScreen = 0,
    kWindow = 1,
    kTransitionsOn = 2,
    kTransitionsReduced = 3,
    kSkipReadOnly = 4,
    kSkipAll = 5,
    kSkipStopsAtChoices = 6,
    kSkipPastChoices = 7,
    kTextSpeed = 8,
    kAutoPause = 9,
    kMusicVolume = 10,
    kVoiceVolume = 11,
    kSoundVolume = 12,
    kColourSetFirst = 13,  // 13..18
    kRed = 19,
    kGreen = 20,
    kBlue = 21,
    kOpacity = 22,
    kStyleFirst = 23,  // 23..25
    kOtherPage = 31,
    kDefaults = 32,
    kBack = 33,
    kFontRowFirst = 36,  // 36..38
    kFontUp = 39,
    kFontDown = 40,
    kNo = 43,
    kYes = 44,
  };
  struct Control {
    int area;
    int page;  // 0 page A, 1 page B, 2 both
    RECT rect;
  };
  static const std::vector<Control>& Controls();
  static const Control* FindControl(int area);
  static bool IsSlider(int area);

  // The value a slider takes from the pointer at (x, y); a drag reaches 100 at the right end of
  // the volume bars, a click one pixel before it. Colour sliders give 0..255.
  static int SliderValue(int area, int x, int y, bool drag);

  ConfigScene();
  ~ConfigScene() override;

  void Reset() override { state = kFirstEntry; }
  void Release() override;
  int Step() override;
  void SetMode(int mode) override { returnId = mode; }
  void Frame() override;

  int State() const { return state; }
  int Page() const { return page; }
  int ReturnId() const { return returnId; }
  int ColourSet() const { return colourSet; }
  int Style() const { return style; }

 private:
  void LayoutAreas();
  void ComposePage();
  void ShowSelection();
  void DrawControl(BlitSurface* target, const Control& c, bool lit);
  void DrawPreview(BlitSurface* target);
  void DrawFontList(BlitSurface* target);
  bool IsOn(int area) const;
  int SliderSetting(int area) const;
  void SetSlider(int area, int value);
  void Act(int area);
  void StepValue(int area, int delta);
  void MoveRow(int direction);
  void Sideways(int direction);
  void Leave();
  void DialogFrame();
  void RestoreDefaults();
  void DragFrame();
  void Select(int area);
  std::vector<std::vector<int>> Rows() const;
  static std::uint8_t* ColourSetBytes(int set);

  int state = kFirstEntry;
  int page = 0;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  int returnId = 1;
  int colourSet = kColourSetFirst;
  int style = kStyleFirst;
  int listTop = 0;
  int selectedFont = -1;
  int dragArea = -1;
  bool prepared = false;
  BlitSurface* pageA = nullptr;
  BlitSurface* pageB = nullptr;
  BlitSurface* samples[3] = {};
  BlitSurface* work = nullptr;
  std::unique_ptr<TextBox> text;
  TitleDialog dialog;
};

}  // namespace kestra
