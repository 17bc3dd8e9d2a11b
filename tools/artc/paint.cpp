// paint.cpp: the large pictures, painted from code: the title, the background and the crest.
#include "canvas.h"

#include <cmath>
#include <cstring>

namespace {

// The size of the logo and the background; the title is centred on this width, and the hedge frame
// measures its band from these edges.
constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;
constexpr int CREST_W = 128;
constexpr int CREST_H = 144;
constexpr float PI = 3.14159265f;
// The title needs 116 strokes: 25 for a B, 20 for the S, 14 for the R, 13 for the D and 2 to 4 for
// the others. A longer word, or more ARC_STEPS, eats into the rest.
constexpr int MAX_SEGS = 400;
constexpr int ARC_STEPS = 10;

// The title's letters are drawn as thick strokes; glyphs are laid out in units with the
// cap height 10, then stretched into pixels.
constexpr float TITLE_UNIT_X = 5.6f;
// A capital is 10 units high, so 95 pixels: from row 118 down to row 213, measured on the strokes'
// centre lines.
constexpr float TITLE_UNIT_Y = 9.5f;
// In units like the glyph widths, so 2.2 * 5.6 = 12.3 pixels between two letters.
constexpr float TITLE_GAP = 2.2f;
constexpr float TITLE_TOP = 118.0f;
constexpr float STROKE = 7.5f;     // half the stroke's width, in pixels
constexpr float OUTLINE = 4.5f;    // dark rim around each stroke
// Pixels along a stroke from one place for thorns to the next.
constexpr float THORN_STEP = 26.0f;

// The title's strokes in pixels. build_title fills the first seg_count entries, and title_distance
// and paint_title read them, so the word has to be built before it is painted.
Seg segs[MAX_SEGS];
int seg_count;
int segs_lost;  // strokes the full table could not take: the title would miss letters

// Where the glyph being built sits, in pixels.
float pen_x;

// Turns a stroke from glyph units to pixels: with pen_x 100 the point (3.6, 5) lands on 100 +
// 20.16 and 118 + 47.5.
void add_seg(float x0, float y0, float x1, float y1)
{
    // A stroke too many is counted and dropped; paint_picture turns the count into its -1.
    if (seg_count >= MAX_SEGS) {
        segs_lost++;
        return;
    }
    segs[seg_count++] = {pen_x + x0 * TITLE_UNIT_X, TITLE_TOP + y0 * TITLE_UNIT_Y,
                         pen_x + x1 * TITLE_UNIT_X, TITLE_TOP + y1 * TITLE_UNIT_Y};
}

// An arc around (cx, cy) with radii rx, ry from angle a0 to a1 (degrees, y down).
void add_arc(float cx, float cy, float rx, float ry, float a0, float a1)
{
    // Neighbouring pieces share an end, so the arc has no gaps. From -90 to 90 they are 18 degrees
    // each, starting at the top and bulging to the right, as y grows downwards. An a1 below a0
    // runs the arc the other way round.
    for (int i = 0; i < ARC_STEPS; i++) {
        float t0 = (a0 + (a1 - a0) * i / ARC_STEPS) * PI / 180;
        float t1 = (a0 + (a1 - a0) * (i + 1) / ARC_STEPS) * PI / 180;
        add_seg(cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1),
                cy + ry * std::sin(t1));
    }
}

