// The yes/no question box of the menu screens over the dimmed screen, and the surfaces they share.
#pragma once

#include <functional>
#include <memory>

#include "platform/WinTypes.h"
#include "res/ByteString.h"

namespace kestra {

class BlitSurface;
class TextBox;

// Surfaces of the menu screens come from the screen output and go back to it; these keep the
// bookkeeping in one place so that a screen's Release is one line per picture.
BlitSurface* CreateMenuSurface(int width = 0, int height = 0);
void FreeMenuSurface(BlitSurface*& surface);
// Loads picture `name` into the surface (created first when null). 1 when it loaded.
int LoadMenuPicture(BlitSurface*& surface, const char* name);
// Shows the whole back surface.
void PresentScreen();
// F: full screen, W: window (what every menu does with these keys). True when it was one of them.
bool HandleDisplayKey(int code);
// A mouse button press (left, right or middle): what may act in the frame that also saw the
// pointer move, since a quick click or a touchpad tap brings its move and its press together.
bool IsPointerPress(int code);
// The start of every menu frame: polls the input once. A mouse move hands the area under the
// cursor to `select` and yields 0, or the press that came with it; otherwise the input code.
int PollMenuInput(const std::function<void(int area)>& select);

// The box is "p_MsgBox20": the face (0,0)-(240,130) with its mask below it, the shadow
// (0,260)-(240,390) with its mask below it, and the yes and no buttons at (0,520) and (0,542),
// 66x22, whose mask lies at x 66 (normal) or x 132 (highlighted). The question is drawn inside
// the box; the yes and no areas are the same rectangles wherever the dialog is used.
class TitleDialog {
 public:
  static constexpr RECT kYesArea{304, 307, 394, 343};  // right and bottom exclusive
  static constexpr RECT kNoArea{406, 307, 496, 343};
  static constexpr int kBoxX = 280;
  static constexpr int kBoxY = 235;
  static constexpr int kQuestionX = 292;

  TitleDialog();
  ~TitleDialog();
  TitleDialog(const TitleDialog&) = delete;
  TitleDialog& operator=(const TitleDialog&) = delete;

  // The first time: loads the box picture and sets up the question's text box.
  void Prepare();
  void Release();
  // Darkens the back surface, draws the box with `question` at (292, questionY) in a font of
  // fontHeight x charWidth, keeps a copy of the composed box for redrawing, lays out the two
  // hit areas (ClearAreas first) and draws the buttons with none highlighted.
  void Show(const ByteString& question, int yesArea, int noArea, int questionY = 264,
            int fontHeight = 16, int charWidth = 8);
  // The box from its copy and both buttons; `lit` is the highlighted area (or -1).
  void DrawButtons(int lit);

  enum class Answer { kNone, kYes, kNo };
  // One frame of the shown dialog: the highlight follows the pointer and the arrow keys toggle
  // it (from anything but yes to yes); a click or Enter on a button answers; a right click or
  // Esc is no; F and W switch the display. hover and keySelection are the caller's.
  Answer Frame(int& hover, int& keySelection);

  int YesArea() const { return yesArea; }
  int NoArea() const { return noArea; }

 private:
  BlitSurface* box = nullptr;
  BlitSurface* copy = nullptr;  // the composed box as shown, for redrawing the buttons
  std::unique_ptr<TextBox> text;
  int yesArea = -1;
  int noArea = -1;
};

}  // namespace kestra
