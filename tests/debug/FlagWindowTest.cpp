// The flag window's model: pages and hit arithmetic, the edit row and SET, highlights, closing.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "debug/FlagWindow.h"
#include "platform/Encoding.h"

namespace kestra {
namespace {

constexpr int kTagLocal = 61;
constexpr int kTagGlobal = 62;

// A flag window over flag arrays of its own, counting its clicks.
struct Rig {
  std::array<std::int32_t, 800> local{};
  std::array<std::int32_t, 800> global{};
  int sounds = 0;
  FlagWindow window;
  Dialog* dialog = nullptr;

  Rig() {
    FlagWindowHooks hooks;
    // at(): a number outside the arrays throws and fails the test.
    hooks.localFlag = [this](int n) { return local.at(static_cast<std::size_t>(n)); };
    hooks.globalFlag = [this](int n) { return global.at(static_cast<std::size_t>(n)); };
    hooks.setLocalFlag = [this](int n, std::int32_t v) {
      local.at(static_cast<std::size_t>(n)) = v;
    };
    hooks.setGlobalFlag = [this](int n, std::int32_t v) {
      global.at(static_cast<std::size_t>(n)) = v;
    };
    hooks.playSound = [this] { ++sounds; };
    window.SetHooks(std::move(hooks));
    dialog = &window.Create();
  }

  void Press(int id) {
    DialogAction a;
    a.kind = DialogAction::Kind::kCommand;
    a.id = id;
    dialog->Act(a);
  }
  void Click(int x, int y) {
    DialogAction a;
    a.kind = DialogAction::Kind::kButtonDown;
    a.x = x;
    a.y = y;
    dialog->Act(a);
  }
  void Type(int id, const std::string& utf8) {
    DialogAction a;
    a.kind = DialogAction::Kind::kEditText;
    a.id = id;
    a.text = Utf8ToSjis(utf8);
    dialog->Act(a);
  }
  std::string Text(int id) const { return SjisToUtf8(dialog->Text(id)); }
  bool White(FlagKind kind, int k) const {
    return dialog->IsHighlighted(FlagWindow::ValueId(kind, k));
  }
  int WhiteFields() const {
    int n = 0;
    for (FlagKind kind : {FlagKind::kLocal, FlagKind::kGlobal}) {
      for (int k = 0; k < FlagWindow::kFieldsPerHalf; ++k) n += White(kind, k);
    }
    return n;
  }
};

// A client point inside value column c, row r of a half, worked out from the template's dialog
// units (value fields at x = 31 + 70c, y = 6 + 12r locally and 154 + 12r globally, 23 x 12) at
// the 9-point font's 1.5 pixels a unit, a few pixels in from the field's corner.
std::pair<int, int> InField(bool global, int column, int row) {
  const double x = (31 + 70 * column) * 1.5;
  const double y = ((global ? 154 : 6) + 12 * row) * 1.5;
  return {static_cast<int>(x) + 5, static_cast<int>(y) + 4};
}

TEST(FlagWindowFields, ColumnsRowsAndPagesGiveTheFlagNumber) {
  struct Case {
    bool global;
    int page, column, row;
    int number;
  };
  const Case cases[] = {
      {false, 2, 2, 3, 123},  // the third value column, fourth row, local page 2
      {false, 0, 0, 0, 0},   {false, 0, 4, 9, 49}, {false, 6, 4, 9, 349},
      {true, 0, 0, 7, 7},    {true, 3, 1, 0, 160}, {true, 6, 4, 9, 349},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.global ? "global" : "local") << " page " << c.page
                                    << " column " << c.column << " row " << c.row);
    Rig r;
    r.Press(FlagWindow::kToggleGlobal);
    for (int i = 0; i < c.page; ++i) {
      r.Press(c.global ? FlagWindow::kGlobalForward : FlagWindow::kLocalForward);
    }
    const auto [x, y] = InField(c.global, c.column, c.row);
    const std::optional<FlagField> hit = r.window.FieldAt(x, y);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(*hit, (FlagField{c.global ? FlagKind::kGlobal : FlagKind::kLocal, c.number}));
  }
}