// Builds one capital at pen_x and returns its width in units.
float add_glyph(char c)
{
    switch (c) {
    case 'B':
        add_seg(0, 0, 0, 10);
        add_seg(0, 0, 3.6f, 0);
        add_arc(3.6f, 2.5f, 2.6f, 2.5f, -90, 90);
        add_seg(3.6f, 5, 0, 5);
        add_seg(3.9f, 5, 0, 5);
        add_arc(3.9f, 7.5f, 2.9f, 2.5f, -90, 90);
        add_seg(3.9f, 10, 0, 10);
        return 6.8f;
    case 'R':
        add_seg(0, 0, 0, 10);
        add_seg(0, 0, 3.6f, 0);
        add_arc(3.6f, 2.6f, 2.8f, 2.6f, -90, 90);
        add_seg(3.6f, 5.2f, 0, 5.2f);
        add_seg(3.2f, 5.2f, 6.6f, 10);
        return 6.6f;
    case 'A':
        add_seg(0, 10, 3.8f, 0);
        add_seg(3.8f, 0, 7.6f, 10);
        add_seg(1.6f, 6.4f, 6.0f, 6.4f);
        return 7.6f;
    case 'M':
        add_seg(0, 10, 0.4f, 0);
        add_seg(0.4f, 0, 4.3f, 6.5f);
        add_seg(4.3f, 6.5f, 8.2f, 0);
        add_seg(8.2f, 0, 8.6f, 10);
        return 8.6f;
    case 'L':
        add_seg(0, 0, 0, 10);
        add_seg(0, 10, 5.6f, 10);
        return 5.6f;
    case 'E':
        add_seg(5.6f, 0, 0, 0);
        add_seg(0, 0, 0, 10);
        add_seg(0, 10, 5.8f, 10);
        add_seg(0, 5, 4.4f, 5);
        return 5.8f;
    case 'D':
        add_seg(0, 0, 0, 10);
        add_seg(0, 0, 2.4f, 0);
        add_arc(2.4f, 5, 4.4f, 5, -90, 90);
        add_seg(2.4f, 10, 0, 10);
        return 6.8f;
    case 'S':
        // The upper bowl runs backwards over the top and the left side and ends at (3.2, 5), where
        // the lower bowl starts at its -90 degrees, so the two halves meet in the middle.
        add_arc(3.2f, 2.5f, 3.0f, 2.5f, -25, -270);
        add_arc(3.2f, 7.5f, 3.2f, 2.5f, -90, 155);
        return 6.4f;
    case 'H':
        add_seg(0, 0, 0, 10);
        add_seg(6.4f, 0, 6.4f, 10);
        add_seg(0, 5, 6.4f, 5);
        return 6.4f;
    }
    // A character without a glyph adds no strokes and leaves a blank 4 units wide.
    return 4;
}

// Lays the word out centred on the screen.
void build_title(const char* word)
{
    // Two passes: the first adds up the widths, the second places the letters. BRAMBLEDASH is 75
    // units of letters and 10 gaps of 2.2, together 97 units or 543.2 pixels, so the pen starts at
    // 48.4.
    seg_count = 0;
    float width = 0;
    for (const char* p = word; *p; p++) {
        pen_x = 0;
        // Measuring adds the glyph's strokes as well, so the count is put back after each letter;
        // otherwise they would stay in the table as a heap of letters at the left edge.
        int before = seg_count;
        width += add_glyph(*p) + (p[1] ? TITLE_GAP : 0);
        seg_count = before;
    }
    pen_x = (SCREEN_W - width * TITLE_UNIT_X) / 2;
    for (const char* p = word; *p; p++)
        pen_x += (add_glyph(*p) + TITLE_GAP) * TITLE_UNIT_X;
}

// Distance to the nearest stroke's centre line, not to the letter's edge: callers subtract STROKE,
// and OUTLINE for the rim. With no strokes it stays at 1e9, far from everything.
float title_distance(float x, float y)
{
    float best = 1e9f;
    for (int i = 0; i < seg_count; i++) {
        float d = seg_distance(segs[i], x, y);
        if (d < best)
            best = d;
    }
    return best;
}

