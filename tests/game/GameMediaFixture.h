#pragma once

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"
#include "tests/support/OfflineSoundManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// The engine on a sound manager over an offline device, whose voices play until stopped, with a
// recording game; subtitles on in "en".
class GameMediaFixture : public testing::Test, protected EngineHarness {
protected:
    GameMediaFixture()
    {
        CopyBounded(settings.language, "en");
        settings.subtitle = 1;
        g_game = &game;
    }
    ~GameMediaFixture() override
    {
        g_game = nullptr;
    }

    static std::string Fixture(const std::string& name)
    {
        std::ifstream file(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/game/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The game's calls of that name, in order.
    std::vector<std::string> CallsOf(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : game.Calls()) {
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    FakeGame game;

private:
    OfflineSoundManager sounds{ProgramFolder()};
};
