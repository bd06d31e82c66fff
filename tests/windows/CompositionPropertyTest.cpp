// The cell-map composition against a plain painter: random trees of cached
// windows (nested lists, off-screen positions, COPY, ALPHA and BLEND family
// modes, caches with opacity masks, hidden windows) are composed frame by
// frame by the manager, and after every frame the screen must equal a
// picture painted from scratch by drawing every window whole, bottom to top.
// Between frames windows change pixels, move, resize, change z-order, show,
// hide, change level and mode, close and come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "raster/surface/sprite/DrawMode.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"
#include "tests/support/Sanitizers.h"

namespace {

constexpr int32_t kScreenW = 200;  // neither side a multiple of the cell size
constexpr int32_t kScreenH = 134;
constexpr uint32_t kBackground = 0x00304860;

// Deterministic on every standard library.
class Rng {
public:
    explicit Rng(uint32_t seed) : m_engine(seed) {}
    int32_t Int(int32_t lo, int32_t hi) {  // inclusive
        return lo + static_cast<int32_t>(m_engine() % static_cast<uint32_t>(hi - lo + 1));
    }
    bool Chance(int32_t percent) { return Int(0, 99) < percent; }
    uint32_t Bits() { return m_engine(); }

private:
    std::mt19937 m_engine;
};

// What a window's pixels look like.
enum class Content {
    Opaque,  // every alpha 255 (the COPY windows)
    Mixed,   // rectangles of opaque, transparent and half-transparent pixels
};

// A cached window that redraws its content when refreshed, as the widgets do,
// and optionally marks its cells through its cache's opacity mask, as the
// resource host does.
class PropWnd : public CQRKWnd {
public:
    Content content = Content::Opaque;
    bool keepMask = false;      // the cache carries an opacity mask
    bool markByMask = false;    // MarkCells reads the mask
    uint32_t contentSeed = 1;

    void Refresh() override {
        m_refreshed = true;
        CQRKWnd::Refresh();
    }
    int32_t Process(CQRKInputMgr* input, IQRKWnd* focus, tagPOINT mouse, tagPOINT origin, bool drawFrame) override {
        if (m_refreshed && drawFrame) {
            m_refreshed = false;
            Redraw();
        }
        return CQRKWnd::Process(input, focus, mouse, origin, drawFrame);
    }
    void MarkCells(int32_t columns, int32_t rows, uint16_t* flags, IQRKWnd** owners, tagPOINT origin) override {
        if (markByMask) {
            MarkOpaqueCells(m_cache, columns, rows, flags, owners, origin);
        } else {
            CQRKWnd::MarkCells(columns, rows, flags, owners, origin);
        }
    }

    // New pixels in (x, y, w, h) of the cache (clipped to it); the mask follows.
    void Scribble(Rng& rng, int32_t x, int32_t y, int32_t w, int32_t h) {
        FillPixels(rng, x, y, w, h);
        UpdateMask();
    }

private:
    void Redraw() {
        Rng rng(contentSeed ^ (static_cast<uint32_t>(m_width) << 12) ^ static_cast<uint32_t>(m_height));
        FillPixels(rng, 0, 0, m_width, m_height, true);
        if (content == Content::Mixed) {
            // Small patches, so that cells are often opaque but for a few
            // pixels at one of their edges.
            const int32_t patches = rng.Int(1, 12);
            for (int32_t i = 0; i < patches; ++i)
                FillPixels(rng, rng.Int(-8, m_width), rng.Int(-8, m_height), rng.Int(1, 24), rng.Int(1, 24));
        }
        UpdateMask();
        Invalidate();
    }
    void UpdateMask() {
        if (keepMask) {
            m_cache.BuildOpacityMask();
        } else {
            m_cache.DropOpacityMask();
        }
    }
    void FillPixels(Rng& rng, int32_t x, int32_t y, int32_t w, int32_t h, bool base = false) {
        const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int32_t x1 = std::min(x + w, m_cache.GetWidth()), y1 = std::min(y + h, m_cache.GetHeight());
        // One kind of alpha for the whole patch (0 opaque, 1 transparent,
        // 2 mixed), so masks see whole opaque and whole transparent blocks as
        // well as mixed ones. Half of the backgrounds are opaque.
        const int32_t kind = content == Content::Opaque ? 0 : base && rng.Chance(50) ? 0 : rng.Int(0, 2);
        for (int32_t py = y0; py < y1; ++py) {
            uint32_t* row = m_cache.PixelAt(0, py);
            for (int32_t px = x0; px < x1; ++px) {
                const uint32_t rgb = rng.Bits() & 0x00FFFFFFu;
                const uint32_t alpha = kind == 0 ? 255u : kind == 1 ? 0u : static_cast<uint32_t>(rng.Int(0, 255));
                row[px] = (alpha << 24) | rgb;
            }
        }
    }

