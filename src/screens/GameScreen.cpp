// The game screen's states and modes: typing paced by its frames, clicks that finish or advance,
// auto and skip reading, the menu buttons, the message log and the two questions.
#include "screens/GameScreen.h"

#include "app/AppServices.h"
#include "app/GameApp.h"
#include "app/InputState.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/GameHud.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"

namespace kestra {
namespace {

constexpr int kClick = ToInt(InputCode::kLeftButton);
constexpr int kRightClick = ToInt(InputCode::kRightButton);
constexpr int kWheelUp = ToInt(InputCode::kWheelUp);
constexpr int kWheelDown = ToInt(InputCode::kWheelDown);
constexpr int kDrag = ToInt(InputCode::kDrag);
constexpr int kQuestionY = 259;
// The define file's questions: back to title, back to title during a replayed scene, quit.
constexpr int kTitleQuestion = 0;
constexpr int kReplayTitleQuestion = 1;
constexpr int kQuitQuestion = 2;
// Backlog hit areas: the scroll thumb, the three voice rows and the return button.
constexpr int kLogThumb = 0;
constexpr int kLogFirstVoice = 61;
constexpr int kLogLastVoice = 63;
constexpr int kLogReturn = 64;
constexpr RECT kFullScreen{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};

bool Is(int mode, GameMode m) { return mode == ToInt(m); }

}  // namespace

GameScreen::~GameScreen() {
  if (savedScreen && TheGameApp().Output()) FreeMenuSurface(savedScreen);
}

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
      TheGameApp().moviePlayer.Update();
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
  returning = false;
  TheMessageWindow().SetStyle(GlobalSystemData().WindowStyle());
  state = kLayout;
  mode = ToInt(GameMode::kNormal);
  nextTypeAt = 0;
  autoPauseRunning = 0;
  if (TheScriptVM().ReplayMode() == 1) StepInterpreter();
}

