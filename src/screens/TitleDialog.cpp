// The menus' yes/no dialog: dimming, the box and its question, the two buttons; shared surfaces.
#include "screens/TitleDialog.h"

#include <cstring>

#include "app/GameApp.h"
#include "app/InputState.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "platform/Encoding.h"
#include "screens/PlaceholderScene.h"
#include "text/TextBox.h"

namespace kestra {
namespace {

// Darkens the back surface, composes a question box on it and turns clicks and keys into a yes or
// no, next to the helpers that menu screens use for surfaces, presenting and input. Show draws the
// box, keeps a copy of it without buttons and replaces the hit areas; Frame then works on the
// caller's hover and selection and redraws the buttons when the highlight changes. Show does not
// present, so the caller does, and it must lay out its own areas again once the dialog ends.
constexpr RECT kFullScreen{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};
constexpr COLORREF kDim = 0x88888888;
constexpr COLORREF kTextKey = 0x00FF00FF;  // the text box's background, left out when copied
constexpr int kBoxWidth = 240;
constexpr int kBoxHeight = 130;
constexpr int kButtonWidth = 66;
constexpr int kButtonHeight = 22;
constexpr int kYesButtonX = 317;
constexpr int kNoButtonX = 417;
constexpr int kButtonY = 321;
constexpr int kQuestionWidth = 216;
constexpr int kQuestionHeight = 70;

// The menus' font, "ＭＳ ゴシック" in Shift-JIS.
constexpr char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

}  // namespace

BlitSurface* CreateMenuSurface(int width, int height) {
  ScreenOutput* output = TheGameApp().Output();
  if (!output) return nullptr;
  BlitSurface* surface = output->CreateBlitSurface(0);
  // With a zero width or height the surface is returned without being created at a size, ready for
  // a picture load. One whose creation fails goes back to the output, so the caller gets null and
  // has nothing to free.
  if (surface && width > 0 && height > 0 && surface->Create(width, height) != 0) {
    output->Remove(surface);
    return nullptr;
  }
  return surface;
}

// Takes the pointer by reference to null it, so a second call returns at once. The pointer is
// dropped even when the output no longer exists.
void FreeMenuSurface(BlitSurface*& surface) {
  if (!surface) return;
  if (ScreenOutput* output = TheGameApp().Output()) output->Remove(surface);
  surface = nullptr;
}

int LoadMenuPicture(BlitSurface*& surface, const char* name) {
  if (!surface) surface = CreateMenuSurface();
  if (!surface) return 0;
  return TheGameApp().dataLocation.LoadPicture(surface, ByteString(name));
}

void PresentScreen() {
  TheGameApp().PresentBackSurface(kFullScreen);
  ForgetPlaceholderDrawing();
}

bool IsPointerPress(int code) {
  return code == ToInt(InputCode::kLeftButton) || code == ToInt(InputCode::kRightButton) ||
         code == ToInt(InputCode::kMiddleButton);
}

int PollMenuInput(const std::function<void(int area)>& select) {
  InputState& input = TheInputState();
  input.Poll();
  if (input.MouseMoved()) {
    select(input.HitTest());
    // The press is taken now: polled once and left unread, it would be gone by the next frame
    // (a held button is not reported again before its repeat delay).
    const int code = input.GetInput();
    return IsPointerPress(code) ? code : 0;
  }
  return input.GetInput();
}

bool HandleDisplayKey(int code) {
  if (code != 'F' && code != 'W') return false;
  TheInputState().ClearInput();
  TheGameApp().SetScreenMode(code == 'F' ? 1 : 0);
  return true;
}

TitleDialog::TitleDialog() = default;

TitleDialog::~TitleDialog() { Release(); }

void TitleDialog::Prepare() {
  // Each part is tested by itself, so repeated calls add just what is absent. A box whose picture
  // failed to load is still non-null, which is why the drawing code also asks HasPixels.
  if (!box) LoadMenuPicture(box, "p_MsgBox20");
  if (!copy) copy = CreateMenuSurface(kBoxWidth, kBoxHeight);
  if (!text) {
    text = std::make_unique<TextBox>();
    if (ScreenOutput* output = TheGameApp().Output()) text->Attach(output, 640, 120);
  }
}

void TitleDialog::Release() {
  FreeMenuSurface(box);
  FreeMenuSurface(copy);
  text.reset();
}

void TitleDialog::Show(const ByteString& question, int yes, int no, int questionY, int fontHeight,
                       int charWidth) {
  Prepare();
  yesArea = yes;
  noArea = no;
  BlitSurface* back = TheGameApp().BackBlitSurface();
  if (!back) return;
  back->MultiplyColor(kDim, &kFullScreen);
  if (box && box->HasPixels()) {
    // The shadow goes down before the face, which covers part of it. Each mask lies one box height
    // below its picture: 260 + 130 = 390 for the shadow, 130 for the face.
    const RECT shadow{0, 260, kBoxWidth, 390};
    back->BltMask(kBoxX, kBoxY, box, &shadow, box, 0, 390);
    const RECT face{0, 0, kBoxWidth, kBoxHeight};
    back->BltMask(kBoxX, kBoxY, box, &face, box, 0, kBoxHeight);
  }
  if (text && text->Surface()) {
    TextBoxStyle style;
    text->GetDefaultStyle(&style);
    style.font.font.lfHeight = fontHeight;
    style.font.font.lfWidth = charWidth;
    style.font.font.lfWeight = FW_NORMAL;
    std::memset(style.font.font.lfFaceName, 0, sizeof(style.font.font.lfFaceName));
    std::memcpy(style.font.font.lfFaceName, kGothic, sizeof(kGothic));
    style.font.bold = 0;
    style.font.shadow = 1;
    style.right = kQuestionWidth;
    text->SetStyle(&style);
    text->Clear();
    text->Draw(question.CStr());
    const RECT area{0, 0, kQuestionWidth, kQuestionHeight};
    back->BltKey(kQuestionX, questionY, text->Surface(), &area, kTextKey);
  }
  // Copied before the buttons are drawn: DrawButtons puts this back first, which wipes the old
  // highlight.
  if (copy) {
    const RECT composed{kBoxX, kBoxY, kBoxX + kBoxWidth, kBoxY + kBoxHeight};
    copy->Blt(0, 0, back, &composed);
  }
  InputState& input = TheInputState();
  input.ClearAreas();
  // The hit area is larger than the drawn button: yes takes clicks from x 304 to 393, while its
  // picture covers 317 to 382.
  input.SetArea(yesArea, kYesArea.left, kYesArea.top, kYesArea.right - kYesArea.left,
                kYesArea.bottom - kYesArea.top);
  input.SetArea(noArea, kNoArea.left, kNoArea.top, kNoArea.right - kNoArea.left,
                kNoArea.bottom - kNoArea.top);
  DrawButtons(-1);
}

void TitleDialog::DrawButtons(int lit) {
  BlitSurface* back = TheGameApp().BackBlitSurface();
  if (!back) return;
  if (copy && copy->HasPixels()) back->Blt(kBoxX, kBoxY, copy, nullptr);
  if (!box || !box->HasPixels()) return;
  const struct {
    int area;
    int x;
    int sourceY;
  } buttons[] = {{yesArea, kYesButtonX, 520}, {noArea, kNoButtonX, 542}};
  for (const auto& b : buttons) {
    const RECT source{0, b.sourceY, kButtonWidth, b.sourceY + kButtonHeight};
    const int maskX = b.area == lit ? 2 * kButtonWidth : kButtonWidth;
    back->BltMask(b.x, kButtonY, box, &source, box, maskX, b.sourceY);
  }
}

TitleDialog::Answer TitleDialog::Frame(int& hover, int& keySelection) {
  InputState& input = TheInputState();
  input.Poll();
  const int before = hover;
  Answer answer = Answer::kNone;
  const bool moved = input.MouseMoved() != 0;
  if (moved) hover = keySelection = input.HitTest();
  if (const int code = input.GetInput(); !moved || IsPointerPress(code)) {
    // -2 means that this frame chose nothing; it also differs from the -1 of an empty selection.
    const int chosen = code == 1 ? input.HitTest() : code == VK_RETURN ? keySelection : -2;
    if (chosen == yesArea) {
      answer = Answer::kYes;
    } else if (chosen == noArea || code == 2 || code == VK_ESCAPE) {
      // Arrow codes run from VK_LEFT to VK_DOWN without a gap, so the range test below takes in
      // all four.
      answer = Answer::kNo;
    } else if (code >= VK_LEFT && code <= VK_DOWN) {
      hover = keySelection = keySelection == yesArea ? noArea : yesArea;
    } else if (HandleDisplayKey(code)) {
      return Answer::kNone;
    } else if (code != 0 && code != 1 && code != VK_RETURN && keySelection < 0) {
      hover = input.HitTest();
    }
    // The input is used up here, so the press that answers is not left for the screen behind the
    // dialog.
    if (code != 0) input.ClearInput();
  }
  if (answer == Answer::kNone && hover != before) {
    DrawButtons(hover);
    PresentScreen();
  }
  return answer;
}

}  // namespace kestra
