#pragma once

#include "screens/ScreenHandler.h"

// "map": a pin for every place whose level variable is set; a click on a pin travels to the place
// of the level's map table. The scene below takes no input while the map is open.
class MapHandler final : public ScreenHandler {
public:
    enum Control : i32 {
        kExit = 40,
        kFirstPin = 101,
        kLastPin = 125,
        kFirstLabel = 201,
        kLastLabel = 225,
    };
    // A pin's label has the pin's id plus this.
    static constexpr i32 kLabelOffset = kFirstLabel - kFirstPin;
    // Hidden at every show.
    static constexpr i32 kHiddenGroup = 50;
    enum Sound : i32 { kSoundClose = 0, kSoundOpen = 1 };

    MapHandler();

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;

private:
    ~MapHandler() override = default;

    void Leave() const;
    void Travel(i32 pin) const;
};
