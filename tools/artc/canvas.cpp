// canvas.cpp: the painters' float canvas, soft-edged shapes, noise, and shared scenery.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints soft-edged shapes and scenery onto one float canvas kept in file-wide state, then copies
// it out as an 8-bit picture. canvas_start has to come first, since it sets the size and the
// pixels the rest work on. A shape walks a box of pixels, turns each pixel's distance from its
// edge into coverage, and passes that as alpha to blend, which does the bounds check. Scenery
// painters combine those shapes with hash-based noise, so the same arguments repeat the same
// picture. Later paint covers earlier paint, so callers work from back to front, and canvas_finish
// comes last.
constexpr float PI = 3.14159265f;
// Painted pictures stay below pure white, the sprites' see-through colour.
constexpr float BRIGHTEST = 250.0f;

// Pixels lie row by row, (x, y) at y * cw + x, so px must hold cw * ch entries; canvas_start sets
// all three together. Channels stay float between blends, leaving the rounding to canvas_finish.
int cw;
int ch;
std::vector<Rgb> px;

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The slope is zero at t = 0 and t = 1, so neighbouring noise cells join without a crease.
float smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// The ridge of a hill range at column x.
float ridge(float x, float base, float amp, float wave, int seed)
{
    // The seed shifts the phase of both waves and picks the noise row. The result depends on the
    // arguments alone, which lets paint_treeline find the very ridge paint_hills drew.
    float s = (float)(seed % 97);
    float y = base;
    // Rows grow downwards, so subtracting raises the ridge. The three weights add up to 1.2, so it
    // strays at most 1.2 * amp from base.
    y -= amp * 0.55f * std::sin(x / wave + s);
    y -= amp * 0.30f * std::sin(x / (wave * 0.43f) + s * 1.7f);
    y -= amp * 0.35f * (fbm(x, s * 13.0f, wave * 0.6f, 3, seed) - 0.5f) * 2.0f;
    return y;
}

}  // namespace

Rgb hex(unsigned v)
{
    return {(float)((v >> 16) & 0xFF), (float)((v >> 8) & 0xFF), (float)(v & 0xFF)};
}