TEST(FlagWindowFields, LabelsBetweenColumnsAndTheButtonsAreNoField) {
  Rig r;
  const auto [x, y] = InField(false, 1, 0);
  EXPECT_FALSE(r.window.FieldAt(x - 20, y).has_value());             // the label "f10"
  EXPECT_FALSE(r.window.FieldAt(600, 140).has_value());              // the page buttons
  EXPECT_FALSE(r.window.FieldAt(x, 6 * 1.5 + 180 + 1).has_value());  // under the last row
}

TEST(FlagWindowFields, ClickingAFieldOpensItsEditRowWithTheValue) {
  Rig r;
  r.local[123] = -42;
  r.Press(FlagWindow::kLocalForward);
  r.Press(FlagWindow::kLocalForward);
  const auto [x, y] = InField(false, 2, 3);
  r.Click(x, y);
  EXPECT_TRUE(r.dialog->IsShown(FlagWindow::kLocalEdit));
  EXPECT_TRUE(r.dialog->IsShown(FlagWindow::kLocalSet));
  EXPECT_EQ(r.Text(FlagWindow::kLocalEditLabel), "f123");
  EXPECT_EQ(r.Text(FlagWindow::kLocalEdit), "-42");
  EXPECT_EQ(r.dialog->Focus().id, FlagWindow::kLocalEdit);
  EXPECT_FALSE(r.dialog->IsShown(FlagWindow::kGlobalEdit));
  // The global half is hidden, so a click where it would be is outside the window.
  const auto [gx, gy] = InField(true, 0, 0);
  r.Click(gx, gy);
  EXPECT_FALSE(r.dialog->IsShown(FlagWindow::kGlobalEdit));
}

TEST(FlagWindowPages, ForwardStopsAtPageSixAndBackAtZero) {
  Rig r;
  for (int i = 0; i < 10; ++i) r.Press(FlagWindow::kLocalForward);
  EXPECT_EQ(r.window.LocalPage(), 6);
  EXPECT_EQ(r.Text(FlagWindow::LabelId(FlagKind::kLocal, 0)), "f300");
  EXPECT_EQ(r.Text(FlagWindow::LabelId(FlagKind::kLocal, 49)), "f349");
  for (int i = 0; i < 10; ++i) r.Press(FlagWindow::kGlobalBack);
  EXPECT_EQ(r.window.GlobalPage(), 0);
  EXPECT_EQ(r.Text(FlagWindow::LabelId(FlagKind::kGlobal, 0)), "g0");
}

TEST(FlagWindowPages, TheGlobalHalfStartsHiddenAndTogglesTheHeight) {
  Rig r;
  const int full = r.dialog->FullHeight();
  EXPECT_EQ(r.dialog->ClientWidth(), 626);  // 417 x 281 dialog units at 1.5 pixels a unit
  EXPECT_EQ(full, 422);
  EXPECT_EQ(r.dialog->ClientHeight(), full / 2);
  EXPECT_EQ(r.window.GlobalShown(), 0);
  r.Press(FlagWindow::kToggleGlobal);
  EXPECT_EQ(r.dialog->ClientHeight(), full);
  EXPECT_EQ(r.window.GlobalShown(), 1);
  r.Press(FlagWindow::kToggleGlobal);
  EXPECT_EQ(r.dialog->ClientHeight(), full / 2);
}

TEST(FlagWindowSet, TheEditTextBecomesTheFlagsValue) {
  struct Case {
    const char* typed;
    std::int32_t value;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"17", 17},
      {"  -5", -5},
      {"12abc", 12},
      {"+8", 8},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      // Only 20 characters count: the 21st digit is cut off.
      {"000000000000000000123", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Rig r;
    r.global[7] = 3;
    r.Press(FlagWindow::kToggleGlobal);
    const auto [x, y] = InField(true, 0, 7);
    r.Click(x, y);
    ASSERT_EQ(r.Text(FlagWindow::kGlobalEditLabel), "g7");
    r.Type(FlagWindow::kGlobalEdit, c.typed);
    r.Press(FlagWindow::kGlobalSet);
    EXPECT_EQ(r.global[7], c.value);
    EXPECT_EQ(r.Text(FlagWindow::ValueId(FlagKind::kGlobal, 7)), std::to_string(c.value));
    // SET closes the edit row again; the other half is untouched.
    EXPECT_FALSE(r.dialog->IsShown(FlagWindow::kGlobalEdit));
    EXPECT_FALSE(r.dialog->IsShown(FlagWindow::kGlobalSet));
    EXPECT_EQ(r.local[7], 0);
  }
}

