// The draw area's animation preview and grid: their per-document settings,
// the two commands of the "Q" and ";" keys and the view menu, the preview's
// tick and its box in the bottom-right corner.
//
// Settings come from documents, which may say anything. The reader keeps
// every later product in range: a grid step outside the settings dialog's
// 1..8192 (an offset outside 0..8192) reads as 0, so a step of 0 draws no
// grid as it always did; scene counts and frames per scene are held to
// 1..32768, which keeps the round trip's (2 n - 2) x f frames an int32. The
// box's arithmetic is done in 64 bits, since positions and steps are not
// bounded.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/model/QDXCtrl.h"
#include "document/text/NumberScan.h"
#include "editor/EditorCommands.h"
#include "editor/Scene.h"
#include "editor/panels/DrawWnd.h"
#include "foundation/util/Saturate.h"
#include "platform/MenuBar.h"

namespace {

namespace draw_animation {

using AnimationIni = CIniExCtrl_base<32, 32, 64>;

constexpr char kAnimationSection[] = "/AnimationTest";
constexpr char kAnimationName[] = "AnimationTest";
constexpr char kGridSection[] = "/GridInfo";
constexpr char kGridName[] = "GridInfo";

// The view menu's items: "アニメーションプレビューの表示(&A)" and
// "グリッドの表示(&G)".
constexpr uint32_t kPreviewMenuPosition = 4;
constexpr uint32_t kGridMenuPosition = 6;

// What the settings dialog offers for the grid.
constexpr int32_t kGridStepMax = 8192;
constexpr int32_t kGridOffsetMax = 8192;
// Scene counts and frames per scene: (2 x 32768 - 2) x 32768 < 2^31.
constexpr int32_t kCountMax = 32768;

// The keys of the section made current by Enter.
class SectionReader {
public:
    explicit SectionReader(AnimationIni& ini) : m_ini(ini) {}

    bool Enter(const char* path, const char* name) {
        AnimationIni::Section* section = m_ini.FindSection(path);
        if (section == nullptr) return false;
        m_ini.SetCurrentSection(section, name);
        return true;
    }
    const char* Text(const char* key) {
        const AnimationIni::Value* value = m_ini.FindValue(key);
        return value != nullptr ? value->GetText() : nullptr;
    }
    // The number, or `fallback` when missing or unreadable.
    int32_t Int(const char* key, int32_t fallback) {
        const char* text = Text(key);
        int32_t value = 0;
        return text != nullptr && ScanInt(text, value) ? value : fallback;
    }
    // Exactly "true" is set; any other text is not; a missing key gives
    // `fallback`.
    bool Flag(const char* key, bool fallback) {
        const char* text = Text(key);
        return text != nullptr ? std::strcmp(text, "true") == 0 : fallback;
    }

private:
    AnimationIni& m_ini;
};

void WriteInt(AnimationIni& ini, const char* key, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    ini.SetString(key, text);
}

void WriteFlag(AnimationIni& ini, const char* key, bool value) { ini.SetString(key, value ? "true" : "false"); }

void CheckViewItem(SC_Main& scene, uint32_t position, bool checked) {
    if (platform::IMenuBar* menu = scene.Shell().GetMenuBar(); menu != nullptr)
        menu->CheckItem(editor_cmd::kMenuView, position, checked);
}


// One axis of the source rectangle under sync scroll (image pixels): the
// main view's centre (or its top-left corner) moved by the scene's step, the
// window kept inside the preview object.
int64_t SyncedSource(int64_t objectSize, int64_t sourceSize, int64_t output, int64_t previewZoom, bool centre,
                     int64_t viewSize, int64_t zoomedShown, int64_t scroll, int64_t zoom, int64_t stepOffset) {
    int64_t s = 0;
    if (sourceSize >= objectSize) {
        s = objectSize / 2 - output * 50 / previewZoom;
    } else if (centre) {
        const int64_t shown = std::min(viewSize, zoomedShown);
        s = (shown + 2 * scroll) * 50 / zoom - output * 50 / previewZoom + stepOffset;
    } else {
        s = scroll * 100 / zoom + stepOffset;
    }
    if (s + sourceSize > objectSize) s = objectSize - sourceSize;
    return std::max<int64_t>(s, 0);
}

}  // namespace draw_animation

}  // namespace

// ---------------------------------------------------------------------------
// Settings

