// A new game's first steps on an opened game screen: the screen's manager is flushed and takes
// the first option.

#include <gtest/gtest.h>

#include "entities/EnumIds.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/GameModule.h"
#include "support/GameModuleFixture.h"
#include "support/TestGameModule.h"

namespace new_game_steps_test {

using framework_testing::GameModuleTest;

TEST_F(GameModuleTest, ANewGameFlushesTheManagerAndGivesItTheFirstOption) {
    Open(*module);
    CVOM* manager = module->GetVOM();
    ASSERT_NE(manager, nullptr);
    manager->PostEvent(CVOMPlainEvent(kEMUserTurn, kEventClassGame));
    ASSERT_EQ(manager->Queue().Count(), 1);
    module->record.firstOption = 1;

    module->PrepareNewGame();

    EXPECT_EQ(manager->Queue().Count(), 0);
    EXPECT_EQ(manager->VOMFlag(), 1);
}

} // namespace new_game_steps_test
