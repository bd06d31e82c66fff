#pragma once
// The draw area's per-document view settings that its settings dialogs edit:
// the animation preview (which object, which rectangle moving how far per
// scene, how long each scene shows, the box's size, ping-pong, scroll sync and
// the presets) and the grid (cell size, offset, drawn behind the object). The
// draw area keeps, draws and stores them; the main dialog's settings dialogs
// work on copies (IEditorShell::RunAnimationSettings, RunGridSettings).
#include <cstdint>

#include "foundation/containers/StrArray.h"
#include "foundation/strings/Str.h"

struct AnimationPreviewSettings {
    bool on = false;
    CStr_base<64> objectName{"Master"};
    int32_t x = 0;
    int32_t y = 0;
    int32_t sourceWidth = 32;
    int32_t sourceHeight = 48;
    bool syncScroll = false;
    bool syncCentre = true;
    int32_t zoom = 100;
    int32_t sceneCount = 1;
    int32_t framesPerScene = 30;
    int32_t frameCounter = 0;
    int32_t stepX = 32;
    int32_t stepY = 0;
    int32_t outputWidth = 32;
    int32_t outputHeight = 48;
    bool roundTrip = false;
    // Preset texts: name, LF, object name, LF, 13 numbers.
    CStrArray_base<64> presets;

    // Back to the defaults above, no presets.
    void Reset();
    // The values the settings dialog edits (object, rectangle, scenes, steps,
    // box size, ping-pong, scroll sync and zoom) taken from `other`; the
    // switch, the frame counter and the presets stay.
    void AssignValues(const AnimationPreviewSettings& other);
};

struct GridViewSettings {
    bool enabled = false;
    bool drawBehind = false;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t stepX = 1;
    int32_t stepY = 1;
};
