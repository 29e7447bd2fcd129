// GameApp: initialisation, the screen buffers, window placement, script waits and the scene table.
#include "app/GameApp.h"

#include "audio/GameSound.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/DisplayMode.h"
#include "app/ShellSeams.h"
#include "audio/GameSound.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/Encoding.h"
#include "save/SystemData.h"
#include "screens/SceneFactory.h"

namespace kestra {

namespace {

// The parts of `pieces` that `hole` does not cover: each piece becomes up to four bands (above,
// below, left and right of the hole).
std::vector<RECT> PiecesOutside(const std::vector<RECT>& pieces, const RECT& hole) {
  std::vector<RECT> out;
  for (const RECT& p : pieces) {
    const RECT cut{std::max(p.left, hole.left), std::max(p.top, hole.top),
                   std::min(p.right, hole.right), std::min(p.bottom, hole.bottom)};
    if (cut.left >= cut.right || cut.top >= cut.bottom) {
      out.push_back(p);
      continue;
    }
    if (p.top < cut.top) out.push_back(RECT{p.left, p.top, p.right, cut.top});
    if (cut.bottom < p.bottom) out.push_back(RECT{p.left, cut.bottom, p.right, p.bottom});
    if (p.left < cut.left) out.push_back(RECT{p.left, cut.top, cut.left, cut.bottom});
    if (cut.right < p.right) out.push_back(RECT{cut.right, cut.top, p.right, cut.bottom});
  }
  return out;
}

AppServices* gServices = nullptr;

}  // namespace

AppServices* Services() { return gServices; }

void SetServices(AppServices* services) { gServices = services; }

GameApp& TheGameApp() {
  static GameApp app;
  return app;
}

GameApp::GameApp() : title(kGameTitle) {}

GameApp::~GameApp() {
  if (gServices == this) gServices = nullptr;
}

int GameApp::Init(const ByteString& commandLineText, const ByteString& programFolder) {
  commandLine = commandLineText;
  if (commandLine.Length() != commandLineText.Length()) {
    // ByteString drops its text when it cannot allocate. "Could not allocate memory".
    ShowMessageBox(ByteString(Utf8ToSjis("メモリ確保に失敗しました")), title, MB_ICONWARNING);
    return 0;
  }
  runMode = std::atoi(commandLine.CStr() ? commandLine.CStr() : "");
  programDir = programFolder;
  if (programDir.Empty() || programDir.CharAt(programDir.Length() - 1) != '/') {
    programDir.AppendChar('/');
  }
  SetServices(this);
  Seams().DerivePaths(*this);
  BuildSceneTable();
  currentScene = 0;
  Seams().LocateGraphics(*this);
  return 1;
}

void GameApp::BuildSceneTable() {
  for (auto& entry : sceneTable) entry.reset();
  for (int id = 0; id < ToInt(SceneId::kQuit); ++id) {
    sceneTable[id] = CreateScene(static_cast<SceneId>(id));
    if (sceneTable[id]) sceneTable[id]->Reset();
  }
}

int GameApp::SetupScreen(int width, int height) {
  Platform* platform = ActivePlatform();
  if (!platform || !platform->HasWindow() || width < 1 || height < 1) return 0;
  if (platform->DesktopDepth() < 17) {
    outputDepth = 16;
    trueColour = 0;
    screenOutput = std::make_unique<ScreenOutput16>();
  } else {
    outputDepth = 24;
    trueColour = 1;
    screenOutput = std::make_unique<ScreenOutput32>();
  }
  ScreenConfig config;
  config.width = width;
  config.height = height;
  config.depth = outputDepth;
  config.window = platform;
  screenOutput->Init(&config);
  if (!workA) {
    workA = screenOutput->CreateBlitSurface(1);
    workB = screenOutput->CreateBlitSurface(1);
    if (workA) workA->Create(kScreenWidth, kScreenHeight);
    if (workB && workB->Create(kScreenWidth, kScreenHeight) == 0) workB->FillRect(0, nullptr);
  }
  outputWidth = width;
  outputHeight = height;
  if (outputDepth == 16) {
    // "This game is meant to be played in full colour, so with the current setting it may not
    // play correctly. Please change the setting to full colour and enjoy."
    ShowMessageBox(ByteString(Utf8ToSjis(
                       "このゲームは、フルカラーでプレイすることを前提としているため、現在の設定"
                       "では、正しくプレイできない場合がございます。\r\n設定をフルカラーに変更し"
                       "て、お楽しみ下さい。")),
                   title, MB_ICONWARNING);
  }
  return 1;
}

void GameApp::CentreWindow() {
  Platform* platform = ActivePlatform();
  if (!platform || !platform->HasWindow()) return;
  FrameMetrics m = platform->GetFrameMetrics();
  int width = kScreenWidth + 2 * m.frameX;
  int height = kScreenHeight + 2 * m.frameY + m.caption;
  int x = (m.screenWidth - width) / 2;
  int y = (m.screenHeight - (kScreenHeight + 2 * m.frameY)) / 2 - m.caption;
  platform->SetWindowPos(x, y, width, height);
}

void GameApp::SetScreenMode(int mode) {
  GlobalSystemData().SetScreenMode(mode == 1 ? 1 : 0);
  if (mode == 1) {
    if (!TheDisplayMode().Changed()) TheDisplayMode().EnterFullScreen(kScreenWidth, kScreenHeight);
  } else {
    TheDisplayMode().Restore();
  }
  CentreWindow();
}

int GameApp::IsWaiting() {
  // waitUntil 0 means no wait: without this test a clock that starts at 0 (the headless one)
  // would see a wait that was never set.
  if (waitUntil != 0 && static_cast<std::int32_t>(TimeGetTime() - waitUntil) <= 0) return 1;
  waitUntil = 0;
  return 0;
}

void GameApp::SetWait(std::uint16_t milliseconds) {
  waitUntil = TimeGetTime() + milliseconds;
  if (waitUntil == 0) waitUntil = 1;
}

void GameApp::Release() {
  commandLine.Clear();
  startUpFinished = false;
  // Movie sound plays through the mixer and movie pictures through the window: both go first.
  moviePlayer.Shutdown(true);
  ShutdownGameSound();
  for (auto& entry : sceneTable) entry.reset();
  if (screenOutput) {
    if (workA) screenOutput->Remove(workA);
    if (workB) screenOutput->Remove(workB);
    screenOutput->Shutdown();
  }
  workA = nullptr;
  workB = nullptr;
  screenOutput.reset();
}

int GameApp::SetScene(int id) {
  if (id < 0 || id > ToInt(SceneId::kQuit)) return 0;
  currentScene = id;
  // What the scene that was current said of its deadlines does not hold for the next one.
  idleDeadline.reset();
  return 1;
}

Scene* GameApp::GetScene(int id) {
  if (id < 0 || id >= kSceneCount) return nullptr;
  return sceneTable[id].get();
}

int GameApp::CurrentSceneMode() {
  Scene* scene = GetScene(currentScene);
  return scene ? scene->GetMode() : 0;
}

int GameApp::Tick() {
  // Movies keep playing between the scenes' own polls, as they would on a thread of their own.
  moviePlayer.Update();
  for (;;) {
    int started = currentScene;
    if (!GetScene(started)) return 0;
    // Only the logo comes before the rest of the start-up is done.
    if (started != ToInt(SceneId::kLogo)) FinishStartUp();
    // The index is read anew before every call: a step that switches scenes and asks to be
    // called again hands that call to the new scene.
    for (Scene* scene = GetScene(currentScene); scene; scene = GetScene(currentScene)) {
      // Only the step that yields says when it is next due.
      idleDeadline.reset();
      if (scene->Step() == 0) break;
    }
    Seams().MusicFollowUp();
    if (currentScene == started) return 1;
  }
}

void GameApp::FinishStartUp() {
  if (startUpFinished) return;
  startUpFinished = true;
  Seams().FinishStartUp();
}

void GameApp::IdleUntil(std::uint32_t time) {
  if (!idleDeadline || static_cast<std::int32_t>(time - *idleDeadline) < 0) idleDeadline = time;
}

void GameApp::InstallScene(int id, std::unique_ptr<Scene> scene) {
  if (id < 0 || id >= kSceneCount) return;
  sceneTable[id] = std::move(scene);
}

BlitSurface* GameApp::BackBlitSurface() const {
  return screenOutput ? screenOutput->BackSurface() : nullptr;
}

PixelView GameApp::BackSurface() const {
  BlitSurface* back = BackBlitSurface();
  const DeviceContext* dc = back ? back->PresentDC() : nullptr;
  if (!dc) return PixelView{};
  return PixelView{dc->bits, dc->width, dc->height, dc->stride * dc->bytesPerPixel,
                   IsRgb555Type(dc->pixelType) ? PixelFormat::RGB555 : PixelFormat::XRGB32};
}

void GameApp::FillBackRect(const RECT& rect, COLORREF colour) {
  if (BlitSurface* back = BackBlitSurface()) back->FillRect(colour, &rect);
}

void GameApp::PresentBackSurface(const RECT& rect) {
  if (!screenOutput) return;
  // A playing movie stays above the window's own picture, as a child window would: the back
  // surface is sent only around the movies, never under them, so the window does not flash
  // between the two pictures whenever the screen changes during a movie. What changed under a
  // movie is sent when the movie uncovers it.
  std::vector<RECT> pieces{rect};
  for (int slot = 0; slot < MoviePlayer::kSlotCount; ++slot) {
    if (moviePlayer.IsActive(slot)) pieces = PiecesOutside(pieces, moviePlayer.SlotRect(slot));
  }
  for (const RECT& piece : pieces) screenOutput->Present(&piece);
}

void GameApp::RepaintWindow() {
  if (!screenOutput) return;
  screenOutput->Paint();
  moviePlayer.Repaint(RECT{0, 0, kScreenWidth, kScreenHeight});
}

}  // namespace kestra
