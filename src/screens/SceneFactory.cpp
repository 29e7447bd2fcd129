// The table of which class plays which scene; each real screen replaces its placeholder here.
#include "screens/SceneFactory.h"

#include "screens/PlaceholderScene.h"

namespace kestra {

std::unique_ptr<Scene> CreateScene(SceneId id) {
  switch (id) {
    case SceneId::kLogo:
    case SceneId::kTitle:
    case SceneId::kGame:
    case SceneId::kGallery:
    case SceneId::kReplay:
    case SceneId::kMusicRoom:
    case SceneId::kConfig:
    case SceneId::kSaveLoad:
    case SceneId::kMap:
    case SceneId::kTrialTitle:
      return std::make_unique<PlaceholderScene>(id);
    case SceneId::kQuit:
      break;
  }
  return nullptr;
}

}  // namespace kestra
