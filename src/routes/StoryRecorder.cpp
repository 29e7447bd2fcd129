// Recording services of a story run without a window: file checks, unlocks, choices, timeline.
#include "routes/StoryRecorder.h"

#include <algorithm>
#include <string>

#include "save/SystemData.h"
#include "script/DefineTable.h"

namespace kestra::routes {
namespace {

// Game screen modes the story asks for that wait for the player.
constexpr int kModeMovieWait = 8;
constexpr int kModeMoviePlays = 9;
constexpr int kModeClickWait = 11;

}  // namespace

VmServices StoryRecorder::Services() {
  VmServices s;
  s.shell = this;
  s.message = this;
  s.sound = this;
  s.movie = this;
  s.choice = this;
  s.stage = this;
  return s;
}

void StoryRecorder::Note(TimelineEvent::Kind kind, int value) {
  if (!recordTimeline) return;
  TimelineEvent e;
  e.kind = kind;
  e.position = position;
  e.value = value;
  timeline.push_back(std::move(e));
}

bool StoryRecorder::Need(AssetKind kind, const ByteString& name) {
  if (assets.Has(kind, name)) return true;
  const auto key = std::make_pair(static_cast<int>(kind), std::string(name.View()));
  auto [it, added] = missing.try_emplace(key);
  MissingAsset& m = it->second;
  if (added) {
    m.kind = kind;
    m.name = name;
    m.firstPosition = position;
  }
  auto at = std::lower_bound(m.positions.begin(), m.positions.end(), position);
  if (at == m.positions.end() || *at != position) m.positions.insert(at, position);
  return false;
}

void StoryRecorder::RequestMode(int mode) {
  if (mode == kModeClickWait) Note(TimelineEvent::kClickWait, 0);
  if (mode == kModeMovieWait || mode == kModeMoviePlays) Note(TimelineEvent::kMovieWait, 0);
}

void StoryRecorder::SetWait(std::uint16_t milliseconds) {
  Note(TimelineEvent::kWait, milliseconds);
}

void StoryRecorder::PushEntry(const ByteString* voice, const ByteString* speaker,
                              const ByteString& text, ByteString* convertedName) {
  if (convertedName && speaker) *convertedName = *speaker;
  if (!recordTimeline) return;
  // The choice command logs its list as a message; the route notes the choice itself.
  if (opcode == 180 || opcode == 200) return;
  TimelineEvent e;
  e.kind = TimelineEvent::kMessage;
  e.position = position;
  if (voice) e.voice = *voice;
  if (speaker) e.speaker = *speaker;
  e.text = text;
  timeline.push_back(std::move(e));
}

void StoryRecorder::PlayMusic(int track) {
  // Track 0 stops the music.
  if (track != 0) Need(AssetKind::Music, ByteString(std::to_string(track)));
}

void StoryRecorder::StartMovie(const ByteString& name, const MovieRect&, int, bool) {
  Need(AssetKind::Movie, name);
}

void StoryRecorder::Open(int count) {
  choiceLines.assign(static_cast<std::size_t>(std::max(count, 0)), ByteString());
}

void StoryRecorder::AddChoice(int index, const ByteString& text) {
  if (index >= 0 && index < static_cast<int>(choiceLines.size()))
    choiceLines[static_cast<std::size_t>(index)] = text;
}

void StoryRecorder::SetBackground(const ByteString& name) {
  // As the stage does: a background that loads and carries a CG's name unlocks that CG.
  if (!Need(AssetKind::Picture, name)) return;
  const int count = std::min(define.CgNameCount(), kCgFlagCount);
  for (int k = 0; k < count; ++k) {
    if (define.CgName(k) != name) continue;
    if (system.CgFlag(k) == 0) {
      system.SetCgFlag(k, 1);
      unlockedCgs.push_back(k);
    }
    break;
  }
}

void StoryRecorder::EffectPattern(const ByteString& name, bool) {
  Need(AssetKind::Picture, name);
  Note(TimelineEvent::kTransition, 1);
}

void StoryRecorder::Effect(int transition) {
  if (transition != 0) Note(TimelineEvent::kTransition, transition);
}

}  // namespace kestra::routes
