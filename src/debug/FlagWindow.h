// The flag window: the story's local and global numeric flags page by page, the flag the script
// touched last on white, and an edit box that changes any of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "debug/Dialog.h"

namespace kestra {

// Where the flags live and the window's click; the game installs the live record, the system
// data and the sound-effect channel, tests their own.
struct FlagWindowHooks {
  std::function<std::int32_t(int number)> localFlag;
  std::function<std::int32_t(int number)> globalFlag;
  std::function<void(int number, std::int32_t value)> setLocalFlag;
  std::function<void(int number, std::int32_t value)> setGlobalFlag;
  std::function<void()> playSound;  // "flagwindow.wav"
};

// The two halves, by the characters the window's operations name them with.
enum class FlagKind : char { kLocal = '=', kGlobal = '>' };

struct FlagField {
  FlagKind kind = FlagKind::kLocal;
  int number = 0;
  bool operator==(const FlagField&) const = default;
};

class FlagWindow final : private DialogProcedure {
 public:
  static constexpr int kFieldsPerHalf = 50;
  static constexpr int kRows = 10;
  static constexpr int kColumns = 5;
  static constexpr int kLastPage = 6;
  static constexpr int kFlagCount = 800;
  static constexpr int kEditChars = 20;
  // Control ids of the dialog.
  static constexpr int kLocalBack = 1101, kLocalForward = 1102;
  static constexpr int kGlobalBack = 1203, kGlobalForward = 1204;
  static constexpr int kToggleGlobal = 1205;
  static constexpr int kLocalEditLabel = 1206, kLocalEdit = 1207, kLocalSet = 1210;
  static constexpr int kGlobalEditLabel = 1208, kGlobalEdit = 1209, kGlobalSet = 1211;
  static constexpr int kCancel = 2;
  static int LabelId(FlagKind kind, int k) {
    return (kind == FlagKind::kLocal ? 1001 : 1103) + 2 * k;
  }
  static int ValueId(FlagKind kind, int k) { return LabelId(kind, k) + 1; }

  FlagWindow();
  ~FlagWindow() override;

  void SetHooks(FlagWindowHooks hooks);
  // Start-up: makes the dialog and runs its initialisation (half height, edit boxes hidden), then
  // Init and RefreshAll. The dialog is for the platform to show.
  Dialog& Create();
  // Keeps the window, the pages at 0, nothing highlighted, the hit rectangles from the value
  // fields' places.
  void Init(Dialog* window);
  void RefreshAll();
  void FillLocal();
  void FillGlobal();
  // The script touched a flag (tag 62 global, any other local): the click, the highlight, both
  // halves refilled.
  void Notify(int tag, int number);
  std::int32_t GetFlag(FlagKind kind, int number) const;
  // Stores the value and refills that half; numbers outside 0..799 change nothing.
  void SetFlag(FlagKind kind, int number, std::int32_t value);
  // The flag whose value field is under the client point, if any.
  std::optional<FlagField> FieldAt(int x, int y) const;
  // Teardown: the window is forgotten (the platform has closed it).
  void Release();

  Dialog* Window() const { return window; }
  int LocalPage() const { return localPage; }
  int GlobalPage() const { return globalPage; }
  int GlobalShown() const { return globalShown; }
  int HighlightedLocal() const { return highlightedLocal; }
  int HighlightedGlobal() const { return highlightedGlobal; }

 private:
  void Act(Dialog& dialog, const DialogAction& action) override;
  std::string Dump(const Dialog& dialog) const override;
  void Fill(FlagKind kind);
  void ChangePage(FlagKind kind, int delta);
  void ToggleGlobal();
  void PressSet(FlagKind kind);
  void ButtonDown(int x, int y);
  void EditText(int id, const std::string& text);
  // What a person does to set a flag: page to it, click its field, type, SET.
  void SetByHand(FlagKind kind, int number, const std::string& text);

  FlagWindowHooks hooks;
  std::unique_ptr<Dialog> dialog;
  Dialog* window = nullptr;
  int localPage = 0;
  int globalPage = 0;
  int highlightedLocalField = -1;  // value field k on the current page, -1 for none
  int highlightedGlobalField = -1;
  std::int16_t highlightedLocal = -1;
  std::int16_t highlightedGlobal = -1;
  struct HitRect {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  HitRect hitRects[2 * kColumns];  // local columns, then global columns
  int rowPitch = 18;
  int globalShown = 0;
};

// The one flag window of the running program.
FlagWindow& TheFlagWindow();

}  // namespace kestra
