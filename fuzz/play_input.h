// play_input.h: the layout of a fuzz_play input after the level's bytes, shared by the target
// and the seed maker: one set-up byte, then one byte a tick.
#pragma once

#include <climits>
#include <cstdint>

// An input plays at most this many ticks, each with one to four frames. A frame's rules
// walk the whole view twice, so this sets how many inputs a second run; the far end of a
// level is reached by starting there (SETUP_VIEW_SHIFT).
constexpr int PLAY_TICKS = 64;

// The set-up byte.
constexpr uint8_t SETUP_LIVES = 3;       // bits 0-1: lives at the start
constexpr uint8_t SETUP_HIGH_SCORE = 4;  // the score starts just below the largest int
constexpr int HIGH_SCORE = INT_MAX - 60;
constexpr int SETUP_VIEW_SHIFT = 3;      // bits 3-7: the view starts that many VIEW_STEPs
constexpr int VIEW_STEP = 10;            // columns along, up to its right-hand limit
constexpr uint8_t SETUP_VIEW_END = 0xF8; // all five bits: the view at its right-hand limit

// A tick byte: the play keys, the frames after the tick, Enter; with bit 7 set the low bits
// are the menu's keys instead.
constexpr uint8_t TICK_LEFT = 1;
constexpr uint8_t TICK_RIGHT = 2;
constexpr uint8_t TICK_JUMP = 4;
constexpr uint8_t TICK_SHOT = 8;
constexpr int TICK_FRAMES_SHIFT = 4;     // bits 4-5: frames, less one
constexpr uint8_t TICK_FRAMES_4 = 0x30;
constexpr uint8_t TICK_ENTER = 0x40;
constexpr uint8_t TICK_MENU = 0x80;      // then bit 0 Up, bit 1 Down, bit 2 Space
