// Input codes, question numbers and backlog areas shared by the game screen's source files.
#pragma once

#include "app/GameApp.h"
#include "app/InputState.h"
#include "screens/GameScreen.h"

namespace kestra::game_screen {

constexpr int kClick = ToInt(InputCode::kLeftButton);
constexpr int kRightClick = ToInt(InputCode::kRightButton);
constexpr int kWheelUp = ToInt(InputCode::kWheelUp);
constexpr int kWheelDown = ToInt(InputCode::kWheelDown);
constexpr int kDrag = ToInt(InputCode::kDrag);
constexpr int kQuestionY = 259;
// The define file's questions: back to title, back to title during a replayed scene, quit.
constexpr int kTitleQuestion = 0;
constexpr int kReplayTitleQuestion = 1;
constexpr int kQuitQuestion = 2;
// Backlog hit areas: the scroll thumb, the three voice rows and the return button.
constexpr int kLogThumb = 0;
constexpr int kLogFirstVoice = 61;
constexpr int kLogLastVoice = 63;
constexpr int kLogReturn = 64;
constexpr RECT kFullScreen{0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight};

constexpr bool Is(int mode, GameMode m) { return mode == ToInt(m); }

}  // namespace kestra::game_screen