// The letters: a drop shadow, a dark rim with thorns, then a berry-coloured fill that is
// lit from the upper left and glossed across its upper part.
void paint_title()
{
    // Works from back to front: thorns, shadow, rim, fill. The rim covers the roots of the thorns,
    // and the fill covers the inner part of the rim.
    const Rgb rim = hex(0x1C0824), shadow = hex(0x0C0614);
    const Rgb fill_top = hex(0xF878A8), fill_mid = hex(0xC02C7C), fill_low = hex(0x5A1872);
    const Rgb bright = hex(0xFCD0E8), deep = hex(0x2E0A3E);
    // The letters' outer rows with the stroke's half width added: 110.5 to 220.5. The colour
    // grading below runs between them.
    const float top = TITLE_TOP - STROKE, low = TITLE_TOP + 10 * TITLE_UNIT_Y + STROKE;
    for (int i = 0; i < seg_count; i++) {
        const Seg& s = segs[i];
        float len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
        float a = std::atan2(s.y1 - s.y0, s.x1 - s.x0);
        // Places for thorns lie 13, 39, 65 and so on pixels along the stroke. A stroke of 13
        // pixels or less gets none, which also keeps the divisions by len away from zero.
        for (float d = THORN_STEP * 0.5f; d < len; d += THORN_STEP) {
            for (int side = -1; side <= 1; side += 2) {
                // The unit normal of the stroke, to one side and then to the other.
                float nx = -std::sin(a) * side, ny = std::cos(a) * side;
                float bx = s.x0 + (s.x1 - s.x0) * d / len, by = s.y0 + (s.y1 - s.y0) * d / len;
                // Probes a point 20 pixels out from the centre line. If a stroke lies within 18
                // pixels of it, the thorn would grow into a neighbouring letter or stroke, and it
                // is left out.
                float tipx = bx + nx * (STROKE + OUTLINE + 8), tipy = by + ny * (STROKE + OUTLINE + 8);
                if (title_distance(tipx, tipy) < STROKE + OUTLINE + 6)
                    continue;
                // Thins the thorns out by position, so the same title gets the same thorns at each
                // build.
                if (hash01((int)bx, (int)by, 5) < 0.45f)
                    continue;
                // Square to the stroke, then turned back by 0.5 radians, so that thorns on both
                // sides lean towards the stroke's end.
                float ta = a + side * PI / 2 - 0.5f * side;
                thorn(bx + 4 + nx * (STROKE + 2), by + 5 + ny * (STROKE + 2), ta, OUTLINE + 9, shadow);
                thorn(bx + nx * (STROKE + 2), by + ny * (STROKE + 2), ta, OUTLINE + 9, rim);
            }
        }
    }
    for (int y = (int)top - 20; y < (int)low + 20; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Looking up the distance 5 pixels to the left and 7 above makes the shadow fall to
            // the lower right.
            blend(x, y, shadow, 0.6f * coverage(title_distance(fx - 5, fy - 7) - STROKE - OUTLINE));
        }
    for (int y = (int)top - 12; y < (int)low + 12; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            float d = title_distance(fx, fy);
            if (d > STROKE + OUTLINE + 1)
                continue;
            blend(x, y, rim, coverage(d - STROKE - OUTLINE));
            float inside = coverage(d - STROKE);
            if (inside <= 0)
                continue;
            // 0 at the letters' top and 1 at their foot; row 165.5 gives 0.5, where the two halves
            // of the grading meet in fill_mid.
            float t = (fy - top) / (low - top);
            Rgb c = t < 0.5f ? mixc(fill_top, fill_mid, t * 2) : mixc(fill_mid, fill_low, (t - 0.5f) * 2);
            // Light from the upper left: edges facing it glow, edges away from it darken.
            float toward = title_distance(fx - 2.5f, fy - 2.5f) - STROKE;
            // toward and away are measured 2.5 pixels up-left and down-right of the pixel. A
            // positive one means that this neighbour lies outside the stroke, so the pixel is near
            // an edge on that side.
            float away = title_distance(fx + 2.5f, fy + 2.5f) - STROKE;
            if (toward > 0)
                c = mixc(c, bright, std::fmin(1.0f, toward / 2.5f) * 0.8f);
            else if (away > 0)
                c = mixc(c, deep, std::fmin(1.0f, away / 2.5f) * 0.7f);
            // The gloss: a band over rows 130 to 143 or so. Pixels already brightened at a lit
            // edge are left as they are.
            if (t > 0.18f && t < 0.3f && toward <= 0)
                c = mixc(c, bright, 0.35f);
            blend(x, y, c, inside);
        }
}