void GameScreen::LayoutButtons() {
  // Back from a screen that drew over ours: the screen comes back as it was left.
  if (returning) {
    returning = false;
    RestoreScreen();
    TheGameHud().CaptureBackgrounds(Back());
  }
  ClearSelection();
  InputState& input = TheInputState();
  input.ClearAreas();
  for (int area = kSkipButton; area <= kTitleButton; ++area) {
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
  TheGameApp().moviePlayer.Update();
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
      returning = true;
      if (app) {
        app->SetScene(ToInt(SceneId::kMap));
        if (Scene* map = app->GetScene(ToInt(SceneId::kMap))) map->SetMode(ToInt(SceneId::kGame));
      }
      mode = ToInt(GameMode::kBackFromMap);
      input.ClearInput();
      return 0;
    case ToInt(GameMode::kBackFromMap):
      state = kLayout;
      StepInterpreter();
      mode = ToInt(GameMode::kNormal);
      return 0;
    case ToInt(GameMode::kStoryEnd):
      // The story hands the screen to its event areas; the game screen itself does nothing
      // more until another scene resets it.
      TheScriptVM().InstallEventAreas();
      state = kStoryEnded;
      return 0;
    default:
      if (app && app->IsWaiting()) {
        resumeState = state;
        state = kScriptWait;
        return 0;
      }
      if (ChoiceActive()) {
        ChoiceFrameState cs;
        cs.hover = hover;
        cs.keySelection = keySelection;
        cs.previousSelection = previousSelection;
        cs.mode = mode;
        cs.windowShown = WindowShown();
        cs.otherInput = [this](int code) { HandleChoiceInput(code); };
        const int modeBefore = mode;
        TheChoiceDisplay().ChoiceFrame(cs, Back());
        hover = cs.hover;
        keySelection = cs.keySelection;
        previousSelection = cs.previousSelection;
        // A pick may end skip or auto reading; a mode the story asked for while stepping on
        // from the pick is newer and stays.
        if (mode == modeBefore) mode = cs.mode;
        if (state != kQuitDialog && state != kTitleDialog && state == kRunning) DrawMenuBar();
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
  BlitSurface* back = Back();
  GameHud& hud = TheGameHud();
  hud.DrawCursor(back, WindowShown());
  hud.DrawGauge(back);
  hud.DrawAnimations(back);
  PresentScreen();
}

void GameScreen::DrawMenuBar() {
  if (!Current() || ChoiceActive()) return;
  if (Is(mode, GameMode::kMovie) || Is(mode, GameMode::kClickWait) || Is(mode, GameMode::kToMap) ||
      Is(mode, GameMode::kStoryEnd))
    return;
  AppServices* app = Services();
  if (app && app->IsWaiting()) return;
  // The auto button stays lit while the story reads itself.
  int lit = hover;
  if (lit < 0 && Is(mode, GameMode::kAuto)) lit = kAutoButton;
  TheMessageWindow().DrawWindowButtons(Back(), lit, 0);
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

void GameScreen::NormalFrame() {
  InputState& input = TheInputState();
  const int code = input.GetInput();
  const bool shown = WindowShown();
  switch (code) {
    case 0:
      if (static_cast<std::int32_t>(Now() - nextTypeAt) >= 0 && TypeOneStep()) Pace();
      return;
    case kClick:
      if (!shown) {
        ToggleWindowShown();
        input.ClearInput();
        return;
      }
      Act(hover >= 0 ? hover : keySelection);
      return;
    case kRightClick:
    case VK_SPACE:
      input.ClearInput();
      if (!MoviePlaying()) ToggleWindowShown();
      return;
    case VK_CONTROL:
      if (shown) {
        FinishTyping();
        StopVoice();
        StepInterpreter();
      }
      input.ClearInput();
      return;
    case VK_ESCAPE:
      ShowConfirm(kQuitDialog);
      return;
    case VK_UP:
    case kWheelUp:
      OpenLog();
      return;
    case 'A':
      input.ClearInput();
      if (shown) StartAuto();
      return;
    case 'C':
      input.ClearInput();
      if (shown) OpenSettings();
      return;
    case 'F':
    case 'W':
      DisplayKey(code);
      return;
    case 'P':
      input.ClearInput();
      if (shown) {
        nextTypeAt = 0;
        mode = ToInt(GameMode::kSkip);
      }
      return;
    case 'Q':
      ShowConfirm(kTitleDialog);
      return;
    case 'R':
      ReplayVoice();
      return;
    case kDrag:
      return;
    default:
      Advance();
      return;
  }
}

void GameScreen::AutoFrame() {
  InputState& input = TheInputState();
  const int code = input.GetInput();
  const int normal = ToInt(GameMode::kNormal);
  switch (code) {
    case 0: {
      const std::uint32_t now = Now();
      if (static_cast<std::int32_t>(now - nextTypeAt) < 0) return;
      if (TypeOneStep()) {
        Pace();
        return;
      }
      if (!autoPauseRunning) {
        autoPauseRunning = 1;
        autoPauseUntil = now + 40u * static_cast<std::uint32_t>(GlobalSystemData().AutoPause());
      }
      const bool voiceDone = !TheSoundChannels().Device().IsPlaying(SoundChannels::kVoiceHandle);
      if (voiceDone && static_cast<std::int32_t>(now - autoPauseUntil) >= 0) {
        autoPauseRunning = 0;
        StepInterpreter();
      }
      return;
    }
    case kClick:
    case VK_RETURN:
      if (hover == kSkipButton) {
        mode = ToInt(GameMode::kSkip);
        input.ClearInput();
      } else if (hover == kAutoButton) {
        mode = normal;
        input.ClearInput();
      } else {
        Advance();
        mode = normal;
      }
      return;
    case VK_CONTROL:
    case 'A':
      mode = normal;
      input.ClearInput();
      return;
    case kRightClick:
    case VK_SPACE:
      input.ClearInput();
      if (!MoviePlaying()) {
        ToggleWindowShown();
        PresentScreen();
      }
      mode = normal;
      return;
    case 'C':
      mode = normal;
      input.ClearInput();
      OpenSettings();
      return;
    case 'F':
    case 'W':
      DisplayKey(code);
      return;
    case 'P':
      input.ClearInput();
      nextTypeAt = 0;
      mode = ToInt(GameMode::kSkip);
      return;
    case kWheelUp:
    case kWheelDown:
      mode = normal;
      input.ClearInput();
      return;
    default:
      Advance();
      mode = normal;
      return;
  }
}

void GameScreen::SkipFrame() {
  if (WindowShown()) {
    FinishTyping();
    StepInterpreter();
  }
  if (TheScriptVM().SkipStopFlag() == 1) mode = ToInt(GameMode::kNormal);
  InputState& input = TheInputState();
  AppServices* app = Services();
  if (input.IsInputActive() && !(app && app->IsWaiting())) {
    mode = ToInt(GameMode::kNormal);
    input.ClearInput();
  }
}

void GameScreen::PausedFrame() {
  InputState& input = TheInputState();
  input.Poll();
  const int code = input.GetInput();
  if (code == 0) return;
  const bool shown = WindowShown();
  if (code == 'C') {
    input.ClearInput();
    if (shown) OpenSettings();
    return;
  }
  if (DisplayKey(code)) return;
  if (code == 'P') {
    input.ClearInput();
    if (shown) {
      nextTypeAt = 0;
      mode = ToInt(GameMode::kSkip);
    }
    return;
  }
  input.ClearInput();
  mode = ToInt(GameMode::kNormal);
  TheGameHud().HideCursor(Back());
}

void GameScreen::HandleChoiceInput(int code) {
  switch (code) {
    case 'C':
      TheInputState().ClearInput();
      OpenSettings();
      break;
    case 'Q':
      ShowConfirm(kTitleDialog);
      break;
    case VK_ESCAPE:
      ShowConfirm(kQuitDialog);
      break;
    case 'F':
    case 'W':
      DisplayKey(code);
      break;
    case 'R':
      ReplayVoice();
      break;
    default:
      TheInputState().ClearInput();
      break;
  }
}

void GameScreen::OpenSettings() {
  GameApp& app = TheGameApp();
  SaveScreen();
  returning = true;
  app.moviePlayer.StopAll();
  app.SetScene(ToInt(SceneId::kConfig));
  if (Scene* config = app.GetScene(ToInt(SceneId::kConfig))) config->SetMode(ToInt(SceneId::kGame));
  state = kLayout;
  if (ChoiceActive()) voiceLine = 0;
  // A held C must not repeat into the settings screen.
  TheInputState().Release('C');
}

void GameScreen::SaveScreen() {
  BlitSurface* back = Back();
  if (!back) return;
  if (!savedScreen) savedScreen = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
  if (savedScreen) savedScreen->Blt(0, 0, back, &kFullScreen);
}

void GameScreen::RestoreScreen() {
  BlitSurface* back = Back();
  if (back && savedScreen) back->Blt(0, 0, savedScreen, nullptr);
}

void GameScreen::OpenLog() {
  TheInputState().ClearInput();
  SaveScreen();
  state = kOpenLog;
}

void GameScreen::CloseLog() {
  TheMessageWindow().CloseBacklog();
  RestoreScreen();
  PresentScreen();
  state = kLayout;
  TheInputState().ClearInput();
}

void GameScreen::LogFrame() {
  InputState& input = TheInputState();
  MessageWindow& window = TheMessageWindow();
  input.Poll();
  const int code = input.GetInput();
  if (input.MouseMoved()) {
    hover = input.HitTest();
    keySelection = hover;
    if (hover == kLogThumb && (code == kClick || code == kDrag)) state = kLogDrag;
    return;
  }
  switch (code) {
    case kClick: {
      const int area = input.HitTest();
      if (area >= kLogFirstVoice && area <= kLogLastVoice) {
        window.ReplayRowVoice(area);
        input.ClearInput();
      } else if (area == kLogReturn) {
        CloseLog();
      } else if (area == kLogThumb) {
        state = kLogDrag;
      } else {
        input.ClearInput();
      }
      break;
    }
    case kRightClick:
    case VK_ESCAPE:
      CloseLog();
      break;
    case VK_UP:
    case kWheelUp:
      window.ScrollOlder();
      window.DrawBacklog(0);
      input.ClearInput();
      break;
    case VK_DOWN:
    case kWheelDown:
      window.ScrollNewer();
      window.DrawBacklog(0);
      input.ClearInput();
      break;
    case 'F':
    case 'W':
      DisplayKey(code);
      break;
    default:
      break;
  }
}

void GameScreen::ShowConfirm(int dialogState) {
  SaveScreen();
  TheGameHud().HideWaitCursor();
  const DefineTable& define = TheScriptData().define;
  int question = kQuitQuestion;
  if (dialogState == kTitleDialog)
    question = TheScriptVM().ReplayMode() == 1 ? kReplayTitleQuestion : kTitleQuestion;
  dialog.Show(define.SystemMessage(question), kYesArea, kNoArea, kQuestionY);
  state = dialogState;
  hover = -1;
  keySelection = -1;
  TheInputState().ClearInput();
  TheGameHud().CaptureBackgrounds(Back());
}

void GameScreen::CloseDialog() {
  RestoreScreen();
  state = kLayout;
  TheInputState().ClearInput();
  TheGameHud().CaptureBackgrounds(Back());
}

void GameScreen::DialogFrame() {
  InputState& input = TheInputState();
  input.Poll();
  auto follow = [&] {
    const int was = hover;
    hover = input.HitTest();
    keySelection = hover;
    if (hover != was) dialog.DrawButtons(hover);
  };
  if (input.MouseMoved()) {
    follow();
    return;
  }
  const int code = input.GetInput();
  switch (code) {
    case kClick:
    case VK_RETURN: {
      const int area = code == kClick ? input.HitTest() : (hover >= 0 ? hover : keySelection);
      if (area == kYesArea) {
        input.ClearInput();
        AppServices* app = Services();
        if (state == kQuitDialog) {
          if (app) app->SetScene(ToInt(SceneId::kQuit));
          return;
        }
        TheGameApp().moviePlayer.StopAll();
        GlobalSaveStore().Live().Fields().SetText(save_record::kMovieName, 0, "");
        TheGameHud().StopAnimations(-1);
        TheScreenEffects().Stop();
        TheChoiceDisplay().Close();
        state = kPrepare;
        if (TheScriptVM().ReplayMode() == 1) {
          mode = ToInt(GameMode::kNormal);
          if (app) app->SetScene(ToInt(SceneId::kReplay));
        } else if (app) {
          app->SetScene(ToInt(SceneId::kTrialTitle));
        }
      } else if (area == kNoArea) {
        CloseDialog();
      } else {
        input.ClearInput();
      }
      return;
    }
    case kRightClick:
    case VK_ESCAPE:
      CloseDialog();
      return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      keySelection = keySelection == kYesArea ? kNoArea : kYesArea;
      hover = keySelection;
      dialog.DrawButtons(hover);
      input.ClearInput();
      return;
    case 'F':
    case 'W':
      DisplayKey(code);
      return;
    default:
      if (keySelection < 0) follow();
      return;
  }
}

}  // namespace kestra
