/*
 * Checks that the four constructor arguments land in the right fields of a game message, and that
 * destroying it through a base pointer runs the derived destructor.
 */
#include "entities/GameMsg.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct TestMoveMsg : TGameMsg {
    TestMoveMsg(bool* destroyed) : TGameMsg(2, kGameMsgNewGame, 1, kGameMsgMoveMade), mDestroyed(destroyed) {}
    ~TestMoveMsg() override { *mDestroyed = true; }
    // Points at a local of the test, which outlives the message and can be read afterwards.
    bool* mDestroyed;
};

TEST(GameMsgTest, ConstructorOrderIsStateClassPlayerResultAndDerivedDeleteThroughBase) {
    bool destroyed = false;
    {
        std::unique_ptr<TGameMsg> msg = std::make_unique<TestMoveMsg>(&destroyed);
        EXPECT_EQ(msg->mState, 2);
        EXPECT_EQ(msg->mClassCode, kGameMsgNewGame);
        EXPECT_EQ(msg->mPlayer, 1);
        EXPECT_EQ(msg->mResultCode, kGameMsgMoveMade);
    }
    EXPECT_TRUE(destroyed);
}

} // namespace
