#pragma once
// A window tree run as the editor runs it, without a screen: a published host
// with an error queue, a 320 x 240 manager that moves the focus by clicks and
// sends mouse messages, and the standard logical inputs fed from the host's
// key and mouse tables, which the tests write directly.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/ErrorQueue.h"
#include "host/HostContext.h"
#include "host/HostInput.h"
#include "host/InputMgr.h"
#include "raster/surface/sprite/RasterLibrary.h"
#include "windows/WndMgr.h"

namespace windows_test {

class HeadlessWindowsTest : public ::testing::Test {
protected:
    // The pointer starts at (`x`, `y`).
    HeadlessWindowsTest(int32_t x, int32_t y) : mouseX(x), mouseY(y) {}

    static void SetUpTestSuite() { InitRasterLibrary(1); }

    void SetUp() override {
        previousHost = QRKCurrentHost();
        host.errorQueue = &queue;
        QRKPublishHost(&host);
        mgr.SetErrorQueue(&queue);
        ASSERT_TRUE(mgr.SetScreenSize(320, 240));
        input.SetupStandardInputs(0, true);
        input.SetHostTables(&tables);
        mgr.SetInputMgr(&input);
        mgr.SetClickInput(4);
        mgr.SetOptions(CQRKWndMgr::kFocusByClick | CQRKWndMgr::kMouseMessages | CQRKWndMgr::kStoredMousePoint);
    }
    void TearDown() override { QRKPublishHost(previousHost); }

    // One frame of the owner: the inputs, the manager's input step at the
    // pointer, then the tree.
    void Frame(bool draw = true) {
        input.ClearFrameFlags();
        input.Update();
        mgr.SetStoredMousePoint(mouseX, mouseY);
        if (mgr.ProcessInput(mouseX, mouseY) && mgr.GetFirstTopLevel() != nullptr)
            IQRKWnd::ProcessList(mgr.GetFirstTopLevel(), &input, mgr.GetFocusWindow(), tagPOINT{mouseX, mouseY},
                                 tagPOINT{0, 0}, draw);
    }
    // A fresh press of a key in one frame, released in the next.
    void Tap(uint8_t vk) {
        tables.keyPressed[vk] = 1;
        tables.keyDown[vk] = 1;
        Frame();
        tables.keyDown[vk] = 0;
        tables.keyReleased[vk] = 1;
        Frame();
    }

    QRKHostContext* previousHost = nullptr;
    QRKHostContext host;
    CQRKErrorQueue queue;
    QRKHostInputTables tables;
    CQRKInputMgr input;
    CQRKWndMgr mgr;
    int32_t mouseX;
    int32_t mouseY;
};

}  // namespace windows_test