bool QRKWDrawWnd::LoadAnimationTestSettings() {
    using namespace draw_animation;
    SectionReader read(m_scene.documentSettings);
    if (!read.Enter(kAnimationSection, kAnimationName)) return false;
    AnimationSettings& a = animation;
    const char* name = read.Text("name");
    a.objectName.Assign(name != nullptr ? name : "Master");
    a.x = read.Int("x", 0);
    a.y = read.Int("y", 0);
    const auto positive = [&read](const char* key, int32_t fallback) {
        const int32_t v = read.Int(key, fallback);
        return v < 1 ? fallback : v;
    };
    a.sourceWidth = positive("srcwidth", 32);
    a.sourceHeight = positive("srcheight", 48);
    a.syncScroll = read.Flag("syncscroll", false);
    a.syncCentre = read.Flag("synccenter", true);
    const int32_t zoom = read.Int("zoomlv", 100);
    a.zoom = zoom >= 10 && zoom <= 800 ? zoom : 100;
    a.sceneCount = std::clamp(read.Int("scenecnt", 1), 1, kCountMax);
    a.framesPerScene = std::clamp(read.Int("animeframe", 30), 1, kCountMax);
    a.frameCounter = 0;
    a.stepX = read.Int("diffx", 32);
    a.stepY = read.Int("diffy", 0);
    a.outputWidth = positive("outwidth", 32);
    a.outputHeight = positive("outheight", 48);
    a.roundTrip = read.Flag("roundtrip", false);
    m_scene.documentSettings.GetStringList("presets", a.presets);
    return true;
}

bool QRKWDrawWnd::SaveAnimationTestSettings() {
    using namespace draw_animation;
    AnimationIni& ini = m_scene.documentSettings;
    if (!SectionReader(ini).Enter(kAnimationSection, kAnimationName)) return false;
    const AnimationSettings& a = animation;
    ini.SetString("name", a.objectName.GetText());
    WriteInt(ini, "x", a.x);
    WriteInt(ini, "y", a.y);
    WriteInt(ini, "srcwidth", a.sourceWidth);
    WriteInt(ini, "srcheight", a.sourceHeight);
    WriteFlag(ini, "syncscroll", a.syncScroll);
    WriteFlag(ini, "synccenter", a.syncCentre);
    WriteInt(ini, "zoomlv", a.zoom);
    WriteInt(ini, "scenecnt", a.sceneCount);
    WriteInt(ini, "animeframe", a.framesPerScene);
    WriteInt(ini, "diffx", a.stepX);
    WriteInt(ini, "diffy", a.stepY);
    WriteInt(ini, "outwidth", a.outputWidth);
    WriteInt(ini, "outheight", a.outputHeight);
    WriteFlag(ini, "roundtrip", a.roundTrip);
    ini.SetStringList("presets", a.presets);
    return true;
}

bool QRKWDrawWnd::LoadGridSettings() {
    using namespace draw_animation;
    SectionReader read(m_scene.documentSettings);
    if (!read.Enter(kGridSection, kGridName)) return false;
    const auto step = [&read](const char* key) {
        const int32_t v = read.Int(key, 1);
        return v >= 1 && v <= kGridStepMax ? v : 0;
    };
    const auto offset = [&read](const char* key) {
        const int32_t v = read.Int(key, 0);
        return v >= 0 && v <= kGridOffsetMax ? v : 0;
    };
    grid.enabled = read.Flag("enable", false);
    grid.drawBehind = read.Flag("backdraw", false);
    grid.offsetX = offset("offset_x");
    grid.offsetY = offset("offset_y");
    grid.stepX = step("grid_x");
    grid.stepY = step("grid_y");
    CheckViewItem(m_scene, kGridMenuPosition, grid.enabled);
    return true;
}

bool QRKWDrawWnd::SaveGridSettings() {
    using namespace draw_animation;
    AnimationIni& ini = m_scene.documentSettings;
    if (!SectionReader(ini).Enter(kGridSection, kGridName)) return false;
    WriteInt(ini, "grid_x", grid.stepX);
    WriteInt(ini, "grid_y", grid.stepY);
    WriteInt(ini, "offset_x", grid.offsetX);
    WriteInt(ini, "offset_y", grid.offsetY);
    WriteFlag(ini, "enable", grid.enabled);
    WriteFlag(ini, "backdraw", grid.drawBehind);
    return true;
}

// ---------------------------------------------------------------------------
// Commands

bool QRKWDrawWnd::AnimationTestCommand(bool edit) {
    using namespace draw_animation;
    SC_Main& scene = m_scene;
    if (edit) {
        AnimationSettings values;
        values.AssignValues(animation);
        values.presets.Copy(animation.presets);
        bool presetsChanged = false;
        if (scene.Shell().RunAnimationSettings(values, presetsChanged)) {
            AnimationSettings& a = animation;
            a.AssignValues(values);
            a.on = true;
            if (presetsChanged) {
                a.presets.Copy(values.presets);
                scene.Shell().SetModified(true);
            }
            SaveAnimationTestSettings();
        }
    } else {
        animation.on = !animation.on;
    }
    animation.frameCounter = 0;
    redrawRequest = 1;
    CheckViewItem(scene, kPreviewMenuPosition, animation.on);
    if (animation.on) {
        sideErrorText.Assign("");
        scene.document.RenderAffectedObject(animation.objectName.GetText(), false, &sideErrorText);
    }
    return true;
}

