// Drawing Dear ImGui's vertex lists with SDL_RenderGeometryRaw. Written here rather than taken
// from the example back ends Debian ships as documentation, which a minimal install leaves out.
#include "platform/debugui/ImGuiSdl.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kestra::debugui {

// Since the old texture is destroyed before the new one exists, the caller must replace its
// pointer with the result even when that is null, and must not draw lists recorded with the old
// id.
SDL_Texture* UploadFontAtlas(SDL_Renderer* renderer, ImFontAtlas& atlas, SDL_Texture* old) {
  if (old) SDL_DestroyTexture(old);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  SDL_Texture* texture = nullptr;
  if (pixels && width > 0 && height > 0) {
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width,
                                height);
  }
  if (texture) {
    SDL_UpdateTexture(texture, nullptr, pixels, 4 * width);
    // Glyphs keep their shape in the alpha channel, so they need blending to show as text and not
    // as solid boxes.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  // Set on failure too: a null id replaces the one of the destroyed texture.
  atlas.SetTexID(static_cast<ImTextureID>(texture));
  return texture;
}

void RenderDrawData(SDL_Renderer* renderer, const ImDrawData& data) {
  const int width = static_cast<int>(data.DisplaySize.x);
  const int height = static_cast<int>(data.DisplaySize.y);
  if (width <= 0 || height <= 0) return;
  const ImVec2 origin = data.DisplayPos;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      // A callback command carries no triangles. The reset request is a marker value, not a
      // function, and calling it would crash.
      if (cmd.UserCallback) {
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      // ClipRect holds two corners, not a size. With origin 100, width 150 and x from 90 to 300,
      // left becomes 0 and right 150.
      const float left = std::max(cmd.ClipRect.x - origin.x, 0.0f);
      const float top = std::max(cmd.ClipRect.y - origin.y, 0.0f);
      const float right = std::min(cmd.ClipRect.z - origin.x, static_cast<float>(width));
      const float bottom = std::min(cmd.ClipRect.w - origin.y, static_cast<float>(height));
      if (right <= left || bottom <= top) continue;
      const SDL_Rect clip{static_cast<int>(left), static_cast<int>(top),
                          static_cast<int>(right - left), static_cast<int>(bottom - top)};
      SDL_RenderSetClipRect(renderer, &clip);
      // Indices count from VtxOffset: with 100 vertices and offset 60, index 0 means vertex 60 and
      // 40 remain.
      const ImDrawVert* first = vertices + cmd.VtxOffset;
      const auto* base = reinterpret_cast<const std::uint8_t*>(first);
      // Position, colour and texture coordinates are interleaved, so all three share the vertex
      // size as stride.
      SDL_RenderGeometryRaw(
          renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
          reinterpret_cast<const float*>(base + offsetof(ImDrawVert, pos)), sizeof(ImDrawVert),
          reinterpret_cast<const SDL_Color*>(base + offsetof(ImDrawVert, col)), sizeof(ImDrawVert),
          reinterpret_cast<const float*>(base + offsetof(ImDrawVert, uv)), sizeof(ImDrawVert),
          list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), indices + cmd.IdxOffset,
          static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
    }
  }
  // Otherwise the last command's clip would cut off whatever the caller draws next.
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace kestra::debugui
