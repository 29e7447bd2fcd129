// The screen the story is read on: when the interpreter may step, the menu buttons under the
// message window, the message log, and the back-to-title and quit questions.
#pragma once

#include <cstdint>

#include "app/Scene.h"
#include "platform/WinTypes.h"
#include "screens/TitleDialog.h"

namespace kestra {

class BlitSurface;

// Requests arrive through SetMode; 13 and 14 are requests only, never the current mode.
enum class GameMode : int {
  kNormal = 1,
  kAuto = 3,
  kSkip = 6,
  kReplayStart = 7,
  kMovie = 8,
  kMovieLoop = 9,
  kClickWait = 11,
  kPaused = 12,
  kMessageDone = 13,
  kIgnored = 14,
  kToMap = 15,
  kBackFromMap = 16,
  kStoryEnd = 18,
};

constexpr int ToInt(GameMode m) { return static_cast<int>(m); }

struct HudFrame;

class GameScreen final : public Scene {
 public:
  enum State : int {
    kPrepare = 0,
    kLayout = 1,
    kRunning = 2,
    kScriptWait = 3,
    kOpenLog = 7,
    kLog = 8,
    kLogDrag = 9,
    kQuitDialog = 10,
    kTitleDialog = 11,
    // The story's event areas are the screen's hit areas; a click on one moves the story on.
    kStoryEnded = 12,
  };
  // Menu buttons: hit areas 0..7, each 65x22 on one row.
  static constexpr int kSaveButton = 0;
  static constexpr int kLoadButton = 1;
  static constexpr int kSkipButton = 2;
  static constexpr int kLogButton = 3;
  static constexpr int kAutoButton = 4;
  static constexpr int kVoiceButton = 5;
  static constexpr int kSettingsButton = 6;
  static constexpr int kTitleButton = 7;
  static constexpr int kButtonY = 453;
  static constexpr int kFirstButtonX = 372;
  static constexpr int kButtonStep = 67;
  static constexpr int kButtonWidth = 65;
  static constexpr int kButtonHeight = 22;
  static constexpr int kYesArea = 18;
  static constexpr int kNoArea = 19;
  static constexpr COLORREF kEventFrameColour = 0x00FFFFFF;

  GameScreen() = default;

  // Normal reading from the start: whoever resets the screen asks for its mode next and may step
  // the story before the first frame, and what the story asks for then must stand.
  void Reset() override {
    state = kPrepare;
    mode = savedMode = ToInt(GameMode::kNormal);
  }
  void Release() override {}
  int Step() override;
  int GetMode() override { return mode; }
  void SetMode(int m) override;
  void ClearSelection() override { hover = keySelection = previousSelection = -1; }
  void SetTypeDelay(int delay) override { typeDelayOverride = delay; }
  void SetVoiceLine(int line) override { voiceLine = line; }
  void Frame() override;

  int StateValue() const { return state; }
  int Hover() const { return hover; }
  int KeySelection() const { return keySelection; }

 private:
  void Prepare();
  void LayoutButtons();
  int Running();
  void NormalFrame();
  void AutoFrame();
  void SkipFrame();
  void PausedFrame();
  void DialogFrame();
  void LogFrame();
  void EventFrame();
  void TakeEvent(int area);
  void LightEvent(int area);
  void CommonEnding();
  // Tells the shell when this screen is next due (AppServices::IdleUntil), in the states where
  // only the clock and the player move it.
  void SayWhenDue(const HudFrame& frame);
  void UpdateSelection();
  void FinishSelection();

  // What the buttons and keys do.
  void Act(int area);
  void Advance();
  void StartAuto();
  void OpenSettings();
  // The save/load screen for saving (0) or loading (1); it comes back here.
  void OpenSaveLoad(int loading);
  void OpenLog();
  void CloseLog();
  void ReplayVoice();
  void ShowConfirm(int dialogState);
  void CloseDialog();
  void ToggleWindowShown();
  bool DisplayKey(int code);
  void HandleChoiceInput(int code);
  void RunChoiceFrame();

  // Typing and stepping.
  int TypeOneStep();
  void FinishTyping();
  void Pace();
  void StepInterpreter();
  void StopVoice();

  void SaveScreen();
  // The game screen composed afresh and brought in with the rebuild transition.
  void BringBackScreen();
  void DrawMenuBar();
  bool Current() const;
  bool WindowShown() const;
  bool ChoiceActive() const;
  bool MoviePlaying() const;
  std::uint32_t Now() const;
  BlitSurface* Back() const;

  int state = kPrepare;
  int resumeState = kRunning;
  int mode = ToInt(GameMode::kNormal);
  int savedMode = ToInt(GameMode::kNormal);
  int voiceLine = 0;
  int hover = -1;
  int keySelection = -1;
  int previousSelection = -1;
  std::uint32_t autoPauseUntil = 0;
  int autoPauseRunning = 0;
  std::uint32_t nextTypeAt = 0;
  int typeDelayOverride = 0;
  TitleDialog dialog;
  int eventLit = -1;  // the event area framed for the keyboard, -1 for none
};

}  // namespace kestra
