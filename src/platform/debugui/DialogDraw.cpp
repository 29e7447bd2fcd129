// Laying the dialog's controls out at their pixel places with ImGui, and reading back what was
// pressed, typed and clicked.
#include "platform/debugui/DialogDraw.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "platform/Encoding.h"

namespace kestra::debugui {
namespace {

// Draws one frame of a dialog and returns what the user did in it, without touching the model.
// DrawDialog opens an ImGui window over the whole display and walks the model's items: statics are
// painted straight into the draw list, while buttons and edit boxes are real ImGui widgets that
// report presses and typing. Texts turn from Shift-JIS to UTF-8 on the way in, and typed text
// turns back on the way out. Edit buffers live in the caller's DialogFrameState, keyed by item id,
// so the same state must be passed on each frame.
ImU32 Colour(unsigned rgb, unsigned alpha = 255) {
  return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

// The style table wants float colours, while the draw list takes packed ones.
ImVec4 ColourF(unsigned rgb) { return ImGui::ColorConvertU32ToFloat4(Colour(rgb)); }

constexpr unsigned kText = 0x000000;
constexpr unsigned kShadow = 0x808080;
constexpr unsigned kHighlight = 0xFFFFFF;

void DrawLabel(ImDrawList* list, const DialogItem& item, const std::string& text) {
  // Draw lists work in screen coordinates; the item's place can be used as it is because
  // DrawDialog puts its window at (0, 0).
  const ImVec2 at(static_cast<float>(item.x), static_cast<float>(item.y));
  list->AddText(at, Colour(kText), text.c_str());
}

// A bordered static: a sunken frame, white while highlighted, the text centred.
void DrawValue(ImDrawList* list, const DialogItem& item, const std::string& text) {
  const ImVec2 a(static_cast<float>(item.x), static_cast<float>(item.y));
  const ImVec2 b(static_cast<float>(item.x + item.width), static_cast<float>(item.y + item.height));
  if (item.highlighted) list->AddRectFilled(a, b, Colour(kHighlight));
  list->AddRect(a, b, Colour(kShadow));
  const ImVec2 size = ImGui::CalcTextSize(text.c_str());
  // Rounded down to whole pixels to keep the glyphs sharp: x 10, width 50 and a text 23 wide give
  // 23.5, drawn at 23. A text wider than the box starts left of it and loses both ends to the clip
  // below.
  const ImVec2 at(std::floor(a.x + (item.width - size.x) / 2),
                  std::floor(a.y + (item.height - size.y) / 2));
  // One pixel inside the box, so that a long text cannot paint over the frame.
  list->PushClipRect(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x - 1, b.y - 1), true);
  list->AddText(at, Colour(kText), text.c_str());
  list->PopClipRect();
}

// One line, cut with an ellipsis at the field's right edge.
void DrawLine(ImDrawList* list, const DialogItem& item, const std::string& text) {
  const ImVec2 a(static_cast<float>(item.x), static_cast<float>(item.y));
  const ImVec2 b(static_cast<float>(item.x + item.width), static_cast<float>(item.y + item.height));
  ImGui::RenderTextEllipsis(list, a, b, b.x, b.x, text.c_str(), text.c_str() + text.size(),
                            nullptr);
}

bool DrawButton(const DialogItem& item, const std::string& text) {
  ImGui::SetCursorPos(ImVec2(static_cast<float>(item.x), static_cast<float>(item.y)));
  // ImGui tells widgets apart by a hash of their label, so the item id keeps two buttons with the
  // same caption separate.
  ImGui::PushID(item.id);
  const bool pressed = ImGui::Button(
      text.c_str(), ImVec2(static_cast<float>(item.width), static_cast<float>(item.height)));
  ImGui::PopID();
  return pressed;
}

// Returns true when the person changed the text.
bool DrawEdit(const DialogItem& item, EditState& edit, bool focus) {
  const std::string modelText = SjisToUtf8(item.text);
  if (modelText != edit.taken) {
    std::size_t n = std::min(modelText.size(), sizeof(edit.buffer) - 1);
    std::memcpy(edit.buffer, modelText.data(), n);
    edit.buffer[n] = '\0';
    // Holds the whole model text even when the buffer took only its first 95 bytes; otherwise the
    // comparison above would fail on each frame and overwrite what is being typed.
    edit.taken = modelText;
    // An edit box that is being typed in keeps ImGui's copy: let go of it so the new text shows.
    ImGui::PushID(item.id);
    // Has to be computed under the same pushed id and label as the InputText below, or it would
    // not match the active widget.
    const ImGuiID id = ImGui::GetID("##edit");
    ImGui::PopID();
    if (ImGui::GetActiveID() == id) ImGui::ClearActiveID();
  }
  const float font = ImGui::GetFontSize();
  // ImGui makes the box as tall as the font plus twice this padding: height 20 with a 12-pixel
  // font gives 4, and 12 + 8 fills the 20.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(3.0f, std::max(0.0f, (static_cast<float>(item.height) - font) / 2)));
  ImGui::SetCursorPos(ImVec2(static_cast<float>(item.x), static_cast<float>(item.y)));
  ImGui::SetNextItemWidth(static_cast<float>(item.width));
  // Applies to the next widget submitted, so it must stay ahead of the InputText.
  if (focus) ImGui::SetKeyboardFocusHere();
  // The box takes as many bytes as characters are allowed, so it never holds more than that.
  const std::size_t capacity =
      std::min<std::size_t>(sizeof(edit.buffer), static_cast<std::size_t>(item.maxChars) + 1);
  ImGui::PushID(item.id);
  // The capacity counts the closing NUL: maxChars 4 gives 5 bytes. A maxChars of 0 or less sets no
  // limit of its own and offers the whole buffer.
  const bool changed =
      ImGui::InputText("##edit", edit.buffer, item.maxChars > 0 ? capacity : sizeof(edit.buffer),
                       ImGuiInputTextFlags_AutoSelectAll);
  ImGui::PopID();
  ImGui::PopStyleVar();
  // Once the model adopts the typed text, the two match and nothing is copied back. If it settles
  // on another text, the next frame sees a difference and shows the model's.
  if (changed) edit.taken = edit.buffer;
  return changed;
}

}  // namespace

void ApplyDialogStyle() {
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowPadding = ImVec2(0, 0);
  style.WindowBorderSize = 0;
  style.WindowRounding = 0;
  style.FrameRounding = 0;
  style.FrameBorderSize = 1;
  style.ItemSpacing = ImVec2(0, 0);
  style.FramePadding = ImVec2(2, 1);
  style.ButtonTextAlign = ImVec2(0.5f, 0.5f);
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = ColourF(kText);
  c[ImGuiCol_WindowBg] = ColourF(kDialogFace);
  c[ImGuiCol_Border] = ColourF(0x404040);
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_Button] = ColourF(kDialogFace);
  c[ImGuiCol_ButtonHovered] = ColourF(0xE4E0D8);
  c[ImGuiCol_ButtonActive] = ColourF(0xB4B0A8);
  // The same white in all three states, so an edit box does not change colour under the mouse as a
  // button does.
  c[ImGuiCol_FrameBg] = ColourF(kHighlight);
  c[ImGuiCol_FrameBgHovered] = ColourF(kHighlight);
  c[ImGuiCol_FrameBgActive] = ColourF(kHighlight);
  c[ImGuiCol_TextSelectedBg] = ColourF(0x99C0FF);
  c[ImGuiCol_NavHighlight] = ImVec4(0, 0, 0, 0);
}

