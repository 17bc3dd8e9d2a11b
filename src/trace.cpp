// trace.cpp: the tick trace, written through a fixed buffer handed to an outfile in chunks,
// so tracing allocates nothing during play.
#include "trace.h"

#include <cstdio>
#include <cstring>

#include "game.h"
#include "progress.h"
#include "level.h"
#include "outfile.h"

// Counts play ticks and level loads, and while a trace is open turns each into one line of text.
// Lines are formatted straight into the tail of a static buffer, which goes to the outfile
// whenever it gets nearly full. The counters and the last score and lives change even with no
// trace open. Stopping writes out what remains and then commits the file.
static constexpr size_t TRACE_BUFFER = 65536;
// 65536 - 1024 = 64512: below this mark a whole TRACE_LINE still fits, so put_line can format
// first and flush afterwards.
static constexpr size_t TRACE_FLUSH = TRACE_BUFFER - TRACE_LINE;

static OutFile out;
static int tracing;
static char buffer[TRACE_BUFFER];
static size_t used;
static unsigned long ticks;
static unsigned long loads;
static int last_score;
static int last_lives;

static void flush_buffer()
{
    outfile_write(&out, buffer, used);
    used = 0;
}

static void put_line(int (*text)(char*, size_t))
{
    if (!tracing)
        return;
    const int n = text(buffer + used, TRACE_LINE);
    // The length leaves out the terminating null, so the next line overwrites it and the file gets
    // none.
    if (n > 0)
        used += size_t(n);
    if (used >= TRACE_FLUSH)
        flush_buffer();
}

// Appends to buf at *at, never past size.
static void add(char* buf, size_t size, int* at, const char* fmt, long long v)
{
    if (*at < 0 || size_t(*at) >= size)
        return;
    // snprintf returns the length it wanted. With 5 bytes left, 5 characters already count as cut,
    // and *at becomes size, which turns every later append into a no-op.
    const int n = snprintf(buf + *at, size - size_t(*at), fmt, v);
    *at = (n < 0 || size_t(n) >= size - size_t(*at)) ? int(size) : *at + n;
}

static void add_text(char* buf, size_t size, int* at, const char* text)
{
    if (*at < 0 || size_t(*at) >= size)
        return;
    const int n = snprintf(buf + *at, size - size_t(*at), "%s", text);
    *at = (n < 0 || size_t(n) >= size - size_t(*at)) ? int(size) : *at + n;
}

int trace_tick_text(char* buf, size_t size)
{
    int at = 0;
    add(buf, size, &at, "tick %lld", (long long)ticks);
    add(buf, size, &at, " load %lld", (long long)loads);
    // hero.pos counts from the view's left edge, so offset is added; bullets and enemies are
    // written with pos as it stands.
    add(buf, size, &at, " hero %lld", (long long)offset + hero.pos);
    add(buf, size, &at, " view %lld", offset);
    add(buf, size, &at, " score %lld", score);
    add(buf, size, &at, " lives %lld", lives);
    add_text(buf, size, &at, " bullets");
    int any = 0;
    for (const _Emiter& b : emiter) {
        if (!b.busy)
            continue;
        add(buf, size, &at, any ? ",%lld" : " %lld", b.pos);
        any = 1;
    }
    if (!any)
        add_text(buf, size, &at, " -");
    add_text(buf, size, &at, " enemies");
    any = 0;
    for (const _Evil& e : evil) {
        // A set of -1 marks a slot to skip; a dead enemy is still listed, with a d after its cell,
        // as in "12,15d".
        if (e.set == -1)
            continue;
        add(buf, size, &at, any ? ",%lld" : " %lld", e.pos);
        if (e.dead)
            add_text(buf, size, &at, "d");
        any = 1;
    }
    if (!any)
        add_text(buf, size, &at, " -");
    add_text(buf, size, &at, "\n");
    // A cut line has at equal to size; the text then holds size - 1 characters and lacks its line
    // end.
    return at < int(size) ? at : int(size) - 1;
}

int trace_load_text(char* buf, size_t size)
{
    int n;
    if (custom_level)
        n = snprintf(buf, size, "load %lu run%s\n", loads, level ? "" : " missing");
    else
        n = snprintf(buf, size, "load %lu set %d level %d%s\n", loads, cur_levels & 1, cur_level,
                     level ? "" : " missing");
    return n < 0 ? 0 : (size_t(n) < size ? n : int(size) - 1);
}

int trace_start(const char* path, char* why, size_t why_size)
{
    // Only the buffer starts afresh; the tick and load counters run on from earlier play.
    used = 0;
    tracing = outfile_open(&out, path, why, why_size);
    return tracing;
}

void trace_tick()
{
    // Counted before the text is made, so the first tick after a reset reads "tick 1".
    ticks++;
    last_score = score;
    last_lives = lives;
    put_line(trace_tick_text);
}

void trace_load()
{
    loads++;
    put_line(trace_load_text);
}

int trace_stop(char* why, size_t why_size)
{
    if (!tracing)
        return 1;
    tracing = 0;
    flush_buffer();
    return outfile_commit(&out, why, why_size);
}

unsigned long trace_ticks()
{
    return ticks;
}

unsigned long trace_loads()
{
    return loads;
}

int trace_last_score()
{
    return last_score;
}

int trace_last_lives()
{
    return last_lives;
}

void trace_reset()
{
    ticks = 0;
    loads = 0;
    last_score = 0;
    last_lives = 0;
}
