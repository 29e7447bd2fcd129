// The application object: window, screen buffers, the scene table and the current scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppServices.h"
#include "app/DataLocation.h"
#include "app/Scene.h"
#include "movie/MoviePlayer.h"
#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

class BlitSurface;
class ScreenOutput;

// The game title: window class name and caption, caption of most message boxes, and the name of
// the per-user save folder (tools that look at saves need the same name).
inline constexpr const char* kGameTitle = "VELKA2 Trial Edition";

class GameApp final : public AppServices {
 public:
  static constexpr int kScreenWidth = 800;
  static constexpr int kScreenHeight = 600;

  GameApp();
  ~GameApp() override;
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  // Stores the command line (its number is the run mode) and the program folder, derives the
  // data paths, builds the scene table with every scene Reset, makes scene 0 current and
  // locates the graphics data. Installs itself as the AppServices. Returns 1; 0 only when the
  // command line cannot be copied (the message box has then been shown).
  int Init(const ByteString& commandLineText, const ByteString& programFolder);
  // 0 without a window or with a size below 1. Otherwise picks the output depth from the
  // desktop's (16-bit output and a warning below 17 bits, else 24-bit), makes the back buffer
  // and returns 1.
  int SetupScreen(int width, int height);
  // Puts the window so that its 800x600 client area is centred on the screen.
  void CentreWindow();
  // Full screen (1) or a window (0) while the game runs, as the F and W keys of the screens do:
  // stores the setting, switches the display (or restores it) and centres the window again.
  void SetScreenMode(int mode);
  // Frees the command line, destroys every scene and the screen buffers.
  void Release();

  // AppServices.
  int SetScene(int id) override;
  Scene* GetScene(int id) override;
  int CurrentScene() const override { return currentScene; }
  int CurrentSceneMode() override;
  int IsWaiting() override;
  void SetWait(std::uint16_t milliseconds) override;
  const ByteString& Title() const override { return title; }
  int RunMode() const override { return runMode; }
  int OutputDepth() const override { return outputDepth; }
  void IdleUntil(std::uint32_t time) override;
  // What the last scene step of the last Tick said of its next deadline (IdleUntil); empty when
  // it said nothing.
  std::optional<std::uint32_t> IdleDeadline() const { return idleDeadline; }

  // The main loop's scene step: runs the current scene until it yields, follows a switch within
  // the same pass. 0 when the current entry is empty (quit), else 1.
  int Tick();
  // Does what start-up put off (ShellSeams::FinishStartUp), once.
  void FinishStartUp();

  // Replaces one table entry (tests drive the table with their own scenes). Does not Reset it.
  void InstallScene(int id, std::unique_ptr<Scene> scene);

  // The screen output (made by SetupScreen): every surface is created through it, and its back
  // surface is the frame every screen composes into.
  ScreenOutput* Output() const { return screenOutput.get(); }
  BlitSurface* BackBlitSurface() const;
  // The back surface's pixels as a view (empty before SetupScreen).
  PixelView BackSurface() const;
  void FillBackRect(const RECT& rect, COLORREF colour);
  // Shows rect of the back surface in the window (every finished frame): only what changed
  // since it was last shown is sent.
  void PresentBackSurface(const RECT& rect);
  // WM_PAINT: the window may have lost its picture, so all of it is sent again.
  void RepaintWindow();

  // The game screen's picture when another screen takes over: the volume gauge is hidden, then
  // the back surface is copied into work surface A (thumbnails of saved games are cut from it).
  void SaveScreen();
  // The game screen composed afresh into work surface A: the stage, the message window's panel
  // built from it in the current style and colours with the message typed as far as it was, and
  // its menu bar, or the open choice over them; the wait cursor is shown there when the message
  // waits for the player. Returns work surface A (null before SetupScreen), which callers bring
  // in with kRebuildTransition.
  BlitSurface* RebuildScreen();
  static constexpr int kRebuildTransition = 20;

  // Fields the start-up sequence and the subsystems read.
  ByteString commandLine;
  ByteString programDir;  // the game folder, ending in '/'
  int runMode = 0;
  int outputDepth = 0;  // 16 or 24
  int trueColour = 0;   // 1 with 24-bit output
  int outputWidth = 0;
  int outputHeight = 0;
  ByteString title;
  // Shift-JIS: the label a new game starts at instead of the logo (--warp); empty in normal play.
  ByteString warpLabel;
  // Folders, the disc, the graphics archive and the picture resolver.
  DataLocation dataLocation;
  std::uint32_t waitUntil = 0;  // end of a script-requested wait, 0 = none
  std::array<std::unique_ptr<Scene>, kSceneCount> sceneTable;
  int currentScene = 0;
  // The ten movie slots; shown over the back surface by GameMovies (app/GameMovies.h).
  MoviePlayer moviePlayer;

 private:
  void BuildSceneTable();

  std::optional<std::uint32_t> idleDeadline;
  bool startUpFinished = false;

  std::unique_ptr<ScreenOutput> screenOutput;

 public:
  // The two 800x600 work surfaces the screens compose with (B starts black).
  BlitSurface* workA = nullptr;
  BlitSurface* workB = nullptr;
};

// The one application object.
GameApp& TheGameApp();

}  // namespace kestra
