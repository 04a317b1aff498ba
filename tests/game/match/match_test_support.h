#pragma once
#include <memory>

#include "engine/app/application.h"
#include "engine/app/headless_driver.h"
#include "engine/core/node.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics2d.h"
#include "game/data/variables.h"
#include "game/match/shell_player_data.h"
#include "game/match/tank_game.h"

namespace vt::test {

/// A match controller on its own: a world, a physics world, one level with the given hills,
/// and a TankGame that is not started (so nothing loads or spawns unless a test asks).
struct BareMatch {
  Application app;
  Physics2D physics{app};
  std::shared_ptr<SessionPlayerData> data = std::make_shared<SessionPlayerData>(true);
  Variables variables;
  Node* root = nullptr;
  TankGame* game = nullptr;

  explicit BareMatch(std::vector<Hill> hills = {}, float groundWidth = 10) {
    Time::Reset();
    Random::Seed(7);
    ShellPlayerData::Set(data);
    Level level;
    level.hills = std::move(hills);
    variables.levels.push_back(level);
    variables.adventureGenerationSettings = {groundWidth, 10, 4, 100};
    variables.arenaGenerationSettings = variables.adventureGenerationSettings;
    variables.screenWidth = 15;
    variables.cameraSpring = 1;
    variables.cameraOffset = 4;
    variables.cameraShakeFrequency = 3;
    variables.cameraShakeDampening = 0.5f;
    app.GetWorld().CreateScene("Test");
    root = Node::Create("Match", *app.GetWorld().GetScene("Test"));
    game = root->AddComponent<TankGame>();
    game->variables = &variables;
    game->SetEnabled(false);  // no set-up routine: tests drive the pieces themselves
    game->groundGenerationSettings = variables.adventureGenerationSettings;
  }
  ~BareMatch() {
    TankGame::running = false;
    ShellPlayerData::Set(nullptr);
  }
};

}  // namespace vt::test
