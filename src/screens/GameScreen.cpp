// The game screen's states and modes: typing paced by its frames, clicks that finish or advance,
// the menu buttons and what they do, and the hand-overs to the map and the interpreter.
#include "screens/GameScreen.h"

#include "app/AppServices.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/GameHud.h"
#include "screens/GameScreenInput.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"

namespace kestra {

using namespace game_screen;

namespace {

// How long the screen lets the main loop sleep when nothing of it moves by itself.
constexpr std::uint32_t kLongestIdleMs = 1000;

}  // namespace

std::uint32_t GameScreen::Now() const { return TimeGetTime(); }

BlitSurface* GameScreen::Back() const { return TheGameApp().BackBlitSurface(); }

bool GameScreen::Current() const {
  AppServices* app = Services();
  return app && app->CurrentScene() == ToInt(SceneId::kGame) &&
         app->GetScene(ToInt(SceneId::kGame)) == this;
}

bool GameScreen::WindowShown() const { return TheMessageWindow().visible != 0; }

bool GameScreen::ChoiceActive() const { return TheChoiceDisplay().Active() != 0; }

bool GameScreen::MoviePlaying() const { return TheGameApp().moviePlayer.playing != 0; }

void GameScreen::SetMode(int m) {
  if (m == ToInt(GameMode::kPaused)) {
    // Pause marks are passed over while the story reads itself.
    if (mode == 3 || mode == 4 || mode == 5 || mode == 6) return;
    savedMode = mode;
    mode = m;
    return;
  }
  if (m == ToInt(GameMode::kMessageDone)) {
    if (Is(mode, GameMode::kPaused)) mode = savedMode;
    return;
  }
  if (Is(mode, GameMode::kPaused)) {
    mode = savedMode;
    return;
  }
  if (m == ToInt(GameMode::kIgnored)) return;
  mode = m;
}

int GameScreen::Step() {
  switch (state) {
    case kPrepare:
      Prepare();
      return 1;
    case kLayout:
      LayoutButtons();
      return 1;
    case kRunning:
      return Running();
    case kScriptWait: {
      TheGameApp().moviePlayer.Poll();
      AppServices* app = Services();
      if (app && app->IsWaiting()) break;
      state = resumeState;
      StepInterpreter();
      if (app && app->IsWaiting()) {
        state = kScriptWait;
        return 0;
      }
      break;
    }
    case kOpenLog:
      TheMessageWindow().OpenBacklog();
      TheMessageWindow().DrawBacklog(0);
      state = kLog;
      return 1;
    case kLog:
      LogFrame();
      if (state == kLog && Current()) {
        TheMessageWindow().DrawBacklogHover(Back(), hover);
        PresentScreen();
      }
      return 0;
    case kLogDrag: {
      InputState& input = TheInputState();
      input.Poll();
      const int code = input.GetInput();
      if (code == kClick || code == kDrag) {
        TheMessageWindow().DragScrollbar();
        PresentScreen();
      } else {
        state = kLog;
        input.ClearInput();
      }
      return 0;
    }
    case kQuitDialog:
    case kTitleDialog:
      DialogFrame();
      if (Current()) {
        TheGameHud().DrawGauge(Back());
        PresentScreen();
      }
      return 0;
    case kStoryEnded:
      EventFrame();
      if (state != kStoryEnded) return 0;
      break;
    default:
      state = kLayout;
      return 1;
  }
  CommonEnding();
  return 0;
}

void GameScreen::Prepare() {
  dialog.Prepare();
  MessageWindow& window = TheMessageWindow();
  window.ResetFont(GlobalSystemData().FontName());
  window.SetStyle(GlobalSystemData().WindowStyle());
  // The screen starts from the story's stage with the window built on it, whatever the screen
  // that opened the game left behind; a message the story has already laid out types from its
  // start.
  GameApp& app = TheGameApp();
  BlitSurface* back = Back();
  if (BlitSurface* screen = app.RebuildScreen(); screen && back)
    back->Blt(0, 0, screen, &kFullScreen);
  state = kLayout;
  // The mode is Reset's, or what the first step of the story asked for (an opening movie, a key
  // wait, the map): taking normal reading here would lose it.
  nextTypeAt = 0;
  autoPauseRunning = 0;
  if (TheScriptVM().ReplayMode() == 1) StepInterpreter();
}

void GameScreen::LayoutButtons() {
  ClearSelection();
  InputState& input = TheInputState();
  input.ClearAreas();
  for (int area = kSaveButton; area <= kTitleButton; ++area) {
    input.SetArea(area, kFirstButtonX + kButtonStep * (area - kSkipButton), kButtonY, kButtonWidth,
                  kButtonHeight);
  }
  if (ChoiceActive()) TheChoiceDisplay().LayoutAreas();
  state = kRunning;
}

int GameScreen::Running() {
  if (Is(mode, GameMode::kPaused)) {
    PausedFrame();
    CommonEnding();
    return 0;
  }
  // The movie player shows what is due and handles the ends: a looping movie starts again, any
  // other stops, so the movie modes below see it is over and the story goes on.
  TheGameApp().moviePlayer.Poll();
  InputState& input = TheInputState();
  AppServices* app = Services();
  switch (mode) {
    case ToInt(GameMode::kMovie):
    case ToInt(GameMode::kMovieLoop):
      input.Poll();
      if (input.IsInputActive() || !MoviePlaying()) {
        input.ClearInput();
        TheGameApp().moviePlayer.StopAll();
        GlobalSaveStore().Live().Fields().SetText(save_record::kMovieName, 0, "");
        if (Platform* p = ActivePlatform()) p->Sleep(10);
        mode = ToInt(GameMode::kNormal);
        StepInterpreter();
      }
      break;
    case ToInt(GameMode::kClickWait):
      input.Poll();
      if (input.IsInputActive()) {
        input.ClearInput();
        mode = ToInt(GameMode::kNormal);
        StepInterpreter();
      }
      break;
    case ToInt(GameMode::kToMap):
      SaveScreen();
      if (app) {
        app->SetScene(ToInt(SceneId::kMap));
        if (Scene* map = app->GetScene(ToInt(SceneId::kMap))) map->SetMode(ToInt(SceneId::kGame));
      }
      mode = ToInt(GameMode::kBackFromMap);
      input.ClearInput();
      return 0;
    case ToInt(GameMode::kBackFromMap):
      // The map covered the whole screen: the story's picture is composed again and comes back
      // before the story goes on, so what it shows next lands on its own stage.
      BringBackScreen();
      TheGameHud().CaptureBackgrounds(Back());
      state = kLayout;
      // Normal reading first: a mode the story asks for on its way (another map, a key wait,
      // its event areas) is newer and must stay.
      mode = ToInt(GameMode::kNormal);
      StepInterpreter();
      return 0;
    case ToInt(GameMode::kStoryEnd):
      // The story hands the screen to its event areas until one of them is clicked.
      TheScriptVM().InstallEventAreas();
      state = kStoryEnded;
      hover = keySelection = -1;
      eventLit = -1;
      SaveScreen();
      return 0;
    default:
      if (app && app->IsWaiting()) {
        resumeState = state;
        state = kScriptWait;
        return 0;
      }
      if (ChoiceActive()) {
        RunChoiceFrame();
      } else {
        Frame();
        if (state == kRunning) DrawMenuBar();
      }
      break;
  }
  if (state == kRunning || state == kScriptWait || state == kStoryEnded) CommonEnding();
  return 0;
}

void GameScreen::CommonEnding() {
  if (!Current()) return;
  // Over the typed text: the weather, the animations, the cursor and the gauge.
  HudFrame frame;
  frame.windowShown = WindowShown();
  frame.skipping = Is(mode, GameMode::kSkip);
  frame.choiceActive = ChoiceActive();
  TheGameHud().DrawFrame(Back(), frame);
  PresentScreen();
  SayWhenDue(frame);
}

// Reading at the player's pace, waiting out the story's wait, or at a pause mark or a click wait,
// the screen changes only when the next character is due, the wait ends or the overlay moves;
// input wakes the main loop by itself. Auto and skip reading, movies and the dialogs keep the
// wake timer.
void GameScreen::SayWhenDue(const HudFrame& frame) {
  AppServices* app = Services();
  if (!app || (state != kRunning && state != kScriptWait) || MoviePlaying()) return;
  if (!Is(mode, GameMode::kNormal) && !Is(mode, GameMode::kPaused) &&
      !Is(mode, GameMode::kClickWait))
    return;
  std::optional<std::uint32_t> due = TheGameHud().NextChange(frame);
  auto consider = [&](std::uint32_t at) {
    if (!due || static_cast<std::int32_t>(at - *due) < 0) due = at;
  };
  if (state == kScriptWait) {
    const GameApp& game = TheGameApp();
    // IsWaiting holds while the clock has not passed waitUntil.
    consider(game.waitUntil != 0 ? game.waitUntil + 1 : Now());
  } else if (Is(mode, GameMode::kNormal) && TheMessageWindow().TypingCursor()) {
    consider(nextTypeAt);
  }
  if (due) {
    app->IdleUntil(*due);
  } else {
    // Nothing moves by itself: the stream tick and input wake the loop meanwhile.
    app->IdleUntil(Now() + kLongestIdleMs);
  }
}

void GameScreen::RunChoiceFrame() {
  ChoiceFrameState cs;
  cs.hover = hover;
  cs.keySelection = keySelection;
  cs.previousSelection = previousSelection;
  cs.mode = mode;
  cs.windowShown = WindowShown();
  cs.otherInput = [this](int code) { HandleChoiceInput(code); };
  // Save, load, settings and back to title work at a choice; the others wait for the pick.
  cs.menuButton = [this](int area) {
    TheInputState().ClearInput();
    if (area == kSaveButton || area == kLoadButton) {
      // A game saved here comes back showing the choice again.
      mode = ToInt(GameMode::kNormal);
      OpenSaveLoad(area == kLoadButton ? 1 : 0);
    } else if (area == kSettingsButton) {
      mode = ToInt(GameMode::kNormal);
      OpenSettings();
    } else if (area == kTitleButton) {
      ShowConfirm(kTitleDialog);
    }
  };
  const int modeBefore = mode;
  TheChoiceDisplay().ChoiceFrame(cs, Back());
  hover = cs.hover;
  keySelection = cs.keySelection;
  previousSelection = cs.previousSelection;
  // A pick may end skip or auto reading; a mode the story asked for while stepping on from the
  // pick is newer and stays.
  if (mode == modeBefore) mode = cs.mode;
  // The wait cursor of the question is not drawn over the lines (its background is left alone).
  TheGameHud().HideWaitCursor();
  if (state == kRunning) DrawMenuBar();
}

void GameScreen::DrawMenuBar() {
  if (!Current()) return;
  if (Is(mode, GameMode::kMovie) || Is(mode, GameMode::kClickWait) || Is(mode, GameMode::kToMap) ||
      Is(mode, GameMode::kStoryEnd))
    return;
  AppServices* app = Services();
  if (app && app->IsWaiting()) return;
  // Only buttons with an area light up under the mouse; the auto button stays lit while the
  // story reads itself.
  int lit = hover >= kSaveButton && hover <= kTitleButton ? hover : -1;
  if (lit < 0 && Is(mode, GameMode::kAuto)) lit = kAutoButton;
  // At a choice the bar takes its choice form: skip, log and auto do not light up.
  TheMessageWindow().DrawWindowButtons(Back(), lit, ChoiceActive() ? 1 : 0);
}

void GameScreen::UpdateSelection() {
  previousSelection = hover >= 0 ? hover : keySelection;
  InputState& input = TheInputState();
  input.Poll();
  hover = input.HitTest();
  if (hover >= 0) keySelection = -1;
}

void GameScreen::FinishSelection() {
  if (hover < 0 && keySelection >= 0) hover = keySelection;
}

void GameScreen::Frame() {
  UpdateSelection();
  if (Is(mode, GameMode::kAuto)) {
    AutoFrame();
  } else if (Is(mode, GameMode::kSkip)) {
    SkipFrame();
  } else {
    NormalFrame();
  }
  FinishSelection();
}

int GameScreen::TypeOneStep() { return TheMessageWindow().TypeStep(Back(), -1, 0); }

void GameScreen::FinishTyping() {
  MessageWindow& window = TheMessageWindow();
  // Stops at the message's end or at a pause mark (which switches this screen to mode 12).
  while (!Is(mode, GameMode::kPaused) && window.TypeStep(Back(), -1, 0)) {
  }
}

void GameScreen::Pace() {
  const int speed = GlobalSystemData().TextSpeed();
  if (speed == 1 || typeDelayOverride == 1) {
    FinishTyping();
    return;
  }
  nextTypeAt =
      Now() + static_cast<std::uint32_t>(typeDelayOverride != 0 ? typeDelayOverride : speed);
}

void GameScreen::StepInterpreter() {
  TheGameHud().HideCursor(Back());
  typeDelayOverride = 0;
  TheScriptVM().Step(0);
}

void GameScreen::StopVoice() { TheSoundChannels().StopVoice(); }

void GameScreen::Advance() {
  InputState& input = TheInputState();
  if (!WindowShown()) return;
  if (TypeOneStep()) {
    nextTypeAt = 0;
    FinishTyping();
  } else {
    StopVoice();
    StepInterpreter();
  }
  input.ClearInput();
}

void GameScreen::StartAuto() {
  if (!TypeOneStep()) {
    PresentScreen();
    StepInterpreter();
  }
  voiceLine = 0;
  autoPauseRunning = 0;
  mode = ToInt(GameMode::kAuto);
}

void GameScreen::ToggleWindowShown() {
  MessageWindow& window = TheMessageWindow();
  if (window.visible) {
    TheGameHud().HideCursor(Back());
    window.ToggleWindow(Back());
  } else {
    window.ToggleWindow(Back());
    window.DrawPanel(Back());
    // The panel was drawn afresh: type the message again up to where it is.
    window.RestartTyping(Back());
    FinishTyping();
  }
}

bool GameScreen::DisplayKey(int code) { return HandleDisplayKey(code); }

void GameScreen::ReplayVoice() {
  TheMessageWindow().ReplayVoice(voiceLine);
  TheInputState().ClearInput();
}

void GameScreen::Act(int area) {
  switch (area) {
    case kSaveButton:
    case kLoadButton:
      TheInputState().ClearInput();
      OpenSaveLoad(area == kLoadButton ? 1 : 0);
      break;
    case kSkipButton:
      nextTypeAt = 0;
      mode = ToInt(GameMode::kSkip);
      TheInputState().ClearInput();
      break;
    case kLogButton:
      OpenLog();
      break;
    case kAutoButton:
      TheInputState().ClearInput();
      StartAuto();
      break;
    case kVoiceButton:
      ReplayVoice();
      break;
    case kSettingsButton:
      TheInputState().ClearInput();
      OpenSettings();
      break;
    case kTitleButton:
      ShowConfirm(kTitleDialog);
      break;
    default:
      Advance();
      break;
  }
}

}  // namespace kestra
