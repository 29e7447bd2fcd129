// GameApp: initialisation, the screen buffers, window placement, script waits and the scene table.
#include "app/GameApp.h"

#include <algorithm>
#include <cstdlib>

#include "app/ShellSeams.h"
#include "platform/Encoding.h"
#include "screens/SceneFactory.h"

namespace kestra {
namespace {

AppServices* gServices = nullptr;

}  // namespace

AppServices* Services() { return gServices; }

void SetServices(AppServices* services) { gServices = services; }

GameApp& TheGameApp() {
  static GameApp app;
  return app;
}

GameApp::GameApp() : title("VELKA2 Trial Edition") {}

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
  PixelFormat format = PixelFormat::XRGB32;
  int bytesPerPixel = 4;
  if (platform->DesktopDepth() < 17) {
    outputDepth = 16;
    trueColour = 0;
    format = PixelFormat::RGB555;
    bytesPerPixel = 2;
  } else {
    outputDepth = 24;
    trueColour = 1;
  }
  // The screen output object takes over from here: it makes the back surface and the two work
  // surfaces (B cleared to black) in the chosen depth. Until then, one plain buffer.
  backPixels.assign(static_cast<size_t>(width) * height * bytesPerPixel, 0);
  backView = PixelView{backPixels.data(), width, height, width * bytesPerPixel, format};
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
  for (auto& entry : sceneTable) entry.reset();
  backPixels.clear();
  backPixels.shrink_to_fit();
  backView = PixelView{};
}

int GameApp::SetScene(int id) {
  if (id < 0 || id > ToInt(SceneId::kQuit)) return 0;
  currentScene = id;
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
  for (;;) {
    int started = currentScene;
    if (!GetScene(started)) return 0;
    // The index is read anew before every call: a step that switches scenes and asks to be
    // called again hands that call to the new scene.
    for (Scene* scene = GetScene(currentScene); scene; scene = GetScene(currentScene)) {
      if (scene->Step() == 0) break;
    }
    Seams().MusicFollowUp();
    if (currentScene == started) return 1;
  }
}

void GameApp::InstallScene(int id, std::unique_ptr<Scene> scene) {
  if (id < 0 || id >= kSceneCount) return;
  sceneTable[id] = std::move(scene);
}

PixelView GameApp::BackSurface() const { return backView; }

void GameApp::FillBackRect(const RECT& rect, COLORREF colour) {
  if (!backView.pixels) return;
  int left = std::max(rect.left, 0);
  int top = std::max(rect.top, 0);
  int right = std::min(rect.right, backView.width);
  int bottom = std::min(rect.bottom, backView.height);
  int r = GetRValue(colour);
  int g = GetGValue(colour);
  int b = GetBValue(colour);
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* row = backPixels.data() + static_cast<size_t>(y) * backView.pitch;
    if (backView.format == PixelFormat::XRGB32) {
      std::uint32_t pixel = (static_cast<std::uint32_t>(r) << 16) | (g << 8) | b;
      auto* out = reinterpret_cast<std::uint32_t*>(row);
      std::fill(out + left, out + std::max(left, right), pixel);
    } else {
      auto pixel = static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      auto* out = reinterpret_cast<std::uint16_t*>(row);
      std::fill(out + left, out + std::max(left, right), pixel);
    }
  }
}

void GameApp::PresentBackSurface(const RECT& rect) {
  Platform* platform = ActivePlatform();
  if (!platform || !backView.pixels) return;
  platform->Present(backView, rect);
}

}  // namespace kestra
