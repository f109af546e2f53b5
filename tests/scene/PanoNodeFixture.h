#pragma once

#include "gui/CursorManager.h"
#include "platform/Settings.h"
#include "scene/PanoNode.h"
#include "tests/scene/ScriptFixture.h"
#include "tests/support/FakeInputDevice.h"

#include <climits>
#include <memory>
#include <string>

// A panorama node of the fake scene, with the fake mouse, the settings and a cursor manager
// current. Its hotspots are all enabled once loaded.
class PanoNodeFixture : public ScriptFixture {
protected:
    PanoNodeFixture()
    {
        g_inputDevice = &input;
        g_settings = &settings;
        g_cursorManager = &cursors;
        pano->SetScene(&scene);
        scene.SetCurrentNode(pano.get());
    }

    ~PanoNodeFixture() override
    {
        pano.reset();
        g_cursorManager = nullptr;
        g_settings = nullptr;
        g_inputDevice = nullptr;
    }

    // Loads the children of a "node" root and enables every hotspot.
    void LoadPano(const std::string& children)
    {
        TiXmlDocument document;
        document.Parse(("<node type=\"pano\">" + children + "</node>").c_str());
        pano->Load(document.RootElement());
        pano->EnableHotspots(INT_MIN, INT_MAX);
    }

    // One frame with the mouse at (x, y) and the left button as given.
    void Frame(const i32 x, const i32 y, const bool down)
    {
        input.MoveTo(x, y);
        input.SetButton(1, down);
        pano->Update();
    }

    FakeInputDevice input;
    Settings settings;
    CursorManager cursors;
    std::unique_ptr<PanoNode> pano = std::make_unique<PanoNode>();
};