    bool m_refreshed = false;
};

// ---- the plain painter: the drawing rules of the tree, nothing of the cells ----

void PaintList(CSprite& screen, IQRKWnd* head, int64_t ox, int64_t oy);

// A window itself, then its child list (while it is visible), its owned list
// (in its client frame) and its attached list (in its own frame).
void PaintWindow(CSprite& screen, PropWnd* w, int64_t ox, int64_t oy) {
    const int64_t x = ox + w->GetX(), y = oy + w->GetY();
    if (w->IsVisible()) {
        screen.BlitByMode(static_cast<int32_t>(x), static_cast<int32_t>(y), w->GetCache(), 0, 0, w->GetWidth(),
                          w->GetHeight(), w->GetDrawMode(), w->GetOpacity(), 0, 0);
        PaintList(screen, w->GetFirstChild(), x, y);
    }
    PaintList(screen, w->GetFirstOwned(), x, y);
    PaintList(screen, w->GetFirstAttached(), ox, oy);
}

// Lowest (tail) first.
void PaintList(CSprite& screen, IQRKWnd* head, int64_t ox, int64_t oy) {
    if (head == nullptr) return;
    std::vector<IQRKWnd*> list;
    for (IQRKWnd* w = head; w != nullptr; w = w->GetNext()) list.push_back(w);
    for (auto it = list.rbegin(); it != list.rend(); ++it) PaintWindow(screen, static_cast<PropWnd*>(*it), ox, oy);
}

// ---- the random scene ----

const uint32_t kModes[] = {
    draw_mode::Code(draw_mode::kCopy),       draw_mode::Code(draw_mode::kCopy),
    draw_mode::Code(draw_mode::kAlpha),      draw_mode::Code(draw_mode::kAlpha),
    draw_mode::Code(draw_mode::kBlend),      draw_mode::Code(draw_mode::kLayer),
    draw_mode::Code(draw_mode::kAlphaBlend), draw_mode::Code(draw_mode::kLayerBlend),
};

class Scene {
public:
    explicit Scene(uint32_t seed) : m_rng(seed) {}

    // The screen, the background and a tree of 6 to 20 windows.
    bool Build() {
        if (!m_mgr.SetScreenSize(kScreenW, kScreenH)) return false;
        if (!m_target.Create(kScreenW, kScreenH, true) || !m_reference.Create(kScreenW, kScreenH, true)) return false;
        if (m_rng.Chance(35)) {
            // The editor's way: no background painting, a desk window under
            // everything (it never changes).
            m_mgr.SetBackground(CQRKWndMgr::kBackgroundNone, 0);
            m_desk.contentSeed = m_rng.Bits();
            if (!m_desk.NewWindow(0, 0, kScreenW, kScreenH, &m_mgr, nullptr, kQRKLinkTopLevel,
                                  draw_mode::Code(draw_mode::kCopy), 0, true, 255))
                return false;
        } else {
            m_mgr.SetBackground(CQRKWndMgr::kBackgroundFill, kBackground);
        }
        const int32_t count = m_rng.Int(6, 20);
        for (int32_t i = 0; i < count; ++i) {
            m_windows.push_back(std::make_unique<PropWnd>());
            PropWnd& w = *m_windows.back();
            w.contentSeed = m_rng.Bits();
            if (!Open(w)) return false;
        }
        return true;
    }