std::vector<DialogAction> DrawDialog(const DialogModel& model, DialogFrameState& state) {
  std::vector<DialogAction> actions;
  ImGuiIO& io = ImGui::GetIO();
  // Filling the display from its origin makes window, screen and model coordinates the same, which
  // the drawing helpers and the click position below rely on.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  constexpr ImGuiWindowFlags kFlags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
      ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin("dialog", nullptr, kFlags);
  ImDrawList* list = ImGui::GetWindowDrawList();
  for (const DialogItem& item : model.Items()) {
    if (!item.visible) continue;
    const std::string text = SjisToUtf8(item.text);
    switch (item.kind) {
      case DialogItemKind::kLabel:
        DrawLabel(list, item, text);
        break;
      case DialogItemKind::kValue:
        DrawValue(list, item, text);
        break;
      case DialogItemKind::kLine:
        DrawLine(list, item, text);
        break;
      case DialogItemKind::kButton:
        if (DrawButton(item, text)) {
          DialogAction a;
          a.kind = DialogAction::Kind::kCommand;
          a.id = item.id;
          actions.push_back(a);
        }
        break;
      case DialogItemKind::kEdit: {
        // Created empty the first time an id is seen; a non-empty model text then differs from it
        // and gets copied in.
        EditState& edit = state.edits[item.id];
        if (DrawEdit(item, edit, state.focusId == item.id)) {
          DialogAction a;
          a.kind = DialogAction::Kind::kEditText;
          a.id = item.id;
          a.text = Utf8ToSjis(edit.buffer);
          actions.push_back(a);
        }
        break;
      }
    }
  }
  // A focus request lasts one frame, or the box would grab the keyboard again on each one.
  state.focusId = 0;
  // The statics let clicks through to the dialog, as buttons and edit boxes do not.
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsAnyItemHovered() &&
      ImGui::IsMousePosValid()) {
    DialogAction a;
    a.kind = DialogAction::Kind::kButtonDown;
    a.x = static_cast<int>(io.MousePos.x);
    a.y = static_cast<int>(io.MousePos.y);
    actions.push_back(a);
  }
  // Escape is the dialog's cancel command.
  if (ImGui::IsWindowFocused() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    // Key repeat is off in the test above, so holding Escape down sends a single cancel.
    DialogAction a;
    a.kind = DialogAction::Kind::kCommand;
    // The value of IDCANCEL.
    a.id = 2;
    actions.push_back(a);
  }
  ImGui::End();
  return actions;
}

}  // namespace kestra::debugui