TEST(FlagWindowSet, AHiddenSetButtonDoesNothing) {
  Rig r;
  // Before any field was clicked the edit label still reads "F999", a flag that does not exist.
  r.Press(FlagWindow::kLocalSet);
  r.Press(FlagWindow::kGlobalSet);
  for (std::int32_t v : r.local) EXPECT_EQ(v, 0);
  for (std::int32_t v : r.global) EXPECT_EQ(v, 0);
}

TEST(FlagWindowSet, AScriptedSetPagesToTheFlagAndPressesSet) {
  Rig r;
  DialogAction a;
  a.kind = DialogAction::Kind::kSetFlag;
  a.global = true;
  a.number = 260;
  a.text = "9";
  r.dialog->Act(a);
  EXPECT_EQ(r.global[260], 9);
  EXPECT_EQ(r.window.GlobalPage(), 5);
  EXPECT_EQ(r.window.GlobalShown(), 1);
  a.global = false;
  a.number = 3;
  a.text = "";
  r.local[3] = 4;
  r.dialog->Act(a);
  EXPECT_EQ(r.local[3], 0);
  EXPECT_EQ(r.window.LocalPage(), 0);
}

TEST(FlagWindowNotify, AGlobalFlagLightsUpOnItsPageWithOneClick) {
  Rig r;
  r.global[7] = 1;
  r.window.Notify(kTagGlobal, 7);
  EXPECT_EQ(r.sounds, 1);
  EXPECT_TRUE(r.White(FlagKind::kGlobal, 7));
  EXPECT_EQ(r.WhiteFields(), 1);
  EXPECT_EQ(r.Text(FlagWindow::ValueId(FlagKind::kGlobal, 7)), "1");
  // The flag on another page: nothing on this page is white, until its page is shown.
  r.window.Notify(kTagGlobal, 57);
  EXPECT_EQ(r.WhiteFields(), 0);
  r.Press(FlagWindow::kToggleGlobal);
  r.Press(FlagWindow::kGlobalForward);
  EXPECT_TRUE(r.White(FlagKind::kGlobal, 7));  // field 7 of page 1 is g57
  EXPECT_EQ(r.WhiteFields(), 1);
  r.Press(FlagWindow::kGlobalBack);
  EXPECT_EQ(r.WhiteFields(), 0);
  // Any other tag is a local flag; each half keeps its own highlight.
  r.window.Notify(kTagLocal, 12);
  EXPECT_TRUE(r.White(FlagKind::kLocal, 12));
  EXPECT_EQ(r.window.HighlightedGlobal(), 57);
  EXPECT_EQ(r.sounds, 3);
}

TEST(FlagWindowLifecycle, AClosedWindowEndsForGoodAndKeepsItsFieldsUpToDate) {
  Rig r;
  DialogAction close;
  close.kind = DialogAction::Kind::kClose;
  r.dialog->Act(close);
  EXPECT_TRUE(r.dialog->Ended());
  r.local[5] = 77;
  r.window.Notify(kTagLocal, 5);
  EXPECT_EQ(r.Text(FlagWindow::ValueId(FlagKind::kLocal, 5)), "77");
  EXPECT_EQ(r.sounds, 1);
  // Nothing acts in an ended dialog.
  r.Press(FlagWindow::kLocalForward);
  EXPECT_EQ(r.window.LocalPage(), 0);
  // The cancel command ends a dialog the same way.
  Rig other;
  other.Press(FlagWindow::kCancel);
  EXPECT_TRUE(other.dialog->Ended());
}

TEST(FlagWindowText, DumpShowsPagesFieldsHighlightAndEditRows) {
  Rig r;
  r.local[13] = 4;
  r.window.Notify(kTagLocal, 13);
  const auto [x, y] = InField(false, 1, 3);
  r.Click(x, y);
  const std::string dump = r.dialog->Dump();
  EXPECT_NE(dump.find("global half hidden"), std::string::npos) << dump;
  EXPECT_NE(dump.find("f13 [4]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("local edit: f13 \"4\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("global edit: hidden"), std::string::npos) << dump;
}

}  // namespace
}  // namespace kestra