    // Frames with random changes between them; false (with the reason in
    // `failure`) at the first frame whose screen differs from the painter's.
    bool Run(int32_t frames, std::string& failure) {
        for (int32_t frame = 0; frame < frames; ++frame) {
            if (frame > 0) {
                const int32_t changes = m_rng.Int(1, 4);
                for (int32_t i = 0; i < changes; ++i) Change();
            }
            if (!m_mgr.ProcessFrame(true)) {
                failure = "ProcessFrame stopped the frame";
                return false;
            }
            // A window opened after the frame's pass (by another window's
            // pass, say) takes part in the cell marking but paints nothing
            // until its own first pass: that frame may show the old picture
            // under it, the next one must be whole again.
            bool late = false;
            if (m_rng.Chance(5)) {
                for (auto& w : m_windows) {
                    if (!w->IsCreated()) {
                        late = Open(*w);
                        m_lastChange = "a window opened after the pass";
                        break;
                    }
                }
            }
            m_mgr.Draw(0, 0, m_target, 0, 0, kScreenW, kScreenH, true);
            if (!late && !Compare(failure)) {
                failure = "frame " + std::to_string(frame) + " after " + m_lastChange + ": " + failure;
                return false;
            }
        }
        return true;
    }

private:
    // Joins the tree at a random place with random attributes.
    bool Open(PropWnd& w) {
        std::vector<IQRKWnd*> live = Live();
        IQRKWnd* relative = nullptr;
        int32_t link = kQRKLinkTopLevel;
        if (!live.empty() && m_rng.Chance(60)) {
            relative = live[static_cast<size_t>(m_rng.Int(0, static_cast<int32_t>(live.size()) - 1))];
            if (Depth(relative) < 3) link = m_rng.Int(kQRKLinkChild, kQRKLinkAfter);
            else link = kQRKLinkAfter;
        }
        const uint32_t mode = kModes[m_rng.Int(0, static_cast<int32_t>(std::size(kModes)) - 1)];
        SetLook(w, mode);
        const int32_t width = m_rng.Int(1, 90), height = m_rng.Int(1, 70);
        const uint8_t level = static_cast<uint8_t>(m_rng.Chance(30) ? 255 : m_rng.Int(0, 255));
        return w.NewWindow(m_rng.Int(-50, kScreenW - 10), m_rng.Int(-40, kScreenH - 10), width, height, &m_mgr,
                           relative, link, mode, 0, !m_rng.Chance(15), level);
    }

    // COPY windows are opaque panels; the others have transparent parts and
    // often a mask, some of them marking their cells through it.
    void SetLook(PropWnd& w, uint32_t mode) {
        const bool copy = mode == draw_mode::Code(draw_mode::kCopy);
        w.content = copy ? Content::Opaque : Content::Mixed;
        w.keepMask = !copy && m_rng.Chance(70);
        w.markByMask = w.keepMask && m_rng.Chance(70);
    }

    static int32_t Depth(IQRKWnd* w) {
        int32_t depth = 0;
        for (IQRKWnd* p = w->GetParent(); p != nullptr; p = p->GetParent()) ++depth;
        return depth;
    }

    std::vector<IQRKWnd*> Live() {
        std::vector<IQRKWnd*> live;
        for (auto& w : m_windows)
            if (w->IsCreated()) live.push_back(w.get());
        return live;
    }

