// alarm.cpp: the game's one alarm.
//
// The alarm is kept on the main thread from SDL_GetTicks alone: run_alarm(), between
// passes of the loop, runs a due callback, so a callback never overlaps a frame and every
// SDL video call (a level load draws and flips) stays on the main thread. There is no
// timer thread, so no firing can race an arming; several periods missed by a slow pass run
// the callback once, not in a burst.
#include "alarm.h"

#include "demo.h"

static SDL_TimerCallback alarm_cb;
static Uint32 alarm_ms;
static Uint32 alarm_due;       // SDL_GetTicks when the next firing is due
static int alarm_rearmed;      // set_alarm ran since the callback started
static int alarm_running;      // a callback is running: arming counts from its due time
static Uint32 alarm_running_due;
static unsigned alarm_count;

// Time in wrapping milliseconds: a is at or after b.
static int not_before(Uint32 a, Uint32 b)
{
    return static_cast<Sint32>(a - b) >= 0;
}

void set_alarm(Uint32 interval, SDL_TimerCallback callback)
{
    alarm_rearmed = 1;
    if (interval == 0 || !callback) {
        alarm_cb = nullptr;
        alarm_ms = 0;
        return;
    }
    alarm_cb = callback;
    alarm_ms = alarm_kept_ms(interval);
    // Armed from a callback, the new alarm counts from when that firing was due, as if the
    // callback had run on time: a late pass does not push the next screen's pace back.
    alarm_due = (alarm_running ? alarm_running_due : SDL_GetTicks()) + alarm_ms;
}

void run_alarm()
{
    // A recorded run answers whether the alarm fires; the clock does otherwise.
    const Uint32 now = SDL_GetTicks();
    if (!demo_alarm(alarm_cb != nullptr, alarm_cb && not_before(now, alarm_due), alarm_due) || !alarm_cb)
        return;
    SDL_TimerCallback cb = alarm_cb;
    const Uint32 period = alarm_ms;
    // After a stall the late firing stands for its due time, so the next one (or an alarm
    // its callback arms) comes a period after it rather than at once, back on the old grid.
    const Uint32 late = now - alarm_due;
    const Uint32 due = late > ALARM_STALL_MS && late > period ? now : alarm_due;
    alarm_count++;
    alarm_rearmed = 0;
    alarm_running = 1;
    alarm_running_due = due;
    const Uint32 next = cb(period);
    alarm_running = 0;
    if (alarm_rearmed)
        return;  // the callback armed an alarm of its own: that one stands
    if (next == 0) {
        set_alarm(0, nullptr);
        return;
    }
    // The next firing is planned from this one's due time, so lateness never adds up; the
    // periods a slow pass missed altogether are merged into this one firing.
    alarm_ms = alarm_kept_ms(next);
    alarm_due = due + alarm_ms;
    const Uint32 clock = SDL_GetTicks();
    if (not_before(clock, alarm_due))
        alarm_due += (clock - alarm_due) / alarm_ms * alarm_ms + alarm_ms;
}

void fire_alarm()
{
    alarm_due = SDL_GetTicks();
}

SDL_TimerCallback alarm_callback()
{
    return alarm_cb;
}

Uint32 alarm_period()
{
    return alarm_ms;
}

Uint32 alarm_due_at()
{
    return alarm_due;
}

unsigned alarm_firings()
{
    return alarm_count;
}
