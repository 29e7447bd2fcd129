// Dear ImGui's frames drawn through an SDL_Renderer, and its font atlas as a texture of one.
#pragma once

#include <SDL.h>

struct ImDrawData;
struct ImFontAtlas;

namespace kestra::debugui {

// Makes the atlas's pixels a texture of `renderer` and gives the atlas its id; `old` (the last
// one, or null) is destroyed. Null when the texture cannot be made.
SDL_Texture* UploadFontAtlas(SDL_Renderer* renderer, ImFontAtlas& atlas, SDL_Texture* old);

// Draws one frame's lists with their clip rectangles; the caller clears and presents.
void RenderDrawData(SDL_Renderer* renderer, const ImDrawData& data);

}  // namespace kestra::debugui