    void Change() {
        std::vector<IQRKWnd*> live = Live();
        std::vector<PropWnd*> closed;
        for (auto& w : m_windows)
            if (!w->IsCreated()) closed.push_back(w.get());
        if (live.empty()) {
            m_lastChange = "reopen";
            Open(*closed.front());
            return;
        }
        PropWnd& w = *static_cast<PropWnd*>(live[static_cast<size_t>(m_rng.Int(0, int32_t(live.size()) - 1))]);
        const int32_t what = m_rng.Int(0, 99);
        char text[96];
        if (what < 30) {
            // New pixels and a dirty rectangle over them, often reaching out.
            const int32_t x = m_rng.Int(-10, w.GetWidth()), y = m_rng.Int(-10, w.GetHeight());
            const int32_t cx = m_rng.Int(1, 50), cy = m_rng.Int(1, 50);
            Rng pixels(m_rng.Bits());
            w.Scribble(pixels, x, y, cx, cy);
            w.InvalidateRect(x, y, cx, cy);
            std::snprintf(text, sizeof text, "invalidate (%d, %d, %d, %d)", x, y, cx, cy);
        } else if (what < 45) {
            const int32_t x = m_rng.Int(-60, kScreenW), y = m_rng.Int(-50, kScreenH);
            w.MoveWindow(x, y);
            std::snprintf(text, sizeof text, "move to (%d, %d)", x, y);
        } else if (what < 52) {
            const int32_t cx = m_rng.Int(1, 90), cy = m_rng.Int(1, 70);
            w.ResizeWindow(w.GetX() + m_rng.Int(-8, 8), w.GetY() + m_rng.Int(-8, 8), cx, cy);
            std::snprintf(text, sizeof text, "resize to %d x %d", cx, cy);
        } else if (what < 64) {
            const int32_t kind = m_rng.Int(0, 2);
            if (kind == 0) w.BringToFront();
            else if (kind == 1) w.SendToBack();
            else w.MoveInZOrder(m_rng.Int(-3, 3));
            std::snprintf(text, sizeof text, "z-order %d", kind);
        } else if (what < 78) {
            const bool show = !w.IsVisible();
            w.ShowWindow(show);
            std::snprintf(text, sizeof text, "%s", show ? "show" : "hide");
        } else if (what < 86) {
            const uint8_t level = static_cast<uint8_t>(m_rng.Chance(40) ? 255 : m_rng.Int(0, 255));
            w.SetOpacity(level);
            std::snprintf(text, sizeof text, "level %d", level);
        } else if (what < 92) {
            const uint32_t mode = kModes[m_rng.Int(0, static_cast<int32_t>(std::size(kModes)) - 1)];
            // The content follows the mode on the redraw that the change asks for.
            SetLook(w, mode);
            w.SetDrawMode(mode);
            std::snprintf(text, sizeof text, "mode %#x", mode);
        } else if (what < 96 || closed.empty()) {
            w.Close();
            std::snprintf(text, sizeof text, "close");
        } else {
            Open(*closed[static_cast<size_t>(m_rng.Int(0, static_cast<int32_t>(closed.size()) - 1))]);
            std::snprintf(text, sizeof text, "open");
        }
        m_lastChange = text;
    }

    bool Compare(std::string& failure) {
        m_reference.FillRect(0, 0, kScreenW, kScreenH, 0xFF000000u | kBackground);
        PaintList(m_reference, m_mgr.GetFirstTopLevel(), 0, 0);
        const CSprite& screen = m_mgr.GetScreen();
        for (int32_t y = 0; y < kScreenH; ++y) {
            for (int32_t x = 0; x < kScreenW; ++x) {
                const uint32_t got = *screen.PixelAt(x, y), want = *m_reference.PixelAt(x, y);
                if (got != want) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel (%d, %d) is %08X, painted %08X", x, y, got, want);
                    failure = text;
                    return false;
                }
                if (*m_target.PixelAt(x, y) != got) {
                    failure = "the target differs from the screen";
                    return false;
                }
            }
        }
        return true;
    }

    Rng m_rng;
    // Declared before the manager, destroyed after it: the manager closes
    // every window first.
    std::vector<std::unique_ptr<PropWnd>> m_windows;
    PropWnd m_desk;
    CQRKWndMgr m_mgr;
    CSprite m_target;
    CSprite m_reference;
    std::string m_lastChange = "the first frame";
};

TEST(CompositionProperty, CellsEqualWholeWindowsPaintedBottomToTop) {
    InitRasterLibrary(1);
    // Fewer random scenes under the sanitizers: each scene runs every path.
    constexpr uint32_t kSeeds = uint32_t(testsupport::SweepCount(300));
    constexpr int32_t kFrames = 40;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        Scene scene(seed);
        ASSERT_TRUE(scene.Build()) << "seed " << seed;
        std::string failure;
        ASSERT_TRUE(scene.Run(kFrames, failure)) << "seed " << seed << ", " << failure;
    }
}

}  // namespace
