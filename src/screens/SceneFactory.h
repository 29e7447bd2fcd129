// Makes the scene for each table entry; GameApp::Init calls it for ids 0..9.
#pragma once

#include <memory>

#include "app/Scene.h"

namespace kestra {

// nullptr for kQuit (and ids out of range).
std::unique_ptr<Scene> CreateScene(SceneId id);

}  // namespace kestra
