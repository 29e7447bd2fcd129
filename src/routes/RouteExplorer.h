// Every route of a story: the real interpreter run over recording services from a new game,
// each branch taken every way the player (or chance) can take it, equal states met once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "routes/GameAssets.h"
#include "routes/RouteReport.h"
#include "routes/StoryFiles.h"

namespace kestra::routes {

struct ExploreOptions {
  std::uint32_t start = 12;  // the first command; a label's position for --from
  // Distinct states kept before the exploration gives up (the report then says it is partial).
  std::uint64_t maxStates = 200'000;
  // Commands one stretch between two waits for the player may run (a loop without a wait).
  std::uint64_t stepCommandLimit = 1'000'000;
  // Commands in all, whatever the story does.
  std::uint64_t totalCommandLimit = 400'000'000;
};

RouteReport ExploreRoutes(StoryFiles& files, AssetCatalogue& assets, const ExploreOptions& options);

// The position of the label named `name` (ASCII case ignored); false when there is none.
bool FindLabel(const StoryFiles& files, const std::string& name, std::uint32_t& position);

}  // namespace kestra::routes
