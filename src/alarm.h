// alarm.h: the game's one alarm, with SDL_SetTimer's rules, kept on the main thread.
#pragma once

#include <SDL.h>

constexpr Uint32 ALARM_STEP_MS = 10;  // the alarm takes a period up to a multiple of this
// The longest period, 2^31 - 8 ms (24.8 days), a whole number of steps: the clock wraps at
// 2^32 ms, so a due time is told from a past one only up to 2^31 ms ahead. Any longer
// interval is kept as this, never rounded past 2^32 to 0 nor taken as due at once.
constexpr Uint32 ALARM_MAX_MS = 0x7FFFFFF8;
// A firing later than both this and its own period was held up by a stall (the process
// stopped, the machine asleep), not by a slow pass: a slow pass (a level load, a slow
// start-up) stays well under two seconds and keeps the grid of due times, a stall starts
// a new grid from the late firing. See run_alarm.
constexpr Uint32 ALARM_STALL_MS = 2000;
// The period the alarm keeps for an interval asked for: 75 gives 80, 225 gives 230.
constexpr Uint32 alarm_kept_ms(Uint32 interval)
{
    return interval >= ALARM_MAX_MS ? ALARM_MAX_MS
                                    : (interval + ALARM_STEP_MS - 1) / ALARM_STEP_MS * ALARM_STEP_MS;
}
// One alarm with SDL_SetTimer's rules: arming replaces the alarm, also inside a running
// callback; a callback returns its period to keep pace, 0 to stop, and an alarm it armed
// itself stands; periods are taken up to 10 ms steps; the first firing comes one period
// after arming (armed inside a callback: after that firing's due time). The time is
// SDL_GetTicks, read on the main thread: run_alarm(), between passes of the loop, runs the
// callback of a due alarm, planning the next firing from this one's due time; periods a
// slow pass missed are merged into one call; after a stall the next firing comes one period
// after the late one. Periods are taken up to ALARM_MAX_MS. No SDL timer is used.

// Arms callback every interval ms (0 or a null callback stops the alarm).
void set_alarm(Uint32 interval, SDL_TimerCallback callback);
// Runs the alarm's callback once if it is due; the main loop calls it between passes.
void run_alarm();
// Makes the alarm due now, so the next run_alarm runs it (tests and fuzzers).
void fire_alarm();
// The armed callback (null when stopped) and its period in ms.
SDL_TimerCallback alarm_callback();
Uint32 alarm_period();
// When the armed alarm is next due, in SDL_GetTicks time (a replay paced by its caller).
Uint32 alarm_due_at();
// How many callbacks the alarm has run since the program started.
unsigned alarm_firings();
