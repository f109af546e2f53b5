#pragma once

#include "graphics/ImageBytes.h"
#include "graphics/Panorama.h"
#include "gui/CursorManager.h"
#include "tests/scene/SceneTestWorld.h"

#include <string>

// A scene of two panorama nodes ("hall", "yard") and two stand nodes ("desk", "shelf") on the
// fake clock, with a cursor manager. Hall's hotspot 1 lies a quarter turn to the right (face E),
// hotspot 2 straight ahead (face N); both walk to yard. Entries and leaves set variables.
class WalkTest : public SceneTest {
protected:
    static constexpr float kDegree = 0.017453292f;

    WalkTest()
    {
        g_cursorManager = &cursors;
        WriteNode("empty.kpn", EmptyPanorama());
        WriteNode("hall.xml", PanoNodeFile("hall", "<hotspots><hotspot id=\"1\" side=\"E\" min=\"0,0\" max=\"768,768\"/>"
                                               "<hotspot id=\"2\" side=\"N\" min=\"0,0\" max=\"768,768\"/></hotspots>"
                                               "<actions><action id=\"1\"><cmd name=\"walk\" node=\"yard\"/></action>"
                                               "<action id=\"2\"><cmd name=\"walk\" node=\"yard\"/></action></actions>"));
        WriteNode("yard.xml", PanoNodeFile("yard", ""));
        WriteNode("desk.xml", StandNodeFile("desk"));
        WriteNode("shelf.xml", StandNodeFile("shelf"));
    }
    ~WalkTest() override { g_cursorManager = nullptr; }

    // The scene with the extra elements and the factory's scripts, entered at hall.
    void LoadWalkScene(const std::string& extra = "", const SceneScriptFactory factory = nullptr)
    {
        WriteScene("<nodes><node name=\"hall\" file=\"hall.xml\"/><node name=\"yard\" file=\"yard.xml\"/>"
                   "<node name=\"desk\" file=\"desk.xml\"/><node name=\"shelf\" file=\"shelf.xml\"/></nodes>"
                   "<start node=\"hall\"/>" +
                   extra);
        ASSERT_TRUE(LoadScene(factory));
        ASSERT_TRUE(scene->Enter("hall"));
    }

    // One scene frame after the clock has moved by that many seconds.
    void FrameAfter(const double seconds)
    {
        clock.Advance(seconds);
        scene->Frame();
    }

    SceneNode* Node(const char* name) const { return scene->FindNode(name); }
    float Yaw(const char* name) const { return Node(name)->GetRotation()[1]; }
    float Pitch(const char* name) const { return Node(name)->GetRotation()[0]; }
    bool Called(const std::string& call) const { return game.WasCalled(call); }

    // A panorama file of one base layer without faces.
    static std::string EmptyPanorama()
    {
        std::string bytes = "KPN13..";
        StoreU16(reinterpret_cast<u8*>(bytes.data()) + 5, 1);
        const std::string name = "base";
        std::string layer(2 + name.size() + 35, '\0');
        StoreU16(reinterpret_cast<u8*>(layer.data()), static_cast<u16>(name.size()));
        layer.replace(2, name.size(), name);
        return bytes + layer;
    }
    static std::string Visits(const std::string& name)
    {
        return "<entry><cmd name=\"set_var\" var=\"" + name + "_entered\" val=\"1\"/></entry>"
               "<leave><cmd name=\"set_var\" var=\"" + name + "_left\" val=\"1\"/></leave><step id=\"0\"/>";
    }
    static std::string PanoNodeFile(const std::string& name, const std::string& children)
    {
        return "<node type=\"pano\"><panorama file=\"empty.kpn\"/>" + children + Visits(name) + "</node>";
    }
    static std::string StandNodeFile(const std::string& name)
    {
        return "<node type=\"stand\">" + Visits(name) + "</node>";
    }

    CursorManager cursors;
};
