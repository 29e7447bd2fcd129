// Where the subsystems built after the shell plug into start-up, the window procedure and teardown.
#include "app/ShellSeams.h"

#include <cstdio>

#include "app/AppShellService.h"
#include "app/GameApp.h"
#include "app/GameMain.h"
#include "app/GameMovies.h"
#include "app/InputState.h"
#include "audio/GameSound.h"
#include "audio/SoundChannels.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "save/SaveLocation.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "screens/GameHud.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ChannelSoundService.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"
#include "vm/Stage.h"
#include "vm/StageInstall.h"
#include "vm/VmLoadHooks.h"

namespace kestra {
namespace {

ShellSeams gDefaultSeams;
ShellSeams* gSeams = &gDefaultSeams;

// The message window's start, put off by InitMessageWindow until FinishStartUp, with the style
// asked for meanwhile.
struct PendingStart {
  bool pending = false;
  int style = 0;
};
PendingStart gMessageWindowStart;

}  // namespace

ShellSeams& Seams() { return *gSeams; }

void SetSeams(ShellSeams* seams) { gSeams = seams ? seams : &gDefaultSeams; }

// Data location: paths under app.programDir, the graphics archive or loose pictures.
void ShellSeams::DerivePaths(GameApp& app) {
  app.dataLocation.SetTitle(app.title);
  app.dataLocation.SetProgramDir(app.programDir);
}

void ShellSeams::LocateGraphics(GameApp& app) {
  app.dataLocation.LocateGraphics();
  // The compiler checks picture names where the game really loads them from.
  app.dataLocation.InstallPictureQuery();
}

// Sound: the voice archive and the sound device. The channels follow the system data's volume
// levels and keep the story's music number in the live save record.
namespace {

class GameChannelEnvironment final : public ChannelEnvironment {
 public:
  int MusicVolume() const override { return GlobalSystemData().MusicVolume(); }
  int VoiceVolume() const override { return GlobalSystemData().VoiceVolume(); }
  int SoundVolume() const override { return GlobalSystemData().SoundVolume(); }
  int MusicOption() const override {
    return static_cast<int>(GlobalSystemData().Fields().GetU(system_data::kMusicOption));
  }
  int CurrentMusic() const override { return GlobalSaveStore().Live().MusicNumber(); }
  void SetCurrentMusic(int number) override {
    GlobalSaveStore().Live().Fields().SetU(save_record::kMusicNumber, 0,
                                           static_cast<std::uint32_t>(number));
  }
  ByteString VoiceDir() const override { return TheGameApp().dataLocation.voiceDir; }
  int LooseVoices() const override { return TheGameApp().dataLocation.looseVoices; }
  ByteString MusicPath(const ByteString& name, int* found) const override {
    return TheGameApp().dataLocation.MusicPath(name, found);
  }
  void Wait(std::uint32_t ms) override {
    if (Platform* p = ActivePlatform()) p->Sleep(ms);
  }
};

GameChannelEnvironment gChannelEnvironment;

}  // namespace

void ShellSeams::LocateVoicesAndStartSound(GameApp& app) {
  ByteString archive = app.dataLocation.LocateVoices();
  SetChannelEnvironment(&gChannelEnvironment);
  StartGameSound(archive);
}

// Persistence: the save store and the system data.
void ShellSeams::LoadSaveAndSystemData() {
  GameApp& app = TheGameApp();
  OpenPlayerFiles(std::string(app.programDir.View()), app.title, SaveDirectoryOverride());
  // Thumbnails are written beside the save file, which may be a per-user folder.
  ByteString thumbnails(GlobalSaveStore().Directory());
  thumbnails.AppendChar('/');
  app.dataLocation.thumbnailDir = thumbnails;
}

int ShellSeams::ScreenModeSetting() { return GlobalSystemData().ScreenMode(); }

// Script: the define file and the scenario, compiled or loaded by run mode.
namespace {

std::string ScriptDataDir() {
  std::string dir(TheGameApp().programDir.View());
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir.empty() ? "." : dir;
}

LoadOutcome Outcome(int result, const std::string& reason) {
  if (result) return LoadOutcome::kGoOn;
  if (reason.empty()) return LoadOutcome::kEnd;
  std::fprintf(stderr, "kestra: %s\n", reason.c_str());
  return LoadOutcome::kFail;
}

}  // namespace

LoadOutcome ShellSeams::LoadDefineFile(int runMode) {
  std::string reason;
  int result = StartupLoadDefine(ScriptDataDir(), runMode, reason);
  return Outcome(result, reason);
}

LoadOutcome ShellSeams::LoadScenario(int runMode) {
  std::string reason;
  int result = StartupLoadScenario(ScriptDataDir(), runMode, TheGameApp().title, reason);
  // Flag numbers a damaged file puts out of range are reported where the compiler reports.
  if (result) {
    TheScriptVM().SetLogPath(ScriptDataDir() + "/compile.log");
    // The movie commands play through the game's movie player.
    VmServices services = TheScriptVM().InstalledServices();
    // Screen changes, modes and waits go to the scene table; click areas and picks to the
    // window input.
    services.shell = &TheAppShellService();
    services.input = &TheInputState();
    services.movie = &TheGameMovies();
    // Music, sound effects and voices play on the game's sound channels.
    services.sound = &TheChannelSoundService();
    TheScriptVM().SetServices(services);
    // The picture and choice commands draw on the stage over the screen output.
    GameApp& app = TheGameApp();
    InstallStage(app.Output(), &TheInputState(), [&app](Surface* s, const ByteString& name) {
      return app.dataLocation.LoadPicture(s, name);
    });
    // A loaded game resumes through the interpreter and the services it holds.
    GlobalSaveStore().SetLoadHooks(&TheVmLoadHooks());
  }
  return Outcome(result, reason);
}

// Game overlay, screen effects, message window, transitions.
void ShellSeams::InitGameHud() {
  GameApp& app = TheGameApp();
  GameHudHooks hooks;
  hooks.surfaces = app.Output();
  hooks.loadPicture = [&app](Surface* s, const ByteString& name) {
    return app.dataLocation.LoadPicture(s, name);
  };
  hooks.voiceVolume = [] { return GlobalSystemData().VoiceVolume(); };
  hooks.musicVolume = [] { return GlobalSystemData().MusicVolume(); };
  // The animations: the define file's tables, the voice that moves the mouths, and the switches
  // of the story (full-picture animations) and the system data.
  hooks.define = &TheScriptData().define;
  hooks.effects = &TheScreenEffects();
  hooks.windowShown = [] { return TheMessageWindow().visible != 0; };
  hooks.voicePlaying = [] {
    return TheSoundChannels().Device().IsPlaying(SoundChannels::kVoiceHandle) != 0;
  };
  // The system data's animation option allows all three; each has its own switch besides.
  auto on = [](const LayoutField& field) {
    const FieldBlock f = GlobalSystemData().Fields();
    return f.Get32(system_data::kAnimationOption, 0) == 1 && f.Get32(field, 0) == 1;
  };
  hooks.loopsEnabled = [on] {
    return on(system_data::kAnimationOption) &&
           GlobalSaveStore().Live().Fields().Get32(save_record::kAnimationsOn, 0) == 1;
  };
  hooks.blinksEnabled = [on] { return on(system_data::kBlinkOption); };
  hooks.mouthsEnabled = [on] { return on(system_data::kMouthOption); };
  TheGameHud().Init(std::move(hooks));
  VmServices services = TheScriptVM().InstalledServices();
  services.hud = &TheGameHud();
  TheScriptVM().SetServices(services);
}

void ShellSeams::InitScreenEffects() {
  GameApp& app = TheGameApp();
  ScreenEffectHooks hooks;
  hooks.loadPicture = [&app](Surface* s, const ByteString& name) {
    return app.dataLocation.LoadPicture(s, name);
  };
  hooks.setWakeTimer = [](std::uint32_t ms) {
    if (Platform* platform = ActivePlatform()) platform->SetTimer(ms);
  };
  TheScreenEffects().Init(app.Output(), std::move(hooks));
}

// The message window: the interpreter's messages and font commands, the story's flags for the
// texts, the voice channel for the backlog.
namespace {

class WindowMessageService final : public MessageService {
 public:
  void PushEntry(const ByteString* voice, const ByteString* speaker, const ByteString& text,
                 ByteString* convertedName) override {
    TheMessageWindow().PushEntry(voice, speaker, &text, convertedName);
  }
  void ComposeEntry(int index) override { TheMessageWindow().ComposeEntry(index); }
  void RestartTyping() override { TheMessageWindow().RestartTyping(); }
  void SetStyle(int style) override { TheMessageWindow().SetStyle(style); }
  // The window stands on the stage, not on the screen with its old window and text.
  void BuildPanel() override {
    Stage* stage = TheStage();
    TheMessageWindow().BuildPanel(stage ? stage->StageSurface() : nullptr);
  }
  // A restored game starts its log afresh and types nothing of the story it replaced.
  void Reset() override { TheMessageWindow().Reset(GlobalSystemData().FontName()); }
  void SetFontHeight(int height) override { TheMessageWindow().fonts.SetFontHeight(height); }
  void SetBaseFaceName(const ByteString& face) override {
    TheMessageWindow().fonts.SetBaseFaceName(face.CStr());
  }
  void AddFace(const ByteString& face) override { TheMessageWindow().fonts.AddFace(face.CStr()); }
  void ResetFontHeight() override { TheMessageWindow().fonts.ResetFontHeight(); }
};

WindowMessageService gMessageService;

TextFlagSource StoryFlags() {
  TextFlagSource flags;
  flags.stringFlag = [](int n) { return TheScriptVM().Flags().String(n); };
  flags.localFlag = [](int n) { return GlobalSaveStore().Live().NumericFlag(n); };
  flags.globalFlag = [](int n) { return GlobalSystemData().GlobalFlag(n); };
  flags.unknownAlias = [](const ByteString& name) {
    ReportUnknownAlias(name, TheScriptData().aliases, ScriptDataDir() + "/alias_name.log",
                       TheGameApp().title);
  };
  return flags;
}

}  // namespace

void ShellSeams::InitMessageWindow() {
  GameApp& app = TheGameApp();
  MessageWindowHooks hooks;
  hooks.surfaces = app.Output();
  hooks.loadPicture = [&app](Surface* s, const ByteString& name) {
    return app.dataLocation.LoadPicture(s, name);
  };
  hooks.convertText = [](const ByteString& text) {
    return ConvertText(text, TheScriptData().aliases, StoryFlags());
  };
  TextFlagSource flags = StoryFlags();
  hooks.stringFlag = flags.stringFlag;
  hooks.localFlag = flags.localFlag;
  hooks.globalFlag = flags.globalFlag;
  hooks.live = &GlobalSaveStore().Live();
  hooks.system = &GlobalSystemData();
  hooks.chosenLinePrefix = [] { return TheScriptData().define.SystemMessage(kChosenLineMessage); };
  hooks.playVoice = [](const ByteString& name) { TheSoundChannels().PlayVoice(name); };
  hooks.cursorPos = [] {
    Platform* p = ActivePlatform();
    return p ? p->CursorPos() : POINT{0, 0};
  };
  hooks.clearAreas = [] { TheInputState().ClearAreas(); };
  hooks.setArea = [](int index, int x, int y, int width, int height) {
    TheInputState().SetArea(index, x, y, width, height);
  };
  // The typing delay goes to the game screen; the modes to whichever screen is showing.
  hooks.setTypeDelay = [](int delay) {
    AppServices* services = Services();
    if (Scene* game = services ? services->GetScene(ToInt(SceneId::kGame)) : nullptr) {
      game->SetTypeDelay(delay);
    }
  };
  hooks.requestMode = [](int mode) {
    AppServices* services = Services();
    if (Scene* scene = services ? services->GetScene(services->CurrentScene()) : nullptr) {
      scene->SetMode(mode);
    }
  };
  hooks.caption = app.title;
  // The wait cursor goes where the message window's typing stopped, over what is there now.
  hooks.showWaitMarker = [](int x, int y, int /*kind*/) {
    GameHud& hud = TheGameHud();
    hud.HideCursor(TheGameApp().BackBlitSurface());
    hud.SetCursorPos(x, y);
    hud.ShowCursor(TheGameApp().BackBlitSurface());
  };
  hooks.dataDir = app.programDir;
  hooks.outputDepth = app.outputDepth;
  TheMessageWindow().SetHooks(std::move(hooks));
  // Decoding the window sheets and opening the fonts takes longer than everything else before
  // the logo: Start waits for FinishStartUp.
  gMessageWindowStart = PendingStart{true, 0};
  VmServices services = TheScriptVM().InstalledServices();
  services.message = &gMessageService;
  TheScriptVM().SetServices(services);
}

void ShellSeams::InitTransitions() {
  GameApp& app = TheGameApp();
  TheEffectRandom().Seed(TimeGetTime());
  TransitionHooks hooks;
  hooks.transitionMode = [] { return GlobalSystemData().TransitionMode(); };
  // A running transition services the music and takes one window message per frame, as the
  // main loop would.
  hooks.serviceMusic = [] { Seams().ServiceMusicStream(); };
  hooks.pumpMessage = [] {
    WindowMessage message{};
    if (Platform* platform = ActivePlatform(); platform && platform->PeekMessage(message)) {
      DispatchMessage(message);
    }
  };
  hooks.loadPicture = [&app](Surface* s, const ByteString& name) {
    return app.dataLocation.LoadPicture(s, name);
  };
  hooks.caption = app.title;
  TheTransitionEngine().Init(app.Output(), app.outputDepth, std::move(hooks));
}

int ShellSeams::WindowStyleSetting() { return GlobalSystemData().WindowStyle(); }

void ShellSeams::SetMessageWindowStyle(int style) {
  if (gMessageWindowStart.pending) {
    gMessageWindowStart.style = style;
  } else {
    TheMessageWindow().SetStyle(style);
  }
}

void ShellSeams::FinishStartUp() {
  if (!gMessageWindowStart.pending) return;
  gMessageWindowStart.pending = false;
  TheMessageWindow().Start();
  TheMessageWindow().SetStyle(gMessageWindowStart.style);
}

// The debug dialogs' seams are in ShellSeamsDebug.cpp.

// Music and sound while running.
void ShellSeams::StopMusic() { TheSoundChannels().StopMusic(); }

void ShellSeams::ServiceMusicStream() { TheSoundChannels().ServiceMusic(); }

void ShellSeams::ApplyMusicVolume(int attenuation) {
  TheSoundChannels().ApplyMusicVolume(attenuation);
  TheGameApp().moviePlayer.SetVolume(attenuation, -1);
}

void ShellSeams::ApplySoundVolume(int attenuation) {
  TheSoundChannels().ApplySoundVolume(attenuation);
}

// Game overlay: the volume gauge.
void ShellSeams::ShowVolumeGauge(std::uint32_t milliseconds) {
  TheGameHud().ShowGauge(milliseconds);
}

void ShellSeams::MusicFollowUp() { TheSoundChannels().MusicTick(); }

// Teardown.
void ShellSeams::SaveSystemData() { GlobalSystemData().Save(); }

void ShellSeams::ReleaseGameHud() {
  VmServices services = TheScriptVM().InstalledServices();
  if (services.hud == &TheGameHud()) {
    services.hud = nullptr;
    TheScriptVM().SetServices(services);
  }
  TheGameHud().Release();
}

void ShellSeams::ReleaseScreenEffects() { TheScreenEffects().Release(); }

void ShellSeams::ReleaseChoiceDisplay() { TheChoiceDisplay().Close(); }

void ShellSeams::ReleaseMessageWindow() {
  gMessageWindowStart = PendingStart{};
  TheMessageWindow().Release();
}

void ShellSeams::ReleaseScenario() { ReleaseStage(); }

void ShellSeams::ReleaseTransitions() { TheTransitionEngine().Release(); }

}  // namespace kestra
