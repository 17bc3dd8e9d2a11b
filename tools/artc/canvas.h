// canvas.h: the painters' drawing surface: one float canvas, soft-edged shapes and noise.
#pragma once

#include "artc.h"

// A colour with channels 0 to 255.
struct Rgb {
    float r, g, b;
};

// One straight piece of a stroke, in pixels.
struct Seg {
    float x0, y0, x1, y1;
};

// Makes the colour 0xRRGGBB.
Rgb hex(unsigned v);
// a to b by t (0 gives a).
Rgb mixc(Rgb a, Rgb b, float t);
// Each channel times k.
Rgb scalec(Rgb a, float k);

// Starts a fresh canvas of w x h, filled with black.
void canvas_start(int w, int h);
// Copies the canvas into pic, kept just below pure white so nothing turns see-through.
void canvas_finish(ArtPicture* pic);
int canvas_w();
int canvas_h();
// Mixes c into pixel (x, y) by alpha (0 to 1); pixels off the canvas are ignored.
void blend(int x, int y, Rgb c, float alpha);
// The colour at (x, y), clamped to the canvas.
Rgb pixel_at(int x, int y);

// How much of a pixel at distance d from a shape's edge (negative inside) is covered.
float coverage(float d);
// Distance from (px, py) to the segment s.
float seg_distance(const Seg& s, float px, float py);
// A filled disc with a soft edge.
void disc(float cx, float cy, float r, Rgb c, float alpha);
// A lit ball: darker to the lower right, a shine to the upper left.
void ball(float cx, float cy, float r, Rgb dark, Rgb mid, Rgb light);
// A thick line with round ends.
void line(float x0, float y0, float x1, float y1, float r, Rgb c, float alpha);
// A pointed leaf from (x, y) along angle a (radians), len long, wide at most half.
void leaf(float x, float y, float a, float len, float half, Rgb dark, Rgb light);
// A thorn on (x, y) pointing along angle a.
void thorn(float x, float y, float a, float len, Rgb c);

// Smooth value noise, about 0 to 1, with features size pixels apart.
float noise(float x, float y, float size, int seed);
// Noise over several octaves, from size down to size / 2^(octaves - 1).
float fbm(float x, float y, float size, int octaves, int seed);
// A repeatable pseudo-random number 0 to 1 for (i, j, seed).
float hash01(int i, int j, int seed);

// Scenery shared by the title and the background -------------------------------------

// A sky graded from top to horizon between rows y0 and y1, with soft clouds.
void paint_sky(Rgb top, Rgb horizon, int y0, int y1, float cloud_amount, int seed);
// A soft round glow of colour c at (cx, cy).
void paint_glow(float cx, float cy, float r, Rgb c, float strength);
// A range of hills whose ridge is near row base, amp high, filled down to the bottom.
// The fill grades from top to bottom colour, with a lit rim along the ridge.
void paint_hills(float base, float amp, float wave, Rgb top, Rgb bottom, Rgb rim, int seed);
// A row of trees standing on a ridge like paint_hills's with the same numbers.
void paint_treeline(float base, float amp, float wave, float tree_h, Rgb dark, Rgb light, int seed);
// A bramble cane with thorns, leaves, berries and a few flowers along the segments.
void paint_bramble(const Seg* segs, int count, float thick, int seed);
