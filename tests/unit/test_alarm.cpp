// The alarm: SDL_SetTimer's rules, with every callback run on the main thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game.h"
#include "test_util.h"

// The unit tests link with --wrap=SDL_AddTimer, so the game's calls come here: SDL's own
// timer, or a failure when a test asks for one.
static int fail_add_timer;
extern "C" SDL_TimerID __real_SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param);
extern "C" SDL_TimerID __wrap_SDL_AddTimer(Uint32 interval, SDL_NewTimerCallback callback, void* param)
{
    if (fail_add_timer) {
        SDL_SetError("no timer for this test");
        return nullptr;
    }
    return __real_SDL_AddTimer(interval, callback, param);
}

namespace {

int calls_a, calls_b;
Uint32 seen_period;
Uint32 next_result;

Uint32 cb_a(Uint32 interval)
{
    calls_a++;
    seen_period = interval;
    return next_result ? next_result : interval;
}

Uint32 cb_b(Uint32 interval)
{
    calls_b++;
    return interval;
}

Uint32 cb_rearm(Uint32 interval)
{
    calls_a++;
    set_alarm(75, cb_b);
    return interval;  // ignored: the alarm armed here stands
}

Uint32 cb_disarm(Uint32 interval)
{
    calls_a++;
    set_alarm(0, nullptr);
    return interval;  // ignored: the stop armed here stands
}

Uint32 cb_stop(Uint32)
{
    calls_a++;
    return 0;
}

struct Alarm : ::testing::Test {
    void SetUp() override
    {
        calls_a = calls_b = 0;
        seen_period = 0;
        next_result = 0;
        set_alarm(0, nullptr);
    }
    void TearDown() override { set_alarm(0, nullptr); }
};

TEST_F(Alarm, PeriodsAreTakenUpToTenMilliseconds)
{
    const struct { Uint32 asked, period; } cases[] = {
        {1000, 1000}, {225, 230}, {75, 80}, {1, 10}, {10, 10}, {11, 20},
    };
    for (auto c : cases) {
        set_alarm(c.asked, cb_a);
        EXPECT_EQ(alarm_period(), c.period) << c.asked;
    }
}

TEST_F(Alarm, NothingRunsUntilDueAndThenOnMainThreadWithItsPeriod)
{
    set_alarm(75, cb_a);
    run_alarm();
    EXPECT_EQ(calls_a, 0);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    EXPECT_EQ(seen_period, 80u);
    run_alarm();
    EXPECT_EQ(calls_a, 1) << "one firing, one call";
}

TEST_F(Alarm, ALatePassRunsADueCallbackOnceNotInABurst)
{
    set_alarm(75, cb_a);
    fire_alarm();
    fire_alarm();
    fire_alarm();
    run_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 1);
}

TEST_F(Alarm, ArmingReplacesTheAlarmAndDropsItsPendingFiring)
{
    set_alarm(225, cb_a);
    fire_alarm();
    set_alarm(75, cb_b);
    run_alarm();
    EXPECT_EQ(calls_a, 0);
    EXPECT_EQ(calls_b, 0) << "the new alarm's first firing comes a period after arming";
    fire_alarm();
    run_alarm();
    EXPECT_EQ(calls_b, 1);
    EXPECT_EQ(alarm_callback(), cb_b);
}

// SDL may be running the old timer's callback just as set_alarm replaces it: its mark
// lands after the new arming and must not fire the new alarm before its first period.
TEST_F(Alarm, AReplacedTimersLateFiringIsDropped)
{
    set_alarm(225, cb_a);
    const uintptr_t old = alarm_arming_id();
    set_alarm(75, cb_b);
    EXPECT_GT(alarm_arming_id(), old);
    mark_alarm(old);
    run_alarm();
    EXPECT_EQ(calls_a + calls_b, 0);
    EXPECT_EQ(alarm_callback(), cb_b);

    // The old mark may also land after the new timer's first firing: that one stands.
    mark_alarm(alarm_arming_id());
    mark_alarm(old);
    run_alarm();
    EXPECT_EQ(calls_b, 1);
    EXPECT_EQ(calls_a, 0);
}

TEST_F(Alarm, ReturningThePeriodKeepsPaceAndZeroStops)
{
    set_alarm(225, cb_a);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(alarm_callback(), cb_a);
    EXPECT_EQ(alarm_period(), 230u);

    calls_a = 0;
    set_alarm(225, cb_stop);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(alarm_callback(), nullptr);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 1) << "a stopped alarm never runs";
}

TEST_F(Alarm, ReturningAnotherPeriodChangesPace)
{
    next_result = 500;
    set_alarm(75, cb_a);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(alarm_callback(), cb_a);
    EXPECT_EQ(alarm_period(), 500u);
}

TEST_F(Alarm, AnAlarmArmedInsideACallbackStands)
{
    set_alarm(1000, cb_rearm);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    EXPECT_EQ(alarm_callback(), cb_b);
    EXPECT_EQ(alarm_period(), 80u);
    run_alarm();
    EXPECT_EQ(calls_b, 0) << "the new alarm is not due yet";
}

TEST_F(Alarm, AStopInsideACallbackStandsWhateverItReturns)
{
    set_alarm(225, cb_disarm);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    EXPECT_EQ(alarm_callback(), nullptr);
    fire_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 1);
}

TEST_F(Alarm, SDLTimerThreadMarksTheAlarmDue)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
    set_alarm(20, cb_a);
    Uint32 start = SDL_GetTicks();
    while (calls_a < 3 && SDL_GetTicks() - start < 5000) {
        SDL_Delay(5);
        run_alarm();
    }
    EXPECT_GE(calls_a, 3);
    set_alarm(0, nullptr);
    int before = calls_a;
    SDL_Delay(60);
    run_alarm();
    EXPECT_EQ(calls_a, before) << "a stopped alarm is not marked due again";
    SDL_Quit();
}

// Without a timer thread the main loop's passes keep the time: the alarm still fires at
// its pace, and the failure is told once, not at every arming.
TEST_F(Alarm, AFailedTimerLeavesTheLoopToKeepTime)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
    fail_add_timer = 1;
    const std::string err = test_util::caught_stderr([] {
        set_alarm(20, cb_b);
        set_alarm(20, cb_a);
        const Uint32 start = SDL_GetTicks();
        while (calls_a < 3 && SDL_GetTicks() - start < 5000) {
            SDL_Delay(2);
            run_alarm();
        }
    });
    fail_add_timer = 0;
    EXPECT_GE(calls_a, 3);
    EXPECT_EQ(calls_b, 0);
    EXPECT_EQ(err, "Error couldnt start the timer: no timer for this test\n");
    set_alarm(0, nullptr);
    const int before = calls_a;
    SDL_Delay(60);
    run_alarm();
    EXPECT_EQ(calls_a, before) << "a stopped alarm does not fire from the clock";
    SDL_Quit();
}

}  // namespace
