// The settings screen's states and input: entering, page changes, mouse and keyboard moves,
// slider drags and the restore-defaults dialog.
#include "screens/ConfigScene.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/InputState.h"
#include "gfx/BlitSurface.h"
#include "gfx/ScreenOutput.h"
#include "gfx/TransitionEngine.h"
#include "platform/Platform.h"
#include "save/SystemData.h"
#include "screens/ConfigLayout.h"
#include "text/InstalledFonts.h"
#include "text/TextBox.h"

namespace kestra {

using namespace config_layout;

namespace {

// Runs the settings screen as a state machine that Step advances. The first entry loads the
// pictures and the text box, the show-page state matches the scene to the system data and composes
// the page, and the page state then handles input. Pressing a slider leads to the drag state until
// the button is let go, and either dialog answer leads back through show-page. Mouse and keyboard
// share one selection, held in hover and keySelection, which Select keeps equal.
constexpr int kPageTransition = 20;

}  // namespace

ConfigScene::ConfigScene() = default;

ConfigScene::~ConfigScene() { Release(); }

void ConfigScene::Release() {
  FreeMenuSurface(pageA);
  FreeMenuSurface(pageB);
  for (BlitSurface*& s : samples) FreeMenuSurface(s);
  FreeMenuSurface(work);
  text.reset();
  dialog.Release();
  // Makes the next first entry load everything again.
  prepared = false;
}

void ConfigScene::LayoutAreas() {
  InputState& input = TheInputState();
  // Areas of the page shown before must go first, or its controls could still be hit on the new
  // one.
  input.ClearAreas();
  for (const Control& c : Controls()) {
    if (c.page == 2 || c.page == page) {
      input.SetArea(c.area, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                    c.rect.bottom - c.rect.top);
    }
  }
}

int ConfigScene::Step() {
  switch (state) {
    case kFirstEntry:
      if (!prepared) {
        if (!work) work = CreateMenuSurface(GameApp::kScreenWidth, GameApp::kScreenHeight);
        LoadMenuPicture(pageA, "p_config_a");
        LoadMenuPicture(pageB, "p_config_b");
        LoadMenuPicture(samples[0], "p_window_a_sam");
        LoadMenuPicture(samples[1], "p_window_b_sam");
        LoadMenuPicture(samples[2], "p_window_c_sam");
        dialog.Prepare();
        text = std::make_unique<TextBox>();
        if (ScreenOutput* output = TheGameApp().Output()) text->Attach(output, 640, 120);
        prepared = true;
      }
      page = 0;
      state = kShowPage;
      return 1;
    case kShowPage: {
      // style holds an area number, not the stored index: a stored 1 becomes kStyleFirst + 1, and
      // a stored 7 is clamped to the last style.
      if (page == 1) {
        const int first = kStyleFirst;
        style = std::clamp(static_cast<int>(GlobalSystemData().WindowStyle()) + first, first,
                           first + kStyleCount - 1);
      }
      const InstalledFonts& fonts = InstalledFonts::Instance();
      const ByteString current = GlobalSystemData().FontName();
      // Stays -1 when the stored font is not among the installed ones. The search runs at each
      // showing of a page, so a font name changed by restoring the defaults is picked up.
      selectedFont = -1;
      for (int i = 0; i < fonts.count; ++i) {
        if (fonts.names[i].CompareNoCase(current.CStr() ? current.CStr() : "") == 0) {
          selectedFont = i;
          break;
        }
      }
      LayoutAreas();
      ComposePage();
      TheTransitionEngine().Transition(work, kPageTransition);
      // Drops the old selection, which may belong to the other page; the next Up or Down then
      // starts from the first row.
      hover = keySelection = previousSelection = -1;
      state = kPage;
      return 0;
    }
    case kPage:
      Frame();
      // Frame may have moved on to another state, which does its own drawing.
      if (state == kPage) ShowSelection();
      return 0;
    case kDefaultsDialog:
      DialogFrame();
      return 0;
    case kSliderDrag:
      DragFrame();
      return 0;
    default:
      return 0;
  }
}

void ConfigScene::Select(int area) {
  previousSelection = hover;
  hover = keySelection = area;
}

void ConfigScene::Frame() {
  InputState& input = TheInputState();
  const int code = PollMenuInput([this](int area) { Select(area); });
  switch (code) {
    case 0:
      return;
    case 1: {
      const int area = input.HitTest();
      if (IsSlider(area)) {
        // The press sets the value; holding the button drags it.
        const POINT p = ActivePlatform() ? ActivePlatform()->CursorPos() : POINT{};
        SetSlider(area, SliderValue(area, p.x, p.y, false));
        dragArea = area;
        state = kSliderDrag;
        ComposePage();
        return;
      }
      Act(area);
      return;
    }
    case VK_RETURN:
      input.ClearInput();
      if (!IsSlider(keySelection)) Act(keySelection);
      return;
    case 2:
    case VK_ESCAPE:
      Leave();
      return;
    case VK_LEFT:
    case VK_RIGHT:
      input.ClearInput();
      Sideways(code == VK_LEFT ? -1 : 1);
      return;
    case VK_PRIOR:
    case VK_NEXT:
      input.ClearInput();
      // Page Up and Page Down step by 5 where Left and Right step by 1; on a control that is not a
      // slider they do nothing.
      if (IsSlider(keySelection)) StepValue(keySelection, code == VK_PRIOR ? 5 : -5);
      return;
    case VK_UP:
    case VK_DOWN:
      input.ClearInput();
      MoveRow(code == VK_UP ? -1 : 1);
      return;
    case 'F':
    case 'W':
      input.ClearInput();
      Act(code == 'F' ? kFullScreen : kWindow);
      return;
    default:
      // The mouse position counts only while nothing is selected. Otherwise a resting mouse would
      // undo an arrow-key move on the next idle frame.
      if (keySelection < 0) Select(input.HitTest());
      return;
  }
}

void ConfigScene::Sideways(int direction) {
  const int s = keySelection;
  auto wrap = [&](int first, int count) {
    // The added count keeps the remainder from going negative: one step left from the first of six
    // gives (-1 % 6 + 6) % 6 = 5, the last.
    return first + ((s - first + direction) % count + count) % count;
  };
  if (s >= kFullScreen && s <= kSkipPastChoices) {
    // The option pairs: (0, 1), (2, 3), (4, 5), (6, 7); the other one becomes the setting.
    const int other = s ^ 1;
    Act(other);
    Select(other);
  } else if (IsSlider(s)) {
    StepValue(s, direction);
  } else if (s >= kColourSetFirst && s < kColourSetFirst + kColourSetCount) {
    Select(wrap(kColourSetFirst, kColourSetCount));
    Act(keySelection);
  } else if (s >= kStyleFirst && s < kStyleFirst + kStyleCount) {
    Select(wrap(kStyleFirst, kStyleCount));
    Act(keySelection);
  } else if (s >= kOtherPage && s <= kBack) {
    // Only moves the selection. Colour sets and styles take effect as they are reached, but these
    // buttons wait for Return or a click.
    Select(wrap(kOtherPage, 3));
  } else if (s >= kFontRowFirst && s <= kFontDown) {
    const int count = InstalledFonts::Instance().count;
    // Scrolls by a full list of three rows and stops with the last font in the bottom row: with 10
    // fonts listTop goes 0, 3, 6, 7. The inner max keeps the upper bound at 0 when there are fewer
    // than three fonts.
    listTop = std::clamp(listTop + 3 * direction, 0, std::max(0, count - kFontRows));
    ComposePage();
  }
}

std::vector<std::vector<int>> ConfigScene::Rows() const {
  if (page == 0) {
    // Each row lists its areas from left to right as they sit on the screen, which is why kSkipAll
    // comes before kSkipReadOnly.
    return {{kFullScreen, kWindow},
            {kTransitionsOn, kTransitionsReduced},
            {kSkipAll, kSkipReadOnly},
            {kSkipPastChoices, kSkipStopsAtChoices},
            {kTextSpeed},
            {kAutoPause},
            {kMusicVolume},
            {kVoiceVolume},
            {kSoundVolume},
            {kOtherPage, kDefaults, kBack}};
  }
  // The font arrows are left out: from a font row, Left and Right scroll the list through
  // Sideways.
  return {{kRed},
          {kGreen},
          {kBlue},
          {kOpacity},
          {kStyleFirst, kStyleFirst + 1, kStyleFirst + 2},
          {13, 14, 15, 16, 17, 18},
          {kFontRowFirst, kFontRowFirst + 1, kFontRowFirst + 2},
          {kOtherPage, kDefaults, kBack}};
}

void ConfigScene::MoveRow(int direction) {
  const auto rows = Rows();
  int row = -1, column = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t k = 0; k < rows[r].size(); ++k) {
      if (rows[r][k] == keySelection) {
        row = static_cast<int>(r);
        column = static_cast<int>(k);
      }
    }
  }
  // A selection found in no row, such as -1 or a font arrow, goes to the first row in either
  // direction. Unlike Sideways, the ends do not wrap.
  int next = row < 0 ? 0 : std::clamp(row + direction, 0, static_cast<int>(rows.size()) - 1);
  const auto& target = rows[next];
  // A shorter row takes its last column: going down from the sixth colour set lands on the third
  // font row.
  Select(target[std::min(column, static_cast<int>(target.size()) - 1)]);
}

void ConfigScene::DragFrame() {
  InputState& input = TheInputState();
  // No Poll here: the held button must keep the drag going without the key-repeat rule
  // swallowing it.
  const int code = input.GetInput();
  if (code == 1 || code == ToInt(InputCode::kDrag)) {
    const POINT p = ActivePlatform() ? ActivePlatform()->CursorPos() : POINT{};
    // Uses the slider that was pressed, not the control under the cursor, so the drag holds on
    // when the mouse strays; SliderValue decides what a position off the row means.
    SetSlider(dragArea, SliderValue(dragArea, p.x, p.y, code == ToInt(InputCode::kDrag)));
    ComposePage();
  } else {
    state = kPage;
    dragArea = -1;
  }
  ShowSelection();
}

void ConfigScene::DialogFrame() {
  switch (dialog.Frame(hover, keySelection)) {
    case TitleDialog::Answer::kYes:
      RestoreDefaults();
      // Showing the page again rereads the settings and repaints without the dialog. The page
      // number is kept, so the player returns to the page the dialog was opened from.
      state = kShowPage;
      return;
    case TitleDialog::Answer::kNo:
      state = kShowPage;
      return;
    case TitleDialog::Answer::kNone:
      return;
  }
}

}  // namespace kestra