Rgb mixc(Rgb a, Rgb b, float t)
{
    // t is not clamped here: a value outside 0 to 1 runs past a or b, so callers limit it.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scalec(Rgb a, float k)
{
    return {a.r * k, a.g * k, a.b * k};
}

void canvas_start(int w, int h)
{
    cw = w;
    ch = h;
    px.assign((size_t)w * h, Rgb{0, 0, 0});
}

void canvas_finish(ArtPicture* pic)
{
    pic->w = cw;
    pic->h = ch;
    pic->rgb.resize((size_t)cw * ch * 3);
    for (size_t i = 0; i < px.size(); i++) {
        // Adding 0.5 makes the truncating cast round to nearest: 100.6 becomes 101. The clamp must
        // come before the cast, because scalec can push a channel beyond what a uint8_t holds; 255
        // comes out as 250.
        pic->rgb[i * 3 + 0] = (uint8_t)clampf(px[i].r + 0.5f, 0, BRIGHTEST);
        pic->rgb[i * 3 + 1] = (uint8_t)clampf(px[i].g + 0.5f, 0, BRIGHTEST);
        pic->rgb[i * 3 + 2] = (uint8_t)clampf(px[i].b + 0.5f, 0, BRIGHTEST);
    }
}

int canvas_w()
{
    return cw;
}

int canvas_h()
{
    return ch;
}

void blend(int x, int y, Rgb c, float alpha)
{
    // Shapes rely on this test, as their boxes may reach past the canvas and include pixels with
    // no coverage.
    if (x < 0 || y < 0 || x >= cw || y >= ch || alpha <= 0)
        return;
    Rgb& p = px[(size_t)y * cw + x];
    p = mixc(p, c, alpha > 1 ? 1 : alpha);
}

Rgb pixel_at(int x, int y)
{
    // Needs a canvas of at least 1 x 1, since std::clamp requires its low bound not to exceed the
    // high one.
    x = std::clamp(x, 0, cw - 1);
    y = std::clamp(y, 0, ch - 1);
    return px[(size_t)y * cw + x];
}

float coverage(float d)
{
    // A ramp one pixel wide centred on the edge: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5
    // gives 0.
    return clampf(0.5f - d, 0, 1);
}

float seg_distance(const Seg& s, float x, float y)
{
    float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    float len2 = dx * dx + dy * dy;
    // t is the nearest point's position along the segment; clamping it is what rounds the ends of
    // line. For (0,0)-(10,0) and the point (13,4), t = 1.3 becomes 1 and the distance is 5. A
    // segment of no length counts as a point.
    float t = len2 > 0 ? clampf(((x - s.x0) * dx + (y - s.y0) * dy) / len2, 0, 1) : 0;
    float ex = s.x0 + t * dx - x, ey = s.y0 + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

void disc(float cx, float cy, float r, Rgb c, float alpha)
{
    // The box is a pixel larger than the radius to take in the soft rim, and distances are
    // measured from pixel centres, hence the 0.5.
    for (int y = (int)(cy - r - 1); y <= (int)(cy + r + 1); y++)
        for (int x = (int)(cx - r - 1); x <= (int)(cx + r + 1); x++) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
            blend(x, y, c, alpha * coverage(d));
        }
}

void ball(float cx, float cy, float r, Rgb dark, Rgb mid, Rgb light)
{
    for (int y = (int)(cy - r - 1); y <= (int)(cy + r + 1); y++)
        for (int x = (int)(cx - r - 1); x <= (int)(cx + r + 1); x++) {
            // Offsets are in units of the radius, so r must not be zero; the coverage line
            // multiplies by r to get back to pixels.
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
            float d2 = dx * dx + dy * dy;
            float cov = coverage((std::sqrt(d2) - 1) * r);
            if (cov <= 0)
                continue;
            // Height of the sphere's surface towards the viewer. Rim pixels can have d2 just above
            // 1, where the square root would be NaN without the max.
            float nz = std::sqrt(std::max(0.0f, 1 - d2));
            // Dot product with a nearly unit-length light direction from the upper left. The
            // centre gets 0.62, which is mid moved 24% towards light.
            float lit = clampf(-0.5f * dx - 0.6f * dy + 0.62f * nz, 0, 1);
            Rgb c = lit < 0.5f ? mixc(dark, mid, lit * 2) : mixc(mid, light, (lit - 0.5f) * 2);
            blend(x, y, c, cov);
        }
    disc(cx - r * 0.35f, cy - r * 0.4f, r * 0.22f, mixc(light, hex(0xF8F0F8), 0.6f), 0.85f);
}

void line(float x0, float y0, float x1, float y1, float r, Rgb c, float alpha)
{
    Seg s = {x0, y0, x1, y1};
    int xa = (int)(std::min(x0, x1) - r - 1), xb = (int)(std::max(x0, x1) + r + 1);
    int ya = (int)(std::min(y0, y1) - r - 1), yb = (int)(std::max(y0, y1) + r + 1);
    for (int y = ya; y <= yb; y++)
        for (int x = xa; x <= xb; x++)
            blend(x, y, c, alpha * coverage(seg_distance(s, x + 0.5f, y + 0.5f) - r));
}

void leaf(float x, float y, float a, float len, float half, Rgb dark, Rgb light)
{
    float ux = std::cos(a), uy = std::sin(a);
    int span = (int)(len + 2);
    for (int j = (int)(y - span); j <= (int)(y + span); j++)
        for (int i = (int)(x - span); i <= (int)(x + span); i++) {
            float rx = i + 0.5f - x, ry = j + 0.5f - y;
            // Turns the offset into the leaf's own axes: distance from the base along it, and
            // signed distance from the midrib.
            float along = rx * ux + ry * uy, across = -rx * uy + ry * ux;
            if (along < 0 || along > len)
                continue;
            float t = along / len;
            // The width is zero at both ends and widest a little before the middle; halfway along
            // it is 0.875 * half.
            float w = half * std::sin(PI * t) * (1.0f - 0.25f * t);
            float cov = coverage(std::fabs(across) - w);
            if (cov <= 0)
                continue;
            // One half of the leaf catches the light; the midrib is a darker line.
            Rgb c = across < 0 ? light : mixc(dark, light, 0.35f);
            if (std::fabs(across) < 0.6f && t < 0.9f)
                c = dark;
            blend(i, j, c, cov);
        }
}

void thorn(float x, float y, float a, float len, Rgb c)
{
    float ux = std::cos(a), uy = std::sin(a);
    for (int k = 0; k < 4; k++) {
        // Four strokes of a quarter length each, with radii 1.5, 1.175, 0.85 and 0.525, make the
        // taper.
        float t = k / 4.0f;
        line(x + ux * len * t, y + uy * len * t, x + ux * len * (t + 0.25f),
             y + uy * len * (t + 0.25f), 1.3f * (1 - t) + 0.2f, c, 1);
    }
}

float hash01(int i, int j, int seed)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates are fine. The low 24 bits
    // fit a float exactly, so the result can be 0 but never reaches 1.
    unsigned h = (unsigned)i * 374761393u + (unsigned)j * 668265263u + (unsigned)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / (float)0x1000000;
}

