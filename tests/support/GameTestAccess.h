#pragma once
// The one seam into Game's private state: tests place the sweep where they need it.
// Game's own code is the only writer of Value in the game.
#include "core/Game.h"

namespace crisp {

struct GameTestAccess {
    static void SetValue(Game& game, float value) { game.value = value; }
    static void SetScore(Game& game, int score) { game.score = score; }
    static void SetHighScore(Game& game, int highScore) { game.highScore = highScore; }
    static bool HasReachedNewHighScore(const Game& game) { return game.hasAlreadyReachedNewHighScore; }
    static float Timer(const Game& game) { return game.timer; }
};

}  // namespace crisp
