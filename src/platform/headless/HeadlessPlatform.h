// Test backend: a virtual clock, scripted input, frames and message boxes kept in memory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/DialogHost.h"
#include "platform/FrameStore.h"
#include "platform/Mixer.h"
#include "platform/MixerWavFile.h"
#include "platform/Platform.h"
#include "platform/ScriptedInput.h"

namespace kestra {

struct RecordedMessageBox {
  std::uint32_t at = 0;
  std::string text;     // Shift-JIS, as the engine gave it
  std::string caption;  // Shift-JIS
  unsigned style = 0;
  int answer = 0;
};

// The clock never runs by itself: it moves only when the engine waits. Sleep advances it; a
// blocking GetMessage jumps it to the next thing due (window timer, stream tick, script step,
// the end of the run); a PeekMessage that finds nothing lets 1 ms pass, so that a loop that
// polls while it waits for the clock still ends. A run is therefore deterministic and as fast
// as the CPU allows.
//
// The run ends by itself: a WM_CLOSE is posted at --max-ms, or, without it, 1000 ms after the
// script's last step (1000 ms without a script), so a forgotten quit line cannot hang a test.
class HeadlessPlatform final : public Platform {
 public:
  static constexpr std::uint32_t kTailMs = 1000;

  explicit HeadlessPlatform(const PlatformOptions& options = PlatformOptions());

  // Reads options.inputScript; false with `error` on a missing or bad file.
  bool LoadScriptFile(std::string& error);
  // Uses an already parsed script (tests).
  void LoadScript(const std::vector<ScriptEvent>& events);

  std::uint32_t TimeGetTime() override { return now; }
  void Sleep(std::uint32_t ms) override { now += ms; }

  bool CreateMainWindow(std::string_view title, int width, int height) override;
  void DestroyMainWindow() override;
  bool HasWindow() const override { return hasWindow; }
  void CloseMainWindow() override;

  bool GetMessage(WindowMessage& out) override;
  bool PeekMessage(WindowMessage& out) override;
  void PostMessage(const WindowMessage& message) override { queue.push_back(message); }
  void SetTimer(std::uint32_t periodMs) override;
  void SetStreamTimer(std::uint32_t periodMs) override;

  bool IsActiveWindow() const override { return hasWindow && active; }
  POINT CursorPos() const override { return cursor; }

  int DesktopDepth() const override { return options.depth == 16 ? 16 : 32; }
  bool SetFullScreen(bool on) override;
  bool IsFullScreen() const override { return fullScreen; }
  DisplayInfo DesktopMode() const override;
  FrameMetrics GetFrameMetrics() const override;
  void SetWindowPos(int x, int y, int width, int height) override;

  void Present(const PixelView& frame, const RECT& rect) override;
  // One window update however many rectangles it carries (Frame() counts both).
  void PresentRects(const PixelView& frame, const RECT* rects, int count) override;
  int MessageBox(std::string_view text, std::string_view caption, unsigned style) override;
  // The mixer runs on the virtual clock: sound is rendered up to `now` whenever it is touched.
  Mixer* SoundOutput() override { return &mixer; }
  // Nothing is drawn: the models are the record, driven by scripted lines and read by text shots.
  void OpenDialog(DialogModel& model) override { dialogs.Add(model); }
  void CloseDialog(DialogModel& model) override { dialogs.Remove(model); }
  bool Headless() const override { return true; }

  // What tests read and set.
  const FrameStore& Frame() const { return frame; }
  // Every rectangle presented since the last call, oldest first (what a frame sent, and in what
  // order, which the kept frame alone cannot tell).
  std::vector<RECT> TakePresented() { return std::exchange(presented, {}); }
  const std::vector<RecordedMessageBox>& MessageBoxes() const { return boxes; }
  const std::string& WindowTitle() const { return title; }
  RECT WindowRect() const { return windowRect; }
  void SetActive(bool on) { active = on; }
  void SetCursor(POINT p) { cursor = p; }
  void SetNow(std::uint32_t ms) { now = ms; }
  // Answers for the next message boxes, first in first out.
  void QueueAnswer(int answer) { answers.push_back(answer); }
  // Shots that could not be written and scripted debug-window lines with no window to act on
  // (the run then reports failure).
  int ShotFailures() const { return shotFailures; }
  // Writes the final frame to --shot-dir/final.png when --shot-dir was given and a frame was
  // ever presented.
  bool WriteFinalFrame(std::string& error) const;
  // Keeps every mixed frame in memory from now on (tests read it with MixedAudio).
  void CaptureAudio(bool on);
  const std::vector<std::int16_t>& MixedAudio() const { return mixedAudio; }
  // Renders the sound up to the present time and completes the --audio-out file.
  bool FinishAudio(std::string& error);

 private:
  // Moves everything due at `now` into the queue.
  void Pump();
  std::uint32_t NextDue() const;
  void TakeShot(const std::string& file);
  void TakeDialogShot(const std::string& dialog, const std::string& file);
  void DialogStep(const std::string& dialog, const DialogAction& action);
  void InstallAudioSink();

  PlatformOptions options;
  std::uint32_t now = 0;
  bool hasWindow = false;
  bool closing = false;
  bool active = true;
  bool fullScreen = false;
  std::string title;  // Shift-JIS
  RECT windowRect;
  POINT cursor;
  std::deque<WindowMessage> queue;
  std::uint32_t timerPeriod = 0;
  std::uint32_t timerNext = 0;
  std::uint32_t streamPeriod = 0;
  std::uint32_t streamNext = 0;
  ScriptedInput script;
  bool haveScript = false;
  std::uint32_t endAt = 0;
  bool endPosted = false;
  FrameStore frame;
  std::vector<RECT> presented;
  void KeepPresented(const RECT* rects, int count);
  std::vector<RecordedMessageBox> boxes;
  std::deque<int> answers;
  int shotFailures = 0;
  Mixer mixer;
  MixerWavFile audioFile;
  std::string audioError;
  bool captureAudio = false;
  std::vector<std::int16_t> mixedAudio;
  DialogHost dialogs;
};

}  // namespace kestra