float noise(float x, float y, float size, int seed)
{
    float fx = x / size, fy = y / size;
    // floor, not a plain cast, keeps negative coordinates in the right cell: -0.3 belongs to cell
    // -1 with fraction 0.7. Adjacent cells hash the same corners, so they meet without a seam.
    int x0 = (int)std::floor(fx), y0 = (int)std::floor(fy);
    float tx = smooth(fx - x0), ty = smooth(fy - y0);
    float a = hash01(x0, y0, seed) + (hash01(x0 + 1, y0, seed) - hash01(x0, y0, seed)) * tx;
    float b = hash01(x0, y0 + 1, seed) + (hash01(x0 + 1, y0 + 1, seed) - hash01(x0, y0 + 1, seed)) * tx;
    return a + (b - a) * ty;
}

float fbm(float x, float y, float size, int octaves, int seed)
{
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; o++) {
        // Each octave gets its own seed so the layers don't line up. Dividing by the summed
        // weights (1.75 for three octaves) keeps the range of noise; octaves must be at least 1.
        sum += noise(x, y, size, seed + o * 101) * amp;
        weight += amp;
        amp *= 0.5f;
        size *= 0.5f;
    }
    return sum / weight;
}

void paint_sky(Rgb top, Rgb horizon, int y0, int y1, float cloud_amount, int seed)
{
    for (int y = y0; y < y1; y++) {
        float t = (float)(y - y0) / (float)(y1 - y0);
        // The curve holds the top colour longer: halfway down, the mix is only 0.35.
        Rgb base = mixc(top, horizon, t * t * 0.6f + t * 0.4f);
        for (int x = 0; x < cw; x++) {
            // Clouds are stretched sideways and thin out towards the horizon.
            float n = fbm(x * 0.45f, y * 1.2f, 90, 5, seed);
            // Noise below 0.52 leaves clear sky, and from 0.77 up the cloud is at full strength.
            float cloud = clampf((n - 0.52f) * 4.0f, 0, 1) * cloud_amount * (1 - t * 0.7f);
            Rgb c = mixc(base, mixc(hex(0xF4ECE8), horizon, 0.3f), cloud);
            blend(x, y, c, 1);
        }
    }
}

void paint_glow(float cx, float cy, float r, Rgb c, float strength)
{
    for (int y = 0; y < ch; y++)
        for (int x = 0; x < cw; x++) {
            float d = std::hypot(x - cx, y - cy) / r;
            if (d < 1)
                blend(x, y, c, strength * (1 - d) * (1 - d));
        }
}

void paint_hills(float base, float amp, float wave, Rgb top, Rgb bottom, Rgb rim, int seed)
{
    for (int x = 0; x < cw; x++) {
        float r = ridge((float)x, base, amp, wave, seed);
        // Starts just above the ridge to catch its soft edge, and at row 0 when the ridge is off
        // the top.
        for (int y = std::max(0, (int)r - 1); y < ch; y++) {
            float depth = y + 0.5f - r;
            float cov = coverage(-depth);
            if (cov <= 0)
                continue;
            float t = clampf(depth / (ch - r + 1), 0, 1);
            // The square root makes the grade quickest near the ridge: a quarter of the way down
            // is already half bottom colour.
            Rgb c = mixc(top, bottom, std::sqrt(t));
            float grain = fbm((float)x, (float)y, 18, 3, seed + 7) - 0.5f;
            c = scalec(c, 1 + grain * 0.18f);
            if (depth < 3)
                c = mixc(rim, c, depth / 3);
            blend(x, y, c, cov);
        }
    }
}

