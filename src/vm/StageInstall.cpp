// Wiring of the stage and the choice display into the interpreter and teardown.
#include "vm/StageInstall.h"

#include <memory>

#include "gfx/BlitSurface.h"
#include "gfx/ScreenEffects.h"
#include "gfx/SurfaceList.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "save/SaveStore.h"
#include "save/SystemData.h"
#include "script/ScriptData.h"
#include "text/MessageWindow.h"
#include "vm/ChoiceDisplay.h"
#include "vm/ScriptVM.h"
#include "vm/Stage.h"

namespace kestra {
namespace {

// Creates the program's single stage, connects it to the other subsystems through hooks and
// publishes it, with the choice display, in the interpreter's services. InstallStage first runs
// ReleaseStage, so a repeated install replaces the old stage. Most hooks look up their target when
// called instead of keeping a pointer to it. The holder below owns the stage; the interpreter gets
// only a raw pointer, which must be cleared before the stage is destroyed.
std::unique_ptr<Stage>& StageHolder() {
  static std::unique_ptr<Stage> stage;
  return stage;
}

StageHooks GameStageHooks(PictureLoader loadPicture) {
  StageHooks h;
  h.loadPicture = std::move(loadPicture);
  h.transition = [](BlitSurface* s, int n, const TransitionParams& p) {
    TheTransitionEngine().Transition(s, n, p);
  };
  h.skipping = [] { return TheScriptVM().Skipping(); };
  // The window's panel is cut from the stage it stands on.
  h.refreshWindow = [](BlitSurface* surface) {
    // Panel and overlay backgrounds are taken from the same surface in one hook, so the two stay
    // in step.
    TheMessageWindow().BuildPanel(surface);
    TheScriptVM().Hud().CaptureBackgrounds(surface);
  };
  h.setWindowStyle = [](int style) { TheMessageWindow().SetStyle(style); };
  h.sleep = [](std::uint32_t ms) {
    // Without an active platform the wait is skipped and the hook returns at once.
    if (Platform* p = ActivePlatform()) p->Sleep(ms);
  };
  h.startEnvironment = [](int n) { TheScreenEffects().Start(n); };
  h.stopEnvironment = [] { TheScreenEffects().Stop(); };
  h.fadeOutEnvironment = [] { TheScreenEffects().StopCreating(); };
  h.loadEnvironmentPicture = [](const ByteString& name) {
    TheScreenEffects().LoadMaskPicture(name);
  };
  // The face is read on each call and returned as a copy, so a later change of the first face is
  // picked up.
  h.faceName = [] { return TheMessageWindow().fonts.faces[0]; };
  // The game overlay is reached through the interpreter's services, as it lives above them.
  AddHudLinks(h, []() -> HudService& { return TheScriptVM().Hud(); });
  return h;
}

}  // namespace

void AddHudLinks(StageHooks& h, std::function<HudService&()> hud) {
  // Each lambda holds its own copy of hud and calls it anew, so the overlay need not exist yet
  // when the links are made. An empty hud would throw once a hook runs.
  h.stopMouths = [hud] { hud().StopMouths(); };
  h.layerShown = [hud](int i, const ByteString& name, BlitSurface* picture, int x, int y) {
    hud().LayerShown(i, name, picture, x, y);
  };
  h.layerChanged = [hud](int i) { hud().LayerChanged(i); };
  h.stopAnimations = [hud](int slot) { hud().StopAnimations(slot); };
  h.resetAnimations = [hud] { hud().ResetAnimations(); };
  h.startBackgroundAnimations = [hud](const ByteString& name, BlitSurface* picture) {
    hud().BackgroundComposed(name, picture);
  };
  h.stageShown = [hud](std::int32_t mode, COLORREF colour, const RECT& rect) {
    hud().StageShown(mode, colour, rect);
  };
  h.clearEnvironment = [hud] { hud().ClearEnvironment(); };
  h.screenDrawn = [hud](const RECT& rect) { hud().ScreenDrawn(rect); };
}

void InstallStage(SurfaceList* output, InputService* input, PictureLoader loadPicture) {
  // Takes the previous stage out of the services and destroys it before a new one is built.
  ReleaseStage();
  ChoiceHooks ch;
  // Copied, not moved, because the stage's hooks need the same loader further down.
  ch.loadPicture = loadPicture;
  ch.faceName = [] { return TheMessageWindow().fonts.faces[0]; };
  // The log's newest entry, the list of lines, becomes the chosen line; its voice stays.
  ch.replaceNewest = [](const ByteString& name, const ByteString& text) {
    TheMessageWindow().ReplaceNewest(nullptr, &name, &text);
  };
  ch.skipToChoice = [](int chosen) { TheScriptVM().SkipToChoice(chosen); };
  ch.step = [] { TheScriptVM().Step(0); };
  TheChoiceDisplay().Attach(output, input, &GlobalSystemData(), std::move(ch));
  // The stage keeps a reference to the store and plain pointers to the rest, so these must outlive
  // it.
  StageHolder() = std::make_unique<Stage>(output, GlobalSaveStore(), &GlobalSystemData(),
                                          &TheScriptData().define, GameStageHooks(loadPicture));
  // Read, change, write back: only the stage and choice entries are replaced, and the other
  // installed services stay as they were.
  VmServices services = TheScriptVM().InstalledServices();
  services.stage = StageHolder().get();
  services.choice = &TheChoiceDisplay();
  TheScriptVM().SetServices(services);
}

Stage* TheStage() { return StageHolder().get(); }

void ReleaseStage() {
  // Runs even when no stage is held, as on the first install.
  TheChoiceDisplay().Close();
  // The output goes away after teardown; the display must not hold on to it.
  TheChoiceDisplay().Attach(nullptr, nullptr, nullptr, ChoiceHooks());
  if (StageHolder()) {
    VmServices services = TheScriptVM().InstalledServices();
    // Cleared before the reset below, so the interpreter is not left with a pointer to a destroyed
    // stage. The choice entry is not touched.
    services.stage = nullptr;
    TheScriptVM().SetServices(services);
    StageHolder().reset();
  }
}

}  // namespace kestra
