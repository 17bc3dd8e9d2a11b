// The alarm: SDL_SetTimer's rules, kept on the main thread from SDL_GetTicks, here on a fake
// clock so that whole minutes of passes run in an instant.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game.h"
#include "interface.h"
#include "test_util.h"

// The unit tests link with --wrap=SDL_GetTicks, so the game's reads of the clock come here:
// SDL's own clock, or the fake one while a test runs it. With fake_step set, every read
// also moves the fake clock on (a start-up that takes its time).
static int fake_on;
static double fake_ms;
static double fake_step;
extern "C" Uint32 __real_SDL_GetTicks(void);
extern "C" Uint32 __wrap_SDL_GetTicks(void)
{
    if (!fake_on)
        return __real_SDL_GetTicks();
    const Uint32 now = Uint32(std::fmod(fake_ms, 4294967296.0));
    fake_ms += fake_step;
    return now;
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
        fake_on = 1;
        fake_ms = 5000;
        fake_step = 0;
        set_alarm(0, nullptr);
    }
    void TearDown() override
    {
        set_alarm(0, nullptr);
        fake_on = 0;
    }
};

TEST_F(Alarm, PeriodsAreTakenUpToTenMilliseconds)
{
    const struct { Uint32 asked, period; } cases[] = {
        {1000, 1000}, {225, 230}, {75, 80}, {1, 10}, {10, 10}, {11, 20},
        {0x7FFFFFF0, ALARM_MAX_MS}, {0x7FFFFFF9, ALARM_MAX_MS}, {0x80000000, ALARM_MAX_MS},
        {0xFFFFFFF6, ALARM_MAX_MS}, {0xFFFFFFF7, ALARM_MAX_MS}, {0xFFFFFFFF, ALARM_MAX_MS},
    };
    for (auto c : cases) {
        set_alarm(c.asked, cb_a);
        EXPECT_EQ(alarm_period(), c.period) << c.asked;
    }
}

TEST_F(Alarm, NothingRunsUntilDueAndThenWithItsPeriod)
{
    set_alarm(75, cb_a);
    fake_ms += 79;
    run_alarm();
    EXPECT_EQ(calls_a, 0);
    fake_ms += 1;
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    EXPECT_EQ(seen_period, 80u);
    run_alarm();
    EXPECT_EQ(calls_a, 1) << "one firing, one call";
    fire_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 2) << "fire_alarm makes it due at once";
}

// A pass that comes several periods late runs the callback once, and the next firing stays
// on the grid of due times, the first one after the pass.
TEST_F(Alarm, MissedPeriodsAreMergedIntoOneCall)
{
    set_alarm(75, cb_a);  // due at 80, 160, 240, ...
    fake_ms += 1000;
    run_alarm();
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    fake_ms += 39;  // 1039: the next due time is 1040
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    fake_ms += 1;
    run_alarm();
    EXPECT_EQ(calls_a, 2);
}

TEST_F(Alarm, ArmingReplacesTheAlarmAndRestartsItsPeriod)
{
    set_alarm(225, cb_a);
    fake_ms += 200;
    set_alarm(75, cb_b);
    fake_ms += 40;  // the first alarm would have been due
    run_alarm();
    EXPECT_EQ(calls_a + calls_b, 0) << "the new alarm's first firing comes a period after arming";
    fake_ms += 40;
    run_alarm();
    EXPECT_EQ(calls_b, 1);
    EXPECT_EQ(calls_a, 0);
    EXPECT_EQ(alarm_callback(), cb_b);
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
    fake_ms += 10000;
    run_alarm();
    EXPECT_EQ(calls_a, 1) << "a stopped alarm never runs";
}

TEST_F(Alarm, ReturningAnotherPeriodChangesPaceFromTheDueTime)
{
    next_result = 500;
    set_alarm(75, cb_a);
    fake_ms += 90;  // ran 10 ms late
    run_alarm();
    EXPECT_EQ(alarm_callback(), cb_a);
    EXPECT_EQ(alarm_period(), 500u);
    fake_ms += 489;  // 579: due at 80 + 500
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    fake_ms += 1;
    run_alarm();
    EXPECT_EQ(calls_a, 2);
}