// A wavy line of canes along a side of the picture, a segment every step pixels.
int wave_segs(Seg* out, int max, float x0, float y0, float x1, float y1, float amp, float phase)
{
    // The line is cut into 24 equal pieces whatever its length, and stops early once max are
    // written. The return value is the number written.
    const int steps = 24;
    float len = std::hypot(x1 - x0, y1 - y0);
    // The unit normal, along which the wave swings. It divides by the length, so the two ends must
    // differ.
    float nx = -(y1 - y0) / len, ny = (x1 - x0) / len;
    int n = 0;
    for (int i = 0; i < steps && n < max; i++, n++) {
        float t0 = (float)i / steps, t1 = (float)(i + 1) / steps;
        float w0 = amp * std::sin(t0 * 9 + phase), w1 = amp * std::sin(t1 * 9 + phase);
        out[n] = {x0 + (x1 - x0) * t0 + nx * w0, y0 + (y1 - y0) * t0 + ny * w0,
                  x0 + (x1 - x0) * t1 + nx * w1, y0 + (y1 - y0) * t1 + ny * w1};
    }
    return n;
}

// Darkens the picture towards its edges, so the frame reads as a hedge around the scene.
void vignette(float strength)
{
    for (int y = 0; y < canvas_h(); y++)
        for (int x = 0; x < canvas_w(); x++) {
            float dx = (x - canvas_w() / 2.0f) / (canvas_w() / 2.0f);
            float dy = (y - canvas_h() / 2.0f) / (canvas_h() / 2.0f);
            // The larger of the two distances, so the darkening follows the picture's rectangle
            // and not an oval. Up to 0.75 nothing changes; at 0.875 k is 0.5 and a quarter of
            // strength is used; the edge gets it in full.
            float d = std::fmax(std::fabs(dx), std::fabs(dy));
            float k = d > 0.75f ? (d - 0.75f) / 0.25f : 0;
            blend(x, y, hex(0x0A0810), strength * k * k);
        }
}

// Dense foliage in the band along the picture's edge, then canes over it.
void paint_hedge_frame(int seed)
{
    const int band = 46;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            // Pixels to the nearest border of the picture.
            int edge = std::min(std::min(x, SCREEN_W - 1 - x), std::min(y, SCREEN_H - 1 - y));
            float n = fbm((float)x, (float)y, 14, 3, seed);
            // For noise from 0 to 1 the foliage reaches 25 to 53 pixels inwards, which gives the
            // band its ragged inner edge.
            float reach = band * (0.55f + 0.6f * n);
            float cov = coverage(edge - reach);
            if (cov <= 0)
                continue;
            float lit = fbm(x + 3.0f, y - 3.0f, 5, 2, seed + 3);
            Rgb c = mixc(hex(0x0E2410), hex(0x2E6626), lit * lit * 1.4f);
            blend(x, y, c, cov);
        }
    // Four sides of 24 segments take 96 places. The ends lie 10 pixels off the canvas, so no cane
    // is seen to stop.
    Seg frame[120];
    int n = 0;
    n += wave_segs(frame + n, 120 - n, -10, 24, 650, 22, 9, 0.3f);
    n += wave_segs(frame + n, 120 - n, 650, 456, -10, 458, 9, 1.1f);
    n += wave_segs(frame + n, 120 - n, 22, -10, 26, 490, 8, 2.0f);
    n += wave_segs(frame + n, 120 - n, 616, 490, 614, -10, 8, 0.7f);
    paint_bramble(frame, n, 2.6f, seed + 11);
}

