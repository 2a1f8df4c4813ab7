// The engine application reaching the sound layer through its service: the device handed to the
// channel layer at start-up, serviced when idle after 165 ms, told of activation, and closed at the
// end.

#include "engine/media/AppSoundService.h"

#include <gtest/gtest.h>

#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/App.h"
#include "platform/testing/HeadlessSession.h"

namespace {

TEST(AppSoundServiceTest, TheApplicationRunsTheSoundDeviceThroughTheService) {
    platform::HeadlessSession session(5000);
    ScopedAppSoundService seam(&MediaSoundService());
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kNoSoundClass, &device), kSoundOk);
    CWXApp app(nullptr);
    app.SetSoundDevice(device);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(gChanneledSoundDevice, device);

    device->Service();
    const uint32_t serviced = device->LastServiceTime();
    session.Clock().Advance(165);
    app.OnIdle(0);
    EXPECT_EQ(device->LastServiceTime(), serviced);
    session.Clock().Advance(1);
    app.OnIdle(0);
    EXPECT_EQ(device->LastServiceTime(), session.Now());

    MediaSoundService().Activate(device, 0);
    EXPECT_EQ(gSoundActive, 0);
    MediaSoundService().Activate(device, 1);
    EXPECT_EQ(gSoundActive, 1);

    app.ExitInstance();
    EXPECT_EQ(app.SoundDevice(), nullptr);
    EXPECT_EQ(gChanneledSoundDevice, nullptr);
}

} // namespace