bool QRKWDrawWnd::GridCommand(bool edit) {
    using namespace draw_animation;
    if (edit) {
        GridSettings values = grid;
        if (m_scene.Shell().RunGridSettings(values)) {
            grid.stepX = values.stepX;
            grid.stepY = values.stepY;
            grid.offsetX = values.offsetX;
            grid.offsetY = values.offsetY;
            grid.drawBehind = values.drawBehind;
        }
        // OK or Cancel, editing the grid shows it.
        grid.enabled = true;
    } else {
        grid.enabled = !grid.enabled;
    }
    SaveGridSettings();
    CheckViewItem(m_scene, kGridMenuPosition, grid.enabled);
    redrawRequest = 1;
    return true;
}

// ---------------------------------------------------------------------------
// The preview

bool QRKWDrawWnd::StepAnimation() {
    if (!animation.on) return false;
    AnimationSettings& a = animation;
    const int64_t n = a.sceneCount, f = a.framesPerScene;
    int64_t c = int64_t{a.frameCounter} + 1;
    bool advances = false;
    if (a.roundTrip && n >= 3) {
        if (c >= (2 * n - 2) * f) c = 0;
        advances = f > 0 && c % f == 0;
    } else {
        if (c >= n * f) c = 0;
        advances = f > 0 && c % f == 0 && n >= 2;
    }
    a.frameCounter = static_cast<int32_t>(std::clamp<int64_t>(c, 0, INT32_MAX));
    return advances;
}

void QRKWDrawWnd::DrawAnimationBox() {
    using namespace draw_animation;
    SC_Main& scene = m_scene;
    const AnimationSettings& a = animation;
    QDXObject* preview = scene.document.FindObject(a.objectName.GetText());
    if (preview == nullptr || !m_cache.HasImage()) return;
    preview->RenderEditable(scene.document.AffectedObjects, m_shownObject != nullptr && m_shownObject->DrawnFast,
                            nullptr);

    const bool vBarShown = m_vBar.IsVisible(), hBarShown = m_hBar.IsVisible();
    const int64_t outW = a.outputWidth, outH = a.outputHeight;
    const int64_t bx = int64_t{m_width} - outW - (vBarShown ? m_vBar.GetWidth() : 0);
    const int64_t by = int64_t{m_height} - outH - (hBarShown ? m_hBar.GetHeight() : 0);
    // The border lies on the left and top sides only.
    m_cache.FillRect(SaturateToInt32(bx - 3), SaturateToInt32(by - 3), 3, SaturateToInt32(outH + 3), 0xFF000000u);
    m_cache.FillRect(SaturateToInt32(bx - 2), SaturateToInt32(by - 2), 1, SaturateToInt32(outH + 2), 0xFFFFFFFFu);
    m_cache.FillRect(SaturateToInt32(bx), SaturateToInt32(by - 3), SaturateToInt32(outW), 3, 0xFF000000u);
    m_cache.FillRect(SaturateToInt32(bx - 1), SaturateToInt32(by - 2), SaturateToInt32(outW + 1), 1, 0xFFFFFFFFu);
    m_cache.FillRect(SaturateToInt32(bx), SaturateToInt32(by), SaturateToInt32(outW), SaturateToInt32(outH),
                     (scene.modeWnd.bgColor & 0xFFFFFFu) | 0xFF000000u);

    const int64_t n = std::max(a.sceneCount, 1), f = std::max(a.framesPerScene, 1);
    int64_t s = a.frameCounter / f;
    if (s >= n) s = 2 * n - s - 2;
    const int64_t offsetX = s * a.stepX + a.x, offsetY = s * a.stepY + a.y;

    int64_t sx = offsetX, sy = offsetY, sw = a.sourceWidth, sh = a.sourceHeight;
    if (a.syncScroll) {
        const int64_t zl = std::max(a.zoom, 1), Z = std::max(scene.zoom, 1);
        const int64_t objectW = preview->Canvas.GetWidth(), objectH = preview->Canvas.GetHeight();
        const int64_t shownW = m_shownObject != nullptr ? m_shownObject->Canvas.GetWidth() : 0;
        const int64_t shownH = m_shownObject != nullptr ? m_shownObject->Canvas.GetHeight() : 0;
        sw = outW * 100 / zl;
        sh = outH * 100 / zl;
        sx = SyncedSource(objectW, sw, outW, zl, a.syncCentre, int64_t{m_width} - (vBarShown ? m_vBar.GetWidth() : 0),
                          (Z * shownW + 99) / 100, m_scrollX, Z, offsetX);
        sy = SyncedSource(objectH, sh, outH, zl, a.syncCentre,
                          int64_t{m_height} - (hBarShown ? m_hBar.GetHeight() : 0), (Z * shownH + 99) / 100,
                          m_scrollY, Z, offsetY);
    }
    m_cache.DrawAlphaCStretched(SaturateToInt32(bx), SaturateToInt32(by), SaturateToInt32(outW), SaturateToInt32(outH), preview->Canvas,
                                SaturateToInt32(sx), SaturateToInt32(sy), SaturateToInt32(sw), SaturateToInt32(sh));
    // Only the box and its border changed: the rest of the window is
    // composed again only when it was redrawn (which invalidates it whole).
    InvalidateRect(SaturateToInt32(bx - 3), SaturateToInt32(by - 3), SaturateToInt32(outW + 3),
                   SaturateToInt32(outH + 3));
}