// Painted from far to near, as a later layer covers an earlier one; the title comes last, over the
// hedge. canvas_start has to come first and canvas_finish, which fills pic, at the end.
void paint_logo(ArtPicture* pic)
{
    canvas_start(SCREEN_W, SCREEN_H);
    paint_sky(hex(0x1E1650), hex(0xF0A070), 0, 380, 0.5f, 3);
    paint_glow(320, 330, 260, hex(0xF8C878), 0.55f);
    disc(320, 318, 44, hex(0xF8D890), 0.9f);
    paint_hills(300, 50, 80, hex(0x8A6A9A), hex(0x7A5A8A), hex(0xB890A8), 41);
    // Base, amplitude, wave and seed are those of the hills painted next. The trees thus stand on
    // that very ridge, and the hills then cover their feet; changing one call alone would part
    // them.
    paint_treeline(340, 30, 60, 34, hex(0x3E2E5A), hex(0x5A4672), 42);
    paint_hills(340, 30, 60, hex(0x4A3A68), hex(0x3A2C58), hex(0x7A5A80), 42);
    paint_hills(395, 22, 50, hex(0x2A2A44), hex(0x181828), hex(0x4A4460), 43);
    // Four bushes of three joined segments use 12 of the 16 places. k % 2 lifts the top of the
    // second and fourth by 14 pixels.
    Seg bush[16];
    int n = 0;
    for (int k = 0; k < 4; k++) {
        float x = 130 + k * 120.0f, y = 430;
        bush[n++] = {x, y, x + 28, y - 40 - k % 2 * 14};
        bush[n++] = {x + 28, y - 40 - k % 2 * 14, x + 70, y - 30};
        bush[n++] = {x + 70, y - 30, x + 96, y + 6};
    }
    paint_bramble(bush, n, 2.2f, 77);
    vignette(0.7f);
    paint_hedge_frame(91);
    build_title("BRAMBLEDASH");
    paint_title();
    canvas_finish(pic);
}

// Like paint_logo from far to near, and again a row of trees shares its numbers with the hills
// painted after it.
void paint_bg(ArtPicture* pic)
{
    canvas_start(SCREEN_W, SCREEN_H);
    paint_sky(hex(0x3462AE), hex(0xCCDCE6), 0, 330, 0.8f, 7);
    paint_glow(470, 140, 220, hex(0xF8ECC8), 0.45f);
    paint_hills(250, 70, 90, hex(0x90A6C4), hex(0xA0B4CC), hex(0xB4C6DA), 11);
    paint_treeline(300, 40, 70, 30, hex(0x5E7E7A), hex(0x6E8E86), 12);
    paint_hills(300, 40, 70, hex(0x6A9070), hex(0x5A7E60), hex(0x86AA86), 12);
    paint_treeline(370, 30, 55, 44, hex(0x2E5634), hex(0x3E6E40), 13);
    paint_hills(370, 30, 55, hex(0x4E8A3C), hex(0x2E5A26), hex(0x7CBE56), 13);
    paint_hills(445, 14, 40, hex(0x2E5A22), hex(0x1A3414), hex(0x4E8A34), 14);
    Seg canes[12];
    int n = 0;
    n += wave_segs(canes + n, 6, -10, 462, 200, 446, 8, 0.5f);
    n += wave_segs(canes + n, 6, 650, 460, 440, 448, 8, 1.5f);
    paint_bramble(canes, n, 2.4f, 15);
    vignette(0.35f);
    canvas_finish(pic);
}

// The crest's shield: flat top, straight sides, rounding to a point at the bottom.
int in_shield(float x, float y, float grow)
{
    const float cx = CREST_W / 2.0f, top = 16, side_end = 72, point = 132, half = 46;
    // grow moves the outline outwards by that many pixels, or inwards when negative, so one shape
    // serves for shadow, rim and field.
    if (y < top - grow || y > point + grow)
        return 0;
    float w = half;
    if (y > side_end) {
        float t = (y - side_end) / (point - side_end);
        // Below row 72 the half width follows an ellipse: at row 102 t is 0.5 and the width 46 *
        // 0.866 = 39.8. The fmax keeps the root from a negative number in the rows that grow adds
        // under the point.
        w = half * std::sqrt(std::fmax(0.0f, 1 - t * t));
    }
    return std::fabs(x - cx) < w + grow;
}

// Tests a grid of 4 x 4 points in the pixel, so the cover comes in steps of a sixteenth and the
// edge is smooth.
float shield_cover(int x, int y, float grow)
{
    int in = 0;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
            in += in_shield(x + (i + 0.5f) / 4, y + (j + 0.5f) / 4, grow);
    return in / 16.0f;
}

