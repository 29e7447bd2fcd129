// The headless backend: virtual time, the scripted-input queue, in-memory frames and boxes.
#include "platform/headless/HeadlessPlatform.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Encoding.h"
#include "platform/PerfTrace.h"

namespace kestra {

// Feeds the engine scripted input, timer ticks and a closing message through one queue, on a clock
// that waiting moves forward. GetMessage and PeekMessage both start with Pump, which queues the
// messages due at `now` and carries out shots, dialog steps, answers and focus changes on the
// spot. When the queue stays empty, GetMessage jumps the clock to NextDue and pumps again. A
// script should be loaded before the first wait, since loading can move the end of the run, and
// FinishAudio belongs after the last sound.
HeadlessPlatform::HeadlessPlatform(const PlatformOptions& options)
    : options(options), endAt(options.maxMs > 0 ? options.maxMs : kTailMs) {
  // A failed open does not stop construction; the text stays in audioError until FinishAudio
  // returns it.
  if (!options.audioOut.empty()) {
    audioFile.Open(options.audioOut, Mixer::kOutputRate, Mixer::kOutputChannels, audioError);
  }
  if (audioFile.IsOpen()) InstallAudioSink();
  // The lambda reads the live `now` through `this`, so the object must stay at one address.
  mixer.SetClock([this] { return now; });
}

// Only a run that keeps its sound gets a sink; without one, silent stretches cost nothing.
void HeadlessPlatform::InstallAudioSink() {
  // Both targets are tested on each call, so one sink serves file and memory alike. `count` is in
  // stereo frames: 100 frames append 200 samples.
  mixer.SetSink([this](const std::int16_t* frames, std::size_t count) {
    if (audioFile.IsOpen()) audioFile.Append(frames, count);
    if (captureAudio) mixedAudio.insert(mixedAudio.end(), frames, frames + count * 2);
  });
}

void HeadlessPlatform::CaptureAudio(bool on) {
  captureAudio = on;
  if (on) InstallAudioSink();
}

bool HeadlessPlatform::FinishAudio(std::string& error) {
  // Must come before Finish, or sound not yet mixed up to `now` would be missing from the file.
  mixer.CatchUp();
  if (!audioError.empty()) {
    error = audioError;
    return false;
  }
  return audioFile.Finish(error);
}

bool HeadlessPlatform::LoadScriptFile(std::string& error) {
  if (options.inputScript.empty()) return true;
  std::ifstream in(options.inputScript, std::ios::binary);
  if (!in) {
    error = "cannot read the input script " + options.inputScript;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<ScriptEvent> events;
  std::string problem;
  if (!ParseInputScript(text.str(), events, problem)) {
    error = options.inputScript + ": " + problem;
    return false;
  }
  // Reached only after a full parse, so a bad file leaves the loaded script and the end time
  // untouched.
  LoadScript(events);
  return true;
}

void HeadlessPlatform::LoadScript(const std::vector<ScriptEvent>& events) {
  script.Load(events);
  haveScript = script.HasEvents();
  // With a last step at 5000 the run ends at 6000; an explicit maxMs stands, even if script steps
  // lie beyond it.
  if (options.maxMs == 0) endAt = script.LastTime() + kTailMs;
}

bool HeadlessPlatform::CreateMainWindow(std::string_view windowTitle, int width, int height) {
  title = windowTitle;
  hasWindow = true;
  closing = false;
  windowRect = RECT{0, 0, width, height};
  return true;
}

// A zero period switches each timer off. Messages already queued stay there and are still
// delivered.
void HeadlessPlatform::DestroyMainWindow() {
  hasWindow = false;
  timerPeriod = 0;
  streamPeriod = 0;
}

void HeadlessPlatform::CloseMainWindow() {
  // Repeated calls post a single WM_DESTROY. The window still counts as existing until
  // DestroyMainWindow runs.
  if (!hasWindow || closing) return;
  closing = true;
  queue.push_back(WindowMessage{WM_DESTROY, 0, 0});
}

// The first tick comes one whole period from now, so setting the timer again restarts its phase.
// Zero turns it off.
void HeadlessPlatform::SetTimer(std::uint32_t periodMs) {
  timerPeriod = periodMs;
  timerNext = now + periodMs;
}

void HeadlessPlatform::SetStreamTimer(std::uint32_t periodMs) {
  streamPeriod = periodMs;
  streamNext = now + periodMs;
}

std::uint32_t HeadlessPlatform::NextDue() const {
  std::uint32_t next = script.NextTime();
  if (timerPeriod && timerNext < next) next = timerNext;
  if (streamPeriod && streamNext < next) next = streamNext;
  // Once the close is posted, endAt must drop out: a time already past would keep GetMessage
  // looping instead of letting it return false.
  if (!endPosted && endAt < next) next = endAt;
  return next;
}

namespace {

// Periodic timers keep their cadence; ticks missed while the engine was busy fold into one.
bool TimerDue(std::uint32_t now, std::uint32_t period, std::uint32_t& next) {
  if (period == 0 || now < next) return false;
  // Moves `next` to the first multiple after `now`: with period 50, next 100 and now 230, it adds
  // (130 / 50 + 1) * 50 = 150 and gives 250.
  next += ((now - next) / period + 1) * period;
  return true;
}

bool Queued(const std::deque<WindowMessage>& queue, std::uint32_t message) {
  for (const WindowMessage& m : queue) {
    if (m.message == message) return true;
  }
  return false;
}

}  // namespace

void HeadlessPlatform::Pump() {
  std::vector<ScriptOutput> due;
  script.TakeDue(now, due);
  // Messages wait in the queue while the other kinds act at once, so a shot in the same batch as a
  // click shows the frame before the engine has handled that click.
  for (const ScriptOutput& o : due) {
    switch (o.kind) {
      case ScriptOutput::Kind::kMessage:
        cursor = script.Cursor();
        queue.push_back(o.message);
        break;
      case ScriptOutput::Kind::kShot:
        if (o.dialog.empty()) {
          TakeShot(o.file);
        } else {
          TakeDialogShot(o.dialog, o.file);
        }
        break;
      case ScriptOutput::Kind::kDialog:
        DialogStep(o.dialog, o.action);
        break;
      case ScriptOutput::Kind::kAnswer:
        answers.push_back(o.answer);
        break;
      case ScriptOutput::Kind::kFocus:
        active = o.on;
        break;
      case ScriptOutput::Kind::kQuit:
        queue.push_back(WindowMessage{WM_CLOSE, 0, 0});
        break;
    }
  }
  // Like the system's, timer messages are never queued twice.
  if (TimerDue(now, timerPeriod, timerNext) && !Queued(queue, WM_TIMER)) {
    queue.push_back(WindowMessage{WM_TIMER, 0, 0});
  }
  if (TimerDue(now, streamPeriod, streamNext) && !Queued(queue, WM_STREAM_TICK)) {
    queue.push_back(WindowMessage{WM_STREAM_TICK, 0, 0});
  }
  if (!endPosted && now >= endAt) {
    endPosted = true;
    queue.push_back(WindowMessage{WM_CLOSE, 0, 0});
  }
}

bool HeadlessPlatform::GetMessage(WindowMessage& out) {
  for (;;) {
    Pump();
    if (!queue.empty()) {
      out = queue.front();
      queue.pop_front();
      return true;
    }
    std::uint32_t next = NextDue();
    // Nothing can ever arrive now: the queue is empty, the script is used up, both timers are off
    // and the closing message has been taken.
    if (next == ScriptedInput::kNever) return false;
    if (next > now) now = next;
  }
}

bool HeadlessPlatform::PeekMessage(WindowMessage& out) {
  Pump();
  if (queue.empty()) {
    ++now;
    return false;
  }
  out = queue.front();
  queue.pop_front();
  return true;
}

bool HeadlessPlatform::SetFullScreen(bool on) {
  fullScreen = on;
  return true;
}

DisplayInfo HeadlessPlatform::DesktopMode() const {
  return DisplayInfo{1024, 768, DesktopDepth(), 60};
}

FrameMetrics HeadlessPlatform::GetFrameMetrics() const {
  // A classic desktop: 3-pixel dialog frame, 19-pixel caption, 1024x768 screen.
  return FrameMetrics{3, 3, 19, 1024, 768};
}

void HeadlessPlatform::SetWindowPos(int x, int y, int width, int height) {
  windowRect = RECT{x, y, x + width, y + height};
}

void HeadlessPlatform::Present(const PixelView& view, const RECT& rect) {
  if (!hasWindow) return;
  frame.Update(view, rect);
  KeepPresented(&rect, 1);
}

void HeadlessPlatform::KeepPresented(const RECT* rects, int count) {
  // Kept for tests only as long as nobody takes them; a run that never asks keeps the last few.
  if (presented.size() >= 4096) presented.erase(presented.begin(), presented.begin() + 2048);
  presented.insert(presented.end(), rects, rects + count);
}

void HeadlessPlatform::PresentRects(const PixelView& view, const RECT* rects, int count) {
  if (!hasWindow) return;
  frame.UpdateRects(view, rects, count);
  KeepPresented(rects, count);
  if (!PerfTraceOn()) return;
  for (int i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    // The fields are time, left, top, width and height: a rectangle 10,20,110,70 at 500 gives
    // "present 500 10 20 100 50".
    PerfTrace("present " + std::to_string(now) + " " + std::to_string(r.left) + " " +
              std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
              std::to_string(r.bottom - r.top));
  }
}

int HeadlessPlatform::MessageBox(std::string_view text, std::string_view caption, unsigned style) {
  // The low four bits of the style select the buttons. A queued answer replaces this default
  // without being checked against them.
  int answer = (style & 0xF) == MB_YESNO ? IDYES : IDOK;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  std::fprintf(stderr, "[%s] %s\n", SjisToUtf8(caption).c_str(), SjisToUtf8(text).c_str());
  boxes.push_back(RecordedMessageBox{now, std::string(text), std::string(caption), style, answer});
  return answer;
}

// An empty shotDir means the current directory. A failed write is logged and counted, and the run
// goes on.
void HeadlessPlatform::TakeShot(const std::string& file) {
  std::string dir = options.shotDir.empty() ? std::string(".") : options.shotDir;
  std::string error;
  if (!frame.WritePng(dir + "/" + file, error)) {
    std::fprintf(stderr, "kestra: shot %s: %s\n", file.c_str(), error.c_str());
    ++shotFailures;
  }
}

void HeadlessPlatform::TakeDialogShot(const std::string& dialog, const std::string& file) {
  std::string dir = options.shotDir.empty() ? std::string(".") : options.shotDir;
  std::string error;
  if (!dialogs.WriteDump(dialog, dir + "/" + file, error)) {
    std::fprintf(stderr, "kestra: shot %s %s: %s\n", dialog.c_str(), file.c_str(), error.c_str());
    ++shotFailures;
  }
}

// A step that cannot be carried out adds to the same failure count as an unwritten shot.
void HeadlessPlatform::DialogStep(const std::string& dialog, const DialogAction& action) {
  std::string error;
  if (!dialogs.Act(dialog, action, error)) {
    std::fprintf(stderr, "kestra: at %u: %s\n", static_cast<unsigned>(now), error.c_str());
    ++shotFailures;
  }
}

bool HeadlessPlatform::WriteFinalFrame(std::string& error) const {
  // Unlike TakeShot, an empty shotDir here means that nothing is written, which counts as success.
  if (options.shotDir.empty() || frame.PresentCount() == 0) return true;
  return frame.WritePng(options.shotDir + "/final.png", error);
}

}  // namespace kestra