void paint_treeline(float base, float amp, float wave, float tree_h, Rgb dark, Rgb light, int seed)
{
    // One tree per 9 columns, shifted by -4 to +3, with spare slots to fill the right edge.
    for (int k = 0; k < cw / 9 + 2; k++) {
        float x = k * 9.0f + hash01(k, 1, seed) * 7.0f - 4;
        float foot = ridge(x, base, amp, wave, seed) + 4;
        float h = tree_h * (0.6f + 0.6f * hash01(k, 2, seed));
        float half = h * 0.32f;
        // Firs: a stack of triangles, lit on the left.
        for (int y = (int)(foot - h); y <= (int)foot + 2; y++)
            for (int i = (int)(x - half - 1); i <= (int)(x + half + 1); i++) {
                float up = (foot - (y + 0.5f)) / h;
                if (up < 0 || up > 1)
                    continue;
                // Runs from 0 to 1 within each of three tiers. The width shrinks to 70% up a tier,
                // then jumps out again at the next, giving the stepped outline.
                float tier = std::fmod(up * 3.0f, 1.0f);
                float w = half * (1 - up) * (0.7f + 0.3f * (1 - tier));
                float dx = i + 0.5f - x;
                float cov = coverage(std::fabs(dx) - w);
                Rgb c = dx < -w * 0.3f ? light : dark;
                blend(i, y, c, cov);
            }
    }
}

void paint_bramble(const Seg* segs, int count, float thick, int seed)
{
    const Rgb cane = hex(0x4A2A24), cane_lit = hex(0x8A4A3A), thorn_c = hex(0xC89A80);
    const Rgb leaf_dark = hex(0x1E4A1A), leaf_light = hex(0x4E9A36);
    for (int i = 0; i < count; i++) {
        const Seg& s = segs[i];
        // All canes are drawn before any growth, so a later segment can't cover the leaves and
        // thorns of an earlier one.
        line(s.x0, s.y0, s.x1, s.y1, thick, cane, 1);
        line(s.x0 - 0.8f, s.y0 - 0.8f, s.x1 - 0.8f, s.y1 - 0.8f, thick * 0.35f, cane_lit, 0.8f);
    }
    int n = 0;
    for (int i = 0; i < count; i++) {
        const Seg& s = segs[i];
        float len = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
        float a = std::atan2(s.y1 - s.y0, s.x1 - s.x0);
        // n runs on across segments, so sides keep alternating past the joints. A segment of
        // length 4 or less gets no growth, which also avoids dividing by a zero len.
        for (float d = 4; d < len; d += 7, n++) {
            float x = s.x0 + (s.x1 - s.x0) * d / len, y = s.y0 + (s.y1 - s.y0) * d / len;
            float side = (n % 2) ? 1.0f : -1.0f;
            float nx = -std::sin(a) * side, ny = std::cos(a) * side;
            float pick = hash01(n, i, seed);
            // One draw picks the growth: about 45% thorns, 27% leaves, 14% berries, 7% flowers,
            // and nothing for the rest.
            if (pick < 0.45f) {
                thorn(x + nx * thick * 0.8f, y + ny * thick * 0.8f, a + side * 1.2f, thick * 1.6f + 2,
                      thorn_c);
            } else if (pick < 0.72f) {
                leaf(x, y, a + side * (0.9f + hash01(n, 3, seed) * 0.6f), 14 + thick * 2,
                     5 + thick * 0.6f, leaf_dark, leaf_light);
            } else if (pick < 0.86f) {
                // A cluster of drupelets: ripe ones black-purple, a few still red.
                float bx = x + nx * (thick + 6), by = y + ny * (thick + 6);
                int ripe = hash01(n, 4, seed) < 0.7f;
                Rgb dk = ripe ? hex(0x1E0A2A) : hex(0x6A0A18);
                Rgb md = ripe ? hex(0x4A1A66) : hex(0xB82A30);
                Rgb lt = ripe ? hex(0x8A5AB0) : hex(0xF07060);
                line(x, y, bx, by, 1.0f, hex(0x3A5A1A), 1);
                for (int k = 0; k < 7; k++) {
                    float ka = k * 2.4f, kr = k ? 3.2f : 0;
                    ball(bx + std::cos(ka) * kr, by + std::sin(ka) * kr * 1.1f, 2.8f, dk, md, lt);
                }
            } else if (pick < 0.93f) {
                float fx = x + nx * (thick + 5), fy = y + ny * (thick + 5);
                for (int k = 0; k < 5; k++) {
                    // Reusing pick turns each flower a little differently; the petals stay a fifth
                    // of a turn apart.
                    float ka = k * 2 * PI / 5 + pick * 7;
                    disc(fx + std::cos(ka) * 3.2f, fy + std::sin(ka) * 3.2f, 2.6f, hex(0xF2D4E4), 1);
                }
                disc(fx, fy, 1.8f, hex(0xE8C040), 1);
            }
        }
    }
}
