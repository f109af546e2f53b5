#pragma once

#include "puzzles/PowderBench.h"
#include "puzzles/Puzzle.h"

#include <memory>

class TiledImage;

// The powder bench (key "bomba"): charcoal, sulphur and saltpetre measured with three jars into a
// collecting bowl, the mixture poured into the bomb and the bomb picked up ("puzzle_ready"). The
// vessel carried on the cursor shows its icon, highlighted over a place that takes it; the right
// button puts it back. The standing saltpetre vessel also shows the layer "saletrom_N" of the N
// units it holds (in tens), so that the amount left can be read. Works only while "charcoal_phase" is 3. The recipe and the remarks come
// from the level content.
class BombaPuzzle final : public Puzzle {
public:
    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;
    void OnCommand(i32 id, i32 code) override;

    const powder::PowderBench& Bench() const { return bench; }
    bool IsActive() const { return active; }
    // The cursor icons of the carried vessel (null when none is carried or they do not load).
    const TiledImage* Icon(bool highlighted) const { return highlighted ? highlightIcon.get() : normalIcon.get(); }

private:
    void Apply(const powder::BenchOutcome& outcome);
    void ReadReadyVariables();
    void WriteReadyVariables() const;
    void RefreshIcons();
    void ReleaseIcons();
    void ShowCursorIcon(bool highlighted) const;
    void UpdateLayers();
    void ShowJarLayers(const char* prefix, i32 jar, const char* const* sulphurNames);
    void Remark(powder::Remark remark) const;
    void UpdateHeldCharcoal();

    powder::PowderBench bench;
    std::unique_ptr<TiledImage> normalIcon;
    std::unique_ptr<TiledImage> highlightIcon;
    i32 iconVessel = powder::kNothing;
    i32 iconContent = -1;
    i32 hoverTarget = 0;
    bool active = false;
    bool rightDown = false;
};