void paint_crest(ArtPicture* pic)
{
    canvas_start(CREST_W, CREST_H);
    // A dark plaque fills the whole rectangle, since the crest is drawn without a key.
    for (int y = 0; y < CREST_H; y++)
        for (int x = 0; x < CREST_W; x++) {
            Rgb c = mixc(hex(0x241C34), hex(0x120C1A), (float)y / CREST_H);
            c = scalec(c, 0.92f + 0.16f * fbm((float)x, (float)y, 6, 2, 5));
            int edge = std::min(std::min(x, CREST_W - 1 - x), std::min(y, CREST_H - 1 - y));
            // The outermost pixels make a dark frame; the next ring is a bevel, brighter in the
            // upper left quarter.
            if (edge == 0)
                c = hex(0x08060C);
            else if (edge == 1)
                c = (x < CREST_W / 2 && y < CREST_H / 2) ? hex(0x4A3E60) : hex(0x2E2640);
            blend(x, y, c, 1);
        }
    for (int y = 0; y < CREST_H; y++)
        for (int x = 0; x < CREST_W; x++) {
            // The shadow is the shield's own shape moved by 3 and 4 pixels; blend ignores what
            // falls off the canvas.
            blend(x + 3, y + 4, hex(0x050308), 0.7f * shield_cover(x, y, 1));
        }
    for (int y = 0; y < CREST_H; y++)
        for (int x = 0; x < CREST_W; x++) {
            float outer = shield_cover(x, y, 1.5f);
            if (outer <= 0)
                continue;
            blend(x, y, hex(0x2A1A08), outer);
            float rim = shield_cover(x, y, 0);
            // The gold changes from light to dark along a slanting line: at row 60 at x 64, at row
            // 100 at x 52, so the upper left is lit.
            int lit = x < CREST_W / 2 - (y - 60) * 0.3f;
            blend(x, y, lit ? hex(0xF0CC60) : hex(0xB08424), rim);
            float field = shield_cover(x, y, -5);
            if (field <= 0)
                continue;
            blend(x, y, hex(0x3A2A0C), shield_cover(x, y, -4) - field);
            float t = (y - 16) / 116.0f;
            Rgb c = mixc(hex(0x2E6A34), hex(0x143A1C), t);
            // A faint diaper pattern on the field.
            if (((x + y) % 10 == 0) || ((x - y + 200) % 10 == 0))
                c = mixc(c, hex(0x4A8A44), 0.25f);
            blend(x, y, c, field);
        }
    Seg cane[3] = {{30, 118, 48, 90}, {48, 90, 76, 62}, {76, 62, 100, 30}};
    paint_bramble(cane, 3, 2.2f, 31);
    leaf(66, 56, -2.4f, 24, 8, hex(0x1E4A1A), hex(0x5AAE3E));
    leaf(62, 56, -0.7f, 24, 8, hex(0x1E4A1A), hex(0x5AAE3E));
    line(64, 56, 64, 66, 1.6f, hex(0x3A5A1A), 1);
    const float bx = 64, by = 84;
    const float ring[][2] = {{0, 0}, {-8, -6}, {0, -9}, {8, -6}, {-10, 3}, {10, 3},
                             {-6, 10}, {6, 10}, {0, 15}, {0, 5}};
    // The dark discs are all laid first, so none covers a berry. Each ball then leaves 2.4 pixels
    // of its disc showing as an outline.
    for (const auto& r : ring)
        disc(bx + r[0], by + r[1], 8, hex(0x10061A), 1);
    for (const auto& r : ring)
        ball(bx + r[0], by + r[1], 5.6f, hex(0x1E0A2A), hex(0x5A2478), hex(0xA070D0));
    canvas_finish(pic);
}

}  // namespace

// Returns 1 for a picture painted, 0 for an unknown name with pic untouched, and -1 when the title
// lost strokes; pic is filled in that last case too.
int paint_picture(const char* name, ArtPicture* pic)
{
    // The count outlives a call, so it starts afresh here; otherwise one overfull title would fail
    // the pictures after it.
    segs_lost = 0;
    if (!strcmp(name, "logo"))
        paint_logo(pic);
    else if (!strcmp(name, "bg"))
        paint_bg(pic);
    else if (!strcmp(name, "crest"))
        paint_crest(pic);
    else
        return 0;
    return segs_lost ? -1 : 1;
}
