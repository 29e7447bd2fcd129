// The interface every screen of the game implements, and the numbers of the ten screens.
#pragma once

namespace kestra {

// Index into GameApp's scene table. kQuit has no scene: making it current ends the main loop.
enum class SceneId : int {
  kLogo = 0,
  kTitle = 1,
  kGame = 2,
  kGallery = 3,
  kReplay = 4,
  kMusicRoom = 5,
  kConfig = 6,
  kSaveLoad = 7,
  kMap = 8,
  kTrialTitle = 9,
  kQuit = 10,
};

constexpr int kSceneCount = 11;  // table entries, kQuit included (always empty)

constexpr int ToInt(SceneId id) { return static_cast<int>(id); }

// A screen is a state machine stepped by the main loop. Scenes are made once at start-up and live
// until teardown; switching screens only changes GameApp's current index.
class Scene {
 public:
  virtual ~Scene() = default;

  // Back to the first state, so the next Step loads, draws and fades in from the beginning.
  virtual void Reset() = 0;
  // Frees the pictures the scene loaded; it stays usable and reloads them when it starts again.
  virtual void Release() = 0;
  // One slice of work. Non-zero: call again at once (state just changed, nothing to wait for);
  // 0: done for this frame, the main loop may pump messages.
  virtual int Step() = 0;
  // The game screen's current GameMode; -1 for every other screen.
  virtual int GetMode() { return -1; }
  // Sub-screens store the SceneId to return to; the game screen takes it as a mode request.
  virtual void SetMode(int /*mode*/) {}
  // Game screen: forget the highlighted button.
  virtual void ClearSelection() {}
  // Game screen: per-message delay between typed characters.
  virtual void SetTypeDelay(int /*delay*/) {}
  // Game screen: which message-window voice the replay-voice button plays.
  virtual void SetVoiceLine(int /*line*/) {}
  // Save/load screen: 1 opens it for loading, 0 for saving.
  virtual void SetSaveLoadMode(int /*loading*/) {}
  // The per-frame work of the main state: poll InputState, act, draw. Called by the scene's Step.
  virtual void Frame() = 0;
};

}  // namespace kestra
