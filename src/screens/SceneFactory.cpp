// The table of which class plays which scene; each real screen replaces its placeholder here.
#include "screens/SceneFactory.h"

#include "screens/ConfigScene.h"
#include "screens/GalleryScene.h"
#include "screens/GameScreen.h"
#include "screens/LogoScene.h"
#include "screens/MapScene.h"
#include "screens/MusicRoomScene.h"
#include "screens/ReplayScene.h"
#include "screens/SaveLoadScene.h"
#include "screens/TitleScene.h"
#include "screens/TrialTitleScene.h"

namespace kestra {

// Builds the object that plays a given scene and hands its ownership to the caller, with nothing
// run on it beyond its constructor. Each call makes a new object, so two calls with one id share
// no scene state. The switch has no default, which lets compilers that check enum switches report
// a SceneId that has no case; such a value ends at the null return.
std::unique_ptr<Scene> CreateScene(SceneId id) {
  switch (id) {
    case SceneId::kLogo:
      return std::make_unique<LogoScene>();
    case SceneId::kTitle:
      return std::make_unique<TitleScene>();
    case SceneId::kTrialTitle:
      return std::make_unique<TrialTitleScene>();
    case SceneId::kConfig:
      return std::make_unique<ConfigScene>();
    case SceneId::kGame:
      return std::make_unique<GameScreen>();
    case SceneId::kSaveLoad:
      return std::make_unique<SaveLoadScene>();
    case SceneId::kGallery:
      return std::make_unique<GalleryScene>();
    case SceneId::kReplay:
      return std::make_unique<ReplayScene>();
    case SceneId::kMusicRoom:
      return std::make_unique<MusicRoomScene>();
    case SceneId::kMap:
      return std::make_unique<MapScene>();
    case SceneId::kQuit:
      break;
  }
  return nullptr;
}

}  // namespace kestra