TEST_F(Alarm, AnAlarmArmedInsideACallbackStandsAndCountsFromTheFiringsDueTime)
{
    set_alarm(1000, cb_rearm);
    fake_ms += 1050;  // the title alarm runs 50 ms late
    run_alarm();
    EXPECT_EQ(calls_a, 1);
    EXPECT_EQ(alarm_callback(), cb_b);
    EXPECT_EQ(alarm_period(), 80u);
    run_alarm();
    EXPECT_EQ(calls_b, 0) << "the new alarm is not due yet";
    fake_ms += 29;  // 1079
    run_alarm();
    EXPECT_EQ(calls_b, 0);
    fake_ms += 1;  // 1080: a period after the title alarm was due
    run_alarm();
    EXPECT_EQ(calls_b, 1);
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

// The game's timings, with passes of 1, 16.7 and 50 ms, and once with the clock about to wrap
// past 2^32 ms: the title delay, the menu's period, the first play tick after Enter and a
// minute of play ticks. The callbacks arm as the game's do: the title alarm arms the menu
// alarm, Enter (read in a frame) arms the play tick.
std::vector<double> menu_reads, play_ticks;
double title_at;

double now_ms()
{
    return fake_ms;
}

Uint32 menu_cb(Uint32 interval)
{
    menu_reads.push_back(now_ms());
    return interval;
}

Uint32 title_cb(Uint32)
{
    title_at = now_ms();
    set_alarm(225, menu_cb);
    return 0;
}

Uint32 tick_cb(Uint32 interval)
{
    play_ticks.push_back(now_ms());
    return interval;
}

// Passes of pass_ms from the fake clock's now until it reaches end (both from arming at 0).
void passes(double start, double pass_ms, double until)
{
    while (fake_ms - start < until) {
        fake_ms += pass_ms;
        run_alarm();
    }
}

TEST_F(Alarm, TheGamesTimingsAtAnyPace)
{
    const struct { double pass, start; } cases[] = {
        {1, 5000}, {16.7, 5000}, {50, 5000}, {16.7, 4294967296.0 - 3000},
    };
    for (auto c : cases) {
        SCOPED_TRACE("passes of " + std::to_string(c.pass) + " ms from " + std::to_string(c.start));
        menu_reads.clear();
        play_ticks.clear();
        title_at = -1;
        fake_ms = c.start;
        const double t0 = c.start;
        set_alarm(1000, title_cb);
        passes(t0, c.pass, 3000);
        ASSERT_GE(title_at, 0);
        EXPECT_GE(title_at - t0, 1000);
        EXPECT_LT(title_at - t0, 1000 + c.pass) << "the title delay";
        ASSERT_GE(menu_reads.size(), 5u);
        EXPECT_GE(menu_reads[0] - t0, 1230);
        EXPECT_LT(menu_reads[0] - t0, 1230 + c.pass) << "the first menu read";
        for (size_t i = 0; i < menu_reads.size(); i++) {
            const double due = t0 + 1230 + 230.0 * double(i);
            EXPECT_GE(menu_reads[i], due) << "menu read " << i;
            EXPECT_LT(menu_reads[i], due + c.pass) << "menu read " << i << ": the period drifts";
        }

        const double enter = fake_ms;
        set_alarm(75, tick_cb);
        passes(enter, c.pass, 60000);
        ASSERT_FALSE(play_ticks.empty());
        EXPECT_GE(play_ticks[0] - enter, 80);
        EXPECT_LT(play_ticks[0] - enter, 80 + c.pass) << "the first tick after Enter";
        const double ticks = double(play_ticks.size());
        EXPECT_NEAR(ticks, 750, 1) << "play ticks in 60 s";
        set_alarm(0, nullptr);
    }
}

// A start-up slower than the title delay: the title alarm, due during the load, runs once
// before the first pass, and the menu alarm it arms counts from the title's due time, so the
// first pass reads the menu at once.
TEST_F(Alarm, ASlowStartUpKeepsTheTitleDelay)
{
    menu_reads.clear();
    title_at = -1;
    const double t0 = fake_ms;
    set_alarm(1000, title_cb);
    fake_ms = t0 + 1800;  // the pictures took 1.8 s
    run_alarm();          // as game_start does after init
    EXPECT_EQ(title_at, t0 + 1800);
    EXPECT_TRUE(menu_reads.empty()) << "one callback between start-up and the first pass";
    passes(t0, 16.7, 2200);
    ASSERT_GE(menu_reads.size(), 2u);
    EXPECT_LT(menu_reads[0] - t0, 1800 + 16.7) << "the first pass reads the menu";
    EXPECT_GE(menu_reads[1] - t0, 1920) << "then on the menu's grid: 1230 + 3 x 230";
    EXPECT_LT(menu_reads[1] - t0, 1920 + 16.7);
}

// game_start itself: with every read of the clock 1.1 s after the last (a slow start-up), the
// title alarm has run by the time it returns, and game_stop stops the alarm.
TEST_F(Alarm, GameStartRunsADueAlarmAndGameStopStopsIt)
{
    const auto home = std::filesystem::current_path();
    const std::filesystem::path dir = test_util::make_temp_dir("alarm_start");
    std::filesystem::current_path(dir);  // no data: only the missing fonts are told
    fake_step = 1100;
    static int started;
    started = -1;
    test_util::caught_stderr([] {
        static char name[] = "brambledash";
        static char* argv[] = {name, nullptr};
        started = game_start(1, argv);
    });
    fake_step = 0;
    EXPECT_EQ(started, 0) << SDL_GetError();
    EXPECT_EQ(alarm_callback(), check_start_in) << "the title alarm ran before the first pass";
    game_stop();
    EXPECT_EQ(alarm_callback(), nullptr);
    const unsigned before = alarm_firings();
    fake_ms += 10000;
    run_alarm();
    EXPECT_EQ(alarm_firings(), before) << "no firing after the end";
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
}

// The longest intervals, armed or returned by a callback: kept as the longest period, which
// the wrapping clock can still tell from the past, so they neither wrap to a period of 0 (a
// division by zero when the callback returns one) nor come due at once.
TEST_F(Alarm, TheLongestIntervalsNeitherWrapNorComeDueAtOnce)
{
    const Uint32 longest[] = {0x7FFFFFF9, 0x80000000, 0xC0000000, 0xFFFFFFF7, 0xFFFFFFFF};
    for (Uint32 asked : longest) {
        SCOPED_TRACE("interval " + std::to_string(asked));
        calls_a = 0;
        next_result = 0;
        const double armed = fake_ms;
        set_alarm(asked, cb_a);
        EXPECT_EQ(alarm_period(), ALARM_MAX_MS);
        fake_ms = armed + ALARM_MAX_MS - 1;
        run_alarm();
        EXPECT_EQ(calls_a, 0) << "armed: due before its period is over";
        fake_ms = armed + ALARM_MAX_MS;
        run_alarm();
        EXPECT_EQ(calls_a, 1) << "armed: never due";

        calls_a = 0;
        next_result = asked;
        set_alarm(75, cb_a);
        fire_alarm();
        run_alarm();
        EXPECT_EQ(calls_a, 1);
        EXPECT_EQ(alarm_period(), ALARM_MAX_MS) << "returned by the callback";
        fake_ms += 60000;
        run_alarm();
        EXPECT_EQ(calls_a, 1) << "returned: due at once";
    }
}

// A firing held up by a stall (the process stopped for seconds) starts a new grid: the next
// one comes a period after it, never in a burst back on the old grid. Lateness that a slow
// pass can cause, up to two seconds or up to a period, keeps the old grid.
TEST_F(Alarm, AfterAStallTheNextFiringComesOnePeriodAfterTheLateOne)
{
    const struct { Uint32 asked; double late, start; bool stall; } cases[] = {
        {75, 5000, 5000, true},
        {75, 20000, 5000, true},
        {225, 5000, 5000, true},
        {1000, 20000, 5000, true},
        {75, 5000, 4294967296.0 - 3000, true},  // the clock wraps during the stall
        {75, 1990, 5000, false},
        {5000, 3000, 5000, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.asked) + ", " + std::to_string(c.late) + " ms late");
        play_ticks.clear();
        fake_ms = c.start;
        const double t0 = fake_ms;
        set_alarm(c.asked, tick_cb);
        const double period = alarm_period();
        fake_ms = t0 + period + c.late;
        run_alarm();
        ASSERT_EQ(play_ticks.size(), 1u);
        const double late_one = play_ticks[0];
        while (play_ticks.size() < 2 && fake_ms < late_one + 2 * period) {
            fake_ms += 1;
            run_alarm();
        }
        ASSERT_EQ(play_ticks.size(), 2u);
        const double grid = t0 + period * (std::floor((late_one - t0) / period) + 1);
        EXPECT_EQ(play_ticks[1], c.stall ? late_one + period : grid);
        set_alarm(0, nullptr);
    }

    // The title alarm held up: the menu alarm it arms counts from when it ran.
    menu_reads.clear();
    title_at = -1;
    fake_ms = 5000;
    set_alarm(1000, title_cb);
    fake_ms = 5000 + 1000 + 8000;
    run_alarm();
    ASSERT_EQ(title_at, 14000);
    passes(title_at, 1, 500);
    ASSERT_FALSE(menu_reads.empty());
    EXPECT_EQ(menu_reads[0], title_at + 230) << "the first menu read";
}

}  // namespace
