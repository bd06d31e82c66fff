// The scene's data tables walked against the behaviour they stand for: the
// command line's path, the window places for a client size, and the rows of
// the settings switches and shortcuts.
#include "editor/SceneTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/EditorCommands.h"
#include "editor/EditorInputs.h"
#include "editor/Scene.h"

namespace {

TEST(SceneCommandLine, PathTakenFromQuotesOrUpToTheFirstBlank) {
    struct Case {
        const char* name;
        const char* line;
        bool hasPath;
        const char* path;
    };
    const Case cases[] = {
        {"empty line: a new document", "", false, ""},
        {"plain path", "C:\\a\\b.qdx", true, "C:\\a\\b.qdx"},
        {"up to the first blank", "C:\\my doc.qdx extra", true, "C:\\my"},
        {"quoted: blanks kept, the rest ignored", "\"C:\\my doc.qdx\" --x", true, "C:\\my doc.qdx"},
        {"quoted without a closing quote: the whole rest", "\"C:\\my doc.qdx", true, "C:\\my doc.qdx"},
        {"an empty quoted path", "\"\" x", true, ""},
        {"a blank right after the first character ends it", "a b", true, "a"},
        {"a leading blank is the first character", " a b", true, " a"},
        // Lead byte 0x81 followed by 0x22 / 0x20: one character, not a quote
        // or a blank.
        {"quoted: second byte 0x22 is no closing quote", "\"x\x81\"y\" z", true, "x\x81\"y"},
        {"plain: second byte 0x20 is no blank", "x\x81 y z", true, "x\x81 y"},
        {"plain: the first character double-byte with 0x20 second", "\x81 y z", true, "\x81 y"},
        {"table and source: 0x5C second bytes (hyou, so) kept", "\x95\x5C\x83\x5C.qdx", true, "\x95\x5C\x83\x5C.qdx"},
        {"a lone lead byte at the end", "ab\x81", true, "ab\x81"},
    };
    for (const Case& c : cases) {
        CStr_base<64> path;
        EXPECT_EQ(ParseCommandLinePath(c.line, path), c.hasPath) << c.name;
        if (c.hasPath) {
            EXPECT_STREQ(path.GetText(), c.path) << c.name;
        }
    }
}

TEST(SceneLayout, WindowsFollowTheClientSize) {
    struct Case {
        int32_t w, h;
        ScenePlacement draw, mode, help, method, factor, object, preview;
    };
    const Case cases[] = {
        {800, 625, {0, 35, 600, 555}, {0, 0, 600, 35}, {0, 590, 600, 35}, {600, 95, 200, 530}, {600, 35, 200, 60},
         {600, 0, 200, 35}, {600, 0, 200, 600}},
        {1920, 1080, {0, 35, 1720, 1010}, {0, 0, 1720, 35}, {0, 1045, 1720, 35}, {1720, 95, 200, 985},
         {1720, 35, 200, 60}, {1720, 0, 200, 35}, {1720, 0, 200, 600}},
        {640, 625, {0, 35, 440, 555}, {0, 0, 440, 35}, {0, 590, 440, 35}, {440, 95, 200, 530}, {440, 35, 200, 60},
         {440, 0, 200, 35}, {440, 0, 200, 600}},
        // Smaller than the fixed parts: sizes stop at 0 instead of closing
        // the windows that would get a negative size.
        {150, 60, {0, 35, 0, 0}, {0, 0, 0, 35}, {0, 25, 0, 35}, {-50, 95, 200, 0}, {-50, 35, 200, 60},
         {-50, 0, 200, 35}, {-50, 0, 200, 600}},
    };
    const auto same = [](const ScenePlacement& a, const ScenePlacement& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    for (const Case& c : cases) {
        const SceneLayout l = ComputeSceneLayout(c.w, c.h);
        const std::string at = std::to_string(c.w) + " x " + std::to_string(c.h);
        EXPECT_TRUE(same(l.root, ScenePlacement{0, 0, c.w, c.h})) << at;
        EXPECT_TRUE(same(l.drawArea, c.draw)) << at;
        EXPECT_TRUE(same(l.modeBar, c.mode)) << at;
        EXPECT_TRUE(same(l.helpBar, c.help)) << at;
        EXPECT_TRUE(same(l.methodEditor, c.method)) << at;
        EXPECT_TRUE(same(l.factorList, c.factor)) << at;
        EXPECT_TRUE(same(l.objectWindow, c.object)) << at;
        EXPECT_TRUE(same(l.modelList, ScenePlacement{0, 0, c.w, c.h})) << at;
        EXPECT_TRUE(same(l.palettePreview, c.preview)) << at;
    }
}

// Every switch is read, written and shown once, each on its own menu item,
// and the item is the one whose command toggles it.
TEST(SceneSwitches, OneMenuItemPerSwitchAndItsCommand) {
    std::set<std::pair<uint32_t, uint32_t>> items;
    std::set<std::string> keys;
    for (const SceneSwitch& s : kSceneSwitches) {
        EXPECT_TRUE(items.insert({s.menuPopup, s.menuPosition}).second) << s.key;
        EXPECT_TRUE(keys.insert(s.key).second) << s.key;
    }
    // The items of the menu table: edit 3-6, view 0-2 and 9-11.
    const struct {
        const char* key;
        uint32_t popup, position, command;
    } expected[] = {
        {"DetailCtrl", 1, 3, editor_cmd::kToggleQuarterSensitivity},
        {"DetailCtrl2", 1, 4, editor_cmd::kToggleEighthSensitivity},
        {"FastDraw", 1, 5, editor_cmd::kToggleFastDraw},
        {"HighQuality", 1, 6, editor_cmd::kToggleHighQuality},
        {"Guide", 2, 0, editor_cmd::kToggleGuide},
        {"Frame", 2, 1, editor_cmd::kToggleTrackFrame},
        {"Trace", 2, 2, editor_cmd::kToggleTraceOnTop},
        {"Predict1", 2, 9, editor_cmd::kTogglePredictFrame1},
        {"Predict2", 2, 10, editor_cmd::kTogglePredictFrame2},
        {"Predict3", 2, 11, editor_cmd::kTogglePredictFrame3},
    };
    ASSERT_EQ(std::size(expected), size_t(kSceneSwitchCount));
    for (const auto& e : expected) {
        const SceneSwitch* row = nullptr;
        for (const SceneSwitch& s : kSceneSwitches)
            if (std::string(s.key) == e.key) row = &s;
        ASSERT_NE(row, nullptr) << e.key;
        EXPECT_EQ(row->menuPopup, e.popup) << e.key;
        EXPECT_EQ(row->menuPosition, e.position) << e.key;
        EXPECT_EQ(row->command, e.command) << e.key;
    }
    // The shortcut of a switch runs the command its menu item runs.
    for (const SceneShortcut& shortcut : kSceneShortcuts) {
        if (shortcut.command == editor_cmd::kUndo || shortcut.command == editor_cmd::kRedo ||
            (shortcut.command >= editor_cmd::kApplyPrediction1 && shortcut.command <= editor_cmd::kApplyPrediction3))
            continue;
        bool found = false;
        for (const SceneSwitch& s : kSceneSwitches) found = found || s.command == shortcut.command;
        EXPECT_TRUE(found) << shortcut.command;
    }
}

}  // namespace

// Each named editor key is the input the scene binds to that key.
TEST(SceneInputs, NamedKeysAreTheKeysTheSceneBinds) {
    using namespace editor_input;
    const struct {
        uint32_t input;
        uint8_t key;
    } keys[] = {{kA, 'A'}, {kS, 'S'},  {kD, 'D'},  {kF, 'F'},      {kZ, 'Z'},      {kY, 'Y'},      {kG, 'G'},
                {kV, 'V'}, {kN, 'N'},  {kM, 'M'},  {kComma, 0xBC}, {kPeriod, 0xBE}, {kB, 'B'},     {kSlash, 0xBF}, {kE, 'E'}, {kR, 'R'},
                {kC, 'C'}, {kH, 'H'},  {kX, 'X'},  {kQ, 'Q'},      {kSemicolon, 0xBB}};
    for (const auto& k : keys) {
        ASSERT_GE(k.input, SC_Main::kFirstEditorInput);
        ASSERT_LT(k.input - SC_Main::kFirstEditorInput, kEditorInputKeyCount);
        EXPECT_EQ(kEditorInputKeys[k.input - SC_Main::kFirstEditorInput], k.key) << k.input;
    }
}
