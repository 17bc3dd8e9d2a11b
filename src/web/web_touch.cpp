// web_touch.cpp: the page's own input and the pause, for the web layer: the on-screen
// touch controls (which key each presses and what it is called on each screen) fed into
// the key state the game reads, every held key let go when the picture loses the keyboard,
// and a game clock that stands still while the page pauses.
#define BD_WEB_LAYER
#include <SDL.h>

#include <emscripten.h>

#include <cstring>

#include "game.h"
#include "interface.h"

// The controls ------------------------------------------------------------------------------
//
// The one table of the touch controls: the page finds each by its name (its buttons'
// data-control), presses it by its place here, and shows it with the label of the screen
// the game is on. A control is shown only where its key does something the player can see:
// Start does nothing on the menu, and Up, Down and Select on the credits would move and
// choose in the menu hidden behind them (Select on its Exit would end the game).

// What the labels follow: the title (the menu's screen before its panel shows) and the
// game's screens by their SCR_ numbers.
static constexpr int TITLE = 0;
static constexpr int LABEL_SCREENS = 5;
static_assert(SCR_ENTER < LABEL_SCREENS && SCR_GAME < LABEL_SCREENS && SCR_MENU < LABEL_SCREENS &&
              SCR_CREDITS < LABEL_SCREENS && TITLE != SCR_ENTER && TITLE != SCR_GAME &&
              TITLE != SCR_MENU && TITLE != SCR_CREDITS, "screens");

struct touch_control {
    const char* name;                    // the page's button (data-control)
    int key;                             // the SDL 1.2 key it presses
    const char* label[LABEL_SCREENS];    // by screen: what it does there, null where nothing
};

static const touch_control controls[] = {
    //  name      key          title    intro    play          menu      credits
    {"up",     SDLK_UP,     {nullptr, nullptr, nullptr,      "Up",     nullptr}},
    {"down",   SDLK_DOWN,   {nullptr, nullptr, nullptr,      "Down",   nullptr}},
    {"left",   SDLK_LEFT,   {nullptr, nullptr, "Walk left",  nullptr,  nullptr}},
    {"right",  SDLK_RIGHT,  {nullptr, nullptr, "Walk right", nullptr,  nullptr}},
    {"jump",   SDLK_a,      {nullptr, nullptr, "Jump",       nullptr,  nullptr}},
    {"shoot",  SDLK_s,      {nullptr, nullptr, "Shoot",      nullptr,  nullptr}},
    {"start",  SDLK_RETURN, {nullptr, "Start", nullptr,      nullptr,  "Back"}},
    {"select", SDLK_SPACE,  {nullptr, nullptr, nullptr,      "Choose", nullptr}},
};
static constexpr int CONTROLS = int(sizeof controls / sizeof controls[0]);

extern "C" int web_touch_controls()
{
    return CONTROLS;
}

extern "C" const char* web_touch_name(int i)
{
    return i >= 0 && i < CONTROLS ? controls[i].name : "";
}

extern "C" int web_touch_screen()
{
    if (cur_scr == SCR_MENU && shown_logo != 1)
        return TITLE;
    return cur_scr >= 0 && cur_scr < LABEL_SCREENS ? cur_scr : TITLE;
}

extern "C" const char* web_touch_label(int i)
{
    if (i < 0 || i >= CONTROLS)
        return "";
    const char* l = controls[i].label[web_touch_screen()];
    return l ? l : "";
}

extern "C" void web_touch_control(int i, int down)
{
    if (i >= 0 && i < CONTROLS)
        web_touch_key(controls[i].key, down);
}

// Touch controls ----------------------------------------------------------------------------
//
// The game looks at the keys at its own pace: the menu once an alarm period (230 ms), play
// once a tick (80 ms), the intro and the credits every frame. A finger's tap is often
// shorter than a period, so a touched control stays down until the game has read it. A
// read counts only where it can act on the tap: the alarm's reads (they come after the
// pass's flip) always do; the per-frame reads of the drawing only while no alarm is armed.
// Otherwise the credits' per-frame look for Enter would use up a tap of Down meant for the
// menu alarm that also runs there, and the intro's would use up a jump meant for play.
// And since the game reads the key state once per key it tests, a tap is let go only at
// the next pass, never between two reads of one poll.

static Uint8 held[WEB_SDLK_LAST];    // a finger is on the control now
static Uint8 unread[WEB_SDLK_LAST];  // touched, and no read that counts has seen it yet
static Uint8 seen[WEB_SDLK_LAST];    // a read that counts saw it during this pass
static int after_flip;               // the pass has flipped: the alarm's part of it
static int alarm_armed;              // an alarm was armed when the pass began

static int valid(int key)
{
    return key > 0 && key < WEB_SDLK_LAST;
}

extern "C" void web_touch_key(int key, int down)
{
    if (!valid(key))
        return;
    held[key] = down ? 1 : 0;
    if (down)
        unread[key] = 1;
}

void web_touch_merge(Uint8* state)
{
    const int counts = after_flip || !alarm_armed;
    for (int k = 1; k < WEB_SDLK_LAST; k++) {
        if (held[k] || unread[k])
            state[k] = 1;
        if (counts && unread[k])
            seen[k] = 1;
    }
}

void web_touch_flipped()
{
    after_flip = 1;
}

void web_touch_pass_begins(int armed)
{
    for (int k = 1; k < WEB_SDLK_LAST; k++)
        if (seen[k]) {
            unread[k] = 0;
            seen[k] = 0;
        }
    after_flip = 0;
    alarm_armed = armed;
}

extern "C" int web_touch_pending()
{
    int n = 0;
    for (int k = 1; k < WEB_SDLK_LAST; k++)
        n += held[k] || unread[k];
    return n;
}

// Losing the keyboard ---------------------------------------------------------------------
//
// A key let go while the picture has no focus never reaches the browser's SDL, which would
// keep it down for ever. So every key and control is let go here: the browser SDL's state,
// its note of the pressed keys (which it replays as releases on a window blur) and any key
// event still queued, which would press a key again after the release.

EM_JS(void, release_browser_keys, (), {
    if (typeof SDL === 'undefined' || !SDL.keyboardState)
        return;
    HEAPU8.fill(0, SDL.keyboardState, SDL.keyboardState + 0x10000);
    SDL.keyboardMap = {};
    SDL.modState = 0;
    if (SDL.events)
        SDL.events = SDL.events.filter(e => e.type !== 'keydown' && e.type !== 'keyup' && e.type !== 'keypress');
});

extern "C" void web_release_keys()
{
    memset(held, 0, sizeof held);
    memset(unread, 0, sizeof unread);
    memset(seen, 0, sizeof seen);
    release_browser_keys();
}

// The pause ----------------------------------------------------------------------------------
//
// While the page is paused no pass runs, and the game's clock stands still: SDL_GetTicks
// leaves the paused time out, so the alarm picks up where it stopped instead of catching up.

static int paused;
static Uint32 paused_at;     // SDL's ticks when the pause began
static Uint32 paused_total;  // ms spent paused before it

extern "C" void web_set_paused(int on)
{
    on = on ? 1 : 0;
    if (on == paused)
        return;
    const Uint32 now = SDL_GetTicks();
    if (on) {
        paused_at = now;
        web_release_keys();
    } else {
        paused_total += now - paused_at;
    }
    paused = on;
}

extern "C" int web_paused()
{
    return paused;
}

void web_delay(Uint32)
{
}

Uint32 web_get_ticks()
{
    return (paused ? paused_at : SDL_GetTicks()) - paused_total;
}
