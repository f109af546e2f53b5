/*
 * Connects the rules of a gunpowder bench, kept in `bench`, with the cursor, the picture layers,
 * the sounds and the game's variables. A click goes through OnCommand to the bench, and Apply
 * carries out the outcome it returns. Update handles what does not come as a click: putting a
 * vessel back with the right button and choosing the cursor image. Either a vessel carried on the
 * bench or an item held from the item table can set that image, and the held item goes first.
 * Input counts only if the phase variable was 3 on entry.
 */
#include "puzzles/BombaPuzzle.h"

#include "game/IGame.h"
#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "game/NarrationTable.h"
#include "graphics/RenderDevice.h"
#include "graphics/TiledImage.h"
#include "gui/CursorManager.h"
#include "platform/InputDevice.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

using namespace powder;

constexpr i32 kRightButton = 2;
constexpr i32 kActivePhase = 3;
constexpr i32 kFirstBenchHotspot = 2;
constexpr i32 kLastBenchHotspot = 8;
constexpr i32 kJarCount = 3;

constexpr const char* kPhaseVariable = "charcoal_phase";
// These three flags live both in the bench and in the game: Apply writes them out, and a click on
// the bench reads them back first.
constexpr const char* kCharcoalReady = "szen_ready";
constexpr const char* kSulphurReady = "ken_ready";
constexpr const char* kSaltpetreReady = "sal_ready";
constexpr const char* kCharcoalItem = "szenpor";

// Cursor icons by content 0 to 10 (empty, sulphur in tens, saltpetre, charcoal); null where the
// jar cannot hold it.
constexpr const char* kJar80Icons[] = {"ures_80as_uveg",    "ken_80as_uveg_10e", "ken_80as_uveg_20e",
                                       "ken_80as_uveg_30e", "ken_80as_uveg_40e", "ken_80as_uveg_50e",
                                       "ken_80as_uveg_60e", "ken_80as_uveg_70e", "ken_80as_uveg_80e",
                                       nullptr,             nullptr};
constexpr const char* kJar50Icons[] = {"ures_50es_uveg", "ken_50es_10e", "ken_50es_20e",
                                       "ken_50es_30e",   "ken_50es_40e", "ken_50es_50e",
                                       nullptr,          nullptr,        nullptr,
                                       "saletrom_50es_uveg_50e", "szen_50es_uveg_50e"};
constexpr const char* kJar30Icons[] = {"ures_30as_uveg", "ken_30as_10e", "ken_30as_20e", "ken_30as_30e",
                                       nullptr,          nullptr,        nullptr,        nullptr,
                                       nullptr,          "saletrom_30as_uveg_30e", "szen_30as_uveg_30e"};
// Indexed by vessel number, then by content, so the three jar constants must follow the order 80,
// 50, 30 from 0 on.
constexpr const char* const* kJarIcons[kJarCount] = {kJar80Icons, kJar50Icons, kJar30Icons};
// Each row needs this many entries, since IconName checks the content against this number alone.
constexpr i32 kIconsPerJar = 11;

constexpr const char* kJarPrefixes[kJarCount] = {"80", "50", "30"};
// The vessel moves saltpetre in tens; its start is the most it can hold.
constexpr i32 kSaltpetreStep = 10;
// Taken from a fresh bench state, so the layer loop in UpdateLayers follows a change of the
// starting amount.
constexpr i32 kMostSaltpetre = BenchState{}.saltpetre;
// The place in this list is the bench's `collector` value that shows the layer, so the order
// matters.
constexpr const char* kBowlLayers[] = {"gyujto_ures", "gyujto_kevert", "gyujto_szen", "gyujto_ken", "gyujto_sal"};

const char* IconName(const i32 vessel, const i32 content)
{
    if (vessel == kSaltpetreVessel) {
        return "saletromos_edeny";
    }
    if (vessel == kMixingVessel) {
        return "keveroedeny_tele";
    }
    // The result can still be null inside these bounds: content 10 in the 80 jar has no icon, and
    // RefreshIcons then loads nothing.
    if (vessel >= kJar80 && vessel <= kJar30 && content >= 0 && content < kIconsPerJar) {
        return kJarIcons[vessel][content];
    }
    return nullptr;
}

std::unique_ptr<TiledImage> LoadIcon(const char* const dir, const char* const name, const char* const suffix)
{
    char path[kPathFieldSize];
    // The 50 jar with content 3 gives "Icons\ken_50es_30e_c.kim" after the directory. A path that
    // does not fit is given up, not cut.
    const int length = std::snprintf(path, sizeof path, "%sIcons\\%s%s", dir, name, suffix);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return nullptr;
    }
    auto image = std::make_unique<TiledImage>();
    if (!image->Load(path)) {
        return nullptr;
    }
    image->Upload(true);
    return image;
}

const char* RemarkName(const PowderRecipe& recipe, const powder::Remark remark)
{
    switch (remark) {
    case powder::Remark::CharcoalInBowl:
        return recipe.charcoalInBowl;
    case powder::Remark::NotReady:
        return recipe.notReady;
    case powder::Remark::SulphurLow:
        return recipe.sulphurLow;
    case powder::Remark::SulphurHigh:
        return recipe.sulphurHigh;
    case powder::Remark::CharcoalWrong:
        return recipe.charcoalWrong;
    case powder::Remark::SaltpetreLow:
        return recipe.saltpetreLow;
    case powder::Remark::SaltpetreHigh:
        return recipe.saltpetreHigh;
    case powder::Remark::Mixed:
        return recipe.mixed;
    case powder::Remark::None:
        break;
    }
    return "";
}

Item* HeldItem()
{
    return g_itemTable != nullptr ? g_itemTable->HeldItem() : nullptr;
}

}  // namespace

bool BombaPuzzle::Enter()
{
    ReleaseIcons();
    bench.Reset();
    const PowderRecipe& recipe = g_levelContent.Powder();
    // Without a valid recipe both amounts are 0; the stand still opens, and the missing content is
    // reported at the end.
    bench.SetRecipe(recipe.valid ? recipe.sulphurTens : 0, recipe.valid ? recipe.saltpetre : 0);
    rightDown = false;
    hoverTarget = 0;
    // The phase is sampled here, and Update and OnCommand go by this copy.
    active = g_game != nullptr && g_game->GetVariable(kPhaseVariable) == kActivePhase;
    // The reset bench overwrites the game's flags; otherwise the first click would read the values
    // of an earlier visit back into it.
    WriteReadyVariables();
    if (active) {
        EnableHotspots(kFirstBenchHotspot, kLastBenchHotspot);
    } else {
        DisableHotspots(kFirstBenchHotspot, kLastBenchHotspot);
    }
    if (!StandNode::Enter()) {
        return false;
    }
    OpenSounds({"bomba\\felvesz_kis_uveget.mp3", "bomba\\felvesz_saletromos_edenyt.mp3",
                "bomba\\felvesz_kevero_edenyt.mp3", "bomba\\kiont_kis_uvegekbol.mp3",
                "bomba\\kiont_nagy_edenyekbol.mp3", "bomba\\letesz_kis_uveget.mp3",
                "bomba\\letesz_saletromos_edenyt.mp3", "bomba\\letesz_kevero_edenyt.mp3", "bomba\\felvesz_bombat.mp3"});
    UpdateLayers();
    if (!recipe.valid) {
        ReportMissingPuzzleContent("bomba");
    }
    return true;
}

void BombaPuzzle::Unload()
{
    ReleaseIcons();
    Puzzle::Unload();
}

void BombaPuzzle::Update()
{
    StandNode::Update();
    if (!active || g_inputDevice == nullptr) {
        return;
    }
    // Cleared on each active pass and set again only while the charcoal item is over a target, so
    // a click acts on what the latest pass found.
    hoverTarget = 0;
    if (g_inputDevice->IsMouseButtonDown(kRightButton)) {
        // The vessel goes back on release, not on press, so holding the button down puts it back
        // only once.
        rightDown = true;
    } else if (rightDown) {
        rightDown = false;
        Apply(bench.PutBack());
    }
    if (HeldItem() == nullptr) {
        if (bench.State().carried != kNothing) {
            // The highlighted icon tells the player that the hotspot under the cursor would accept
            // the carried vessel.
            ShowCursorIcon(Hovered() != nullptr && bench.Accepts(Hovered()->id));
        } else {
            ShowCarriedImage(nullptr);
        }
    } else {
        UpdateHeldCharcoal();
    }
}

void BombaPuzzle::UpdateHeldCharcoal()
{
    Item* const item = HeldItem();
    // Items other than the charcoal keep the cursor image they have and get no target on the
    // bench.
    if (CompareNoCase(item->name, kCharcoalItem) != 0) {
        return;
    }
    if (Hovered() != nullptr) {
        hoverTarget = bench.CharcoalTarget(Hovered()->id);
    }
    ShowCarriedImage(hoverTarget != 0 ? &item->cursorHighlight : &item->cursorImage);
}

void BombaPuzzle::OnCommand(const i32 id, const i32 code)
{
    if (!active || code != 0) {
        return;
    }
    Item* const item = HeldItem();
    // While an item is held the click never reaches the bench's own Click, even when it hits no
    // target.
    if (item != nullptr) {
        // Targets 1 and 2 end with the item handed back to the item table and the cursor cleared;
        // after target 3 it stays in hand.
        if (hoverTarget == 1 || hoverTarget == 2) {
            Apply(bench.UseCharcoal(hoverTarget));
            if (g_itemTable != nullptr) {
                g_itemTable->ReturnHeldItem();
            }
            ShowCarriedImage(nullptr);
        } else if (hoverTarget == 3) {
            Apply(bench.UseCharcoal(hoverTarget));
        }
        return;
    }
    // Flags that the game changed since the last outcome must reach the bench before it judges the
    // click; Apply would otherwise write the old ones over them.
    ReadReadyVariables();
    Apply(bench.Click(id));
}

void BombaPuzzle::Apply(const BenchOutcome& outcome)
{
    Sounds().Play(outcome.sound);
    WriteReadyVariables();
    RefreshIcons();
    UpdateLayers();
    // Called after the variables and layers are set, so that the function finds the finished
    // state; the remark comes last.
    if (outcome.solved) {
        CallFunction("puzzle_ready");
    }
    Remark(outcome.remark);
}

void BombaPuzzle::ReadReadyVariables()
{
    if (g_game == nullptr) {
        return;
    }
    BenchState& state = bench.MutableState();
    state.charcoalReady = g_game->GetVariable(kCharcoalReady) != 0;
    state.sulphurReady = g_game->GetVariable(kSulphurReady) != 0;
    state.saltpetreReady = g_game->GetVariable(kSaltpetreReady) != 0;
}

void BombaPuzzle::WriteReadyVariables() const
{
    if (g_game == nullptr) {
        return;
    }
    const BenchState& state = bench.State();
    g_game->SetVariable(kCharcoalReady, state.charcoalReady ? 1 : 0);
    g_game->SetVariable(kSulphurReady, state.sulphurReady ? 1 : 0);
    g_game->SetVariable(kSaltpetreReady, state.saltpetreReady ? 1 : 0);
}

void BombaPuzzle::RefreshIcons()
{
    const i32 vessel = bench.State().carried;
    // Content matters only for the jars; the other vessels use 0, so a change in them does not
    // reload their icon.
    const i32 content = vessel >= kJar80 && vessel <= kJar30 ? bench.Jar(vessel) : 0;
    // Most of the work is spared here: both pictures are loaded again only when the carried vessel
    // or its content has changed.
    if (vessel == iconVessel && content == iconContent) {
        return;
    }
    // The cursor lets go of the old pictures before they are freed and the new ones loaded.
    ReleaseIcons();
    if (vessel == kNothing) {
        return;
    }
    const char* const name = IconName(vessel, content);
    if (name != nullptr) {
        normalIcon = LoadIcon(Dir(), name, "_c.kim");
        highlightIcon = LoadIcon(Dir(), name, "_ch.kim");
    }
    // Noted even when a picture did not load, so a missing file is not tried again at every
    // outcome.
    iconVessel = vessel;
    iconContent = content;
    ShowCursorIcon(false);
}

void BombaPuzzle::ReleaseIcons()
{
    // The cursor is cleared only if it shows one of these two pictures; the image of a held item
    // stays on it.
    if (g_cursorManager != nullptr &&
        (g_cursorManager->CarriedItem() == normalIcon.get() || g_cursorManager->CarriedItem() == highlightIcon.get())) {
        g_cursorManager->SetCarriedItem(nullptr);
    }
    normalIcon.reset();
    highlightIcon.reset();
    iconVessel = kNothing;
    // No jar content is -1, so the next RefreshIcons does not take its early return.
    iconContent = -1;
}

void BombaPuzzle::ShowCursorIcon(const bool highlighted) const
{
    if (g_cursorManager == nullptr) {
        return;
    }
    // Falls back to the normal icon when the highlighted one did not load; if that is missing too,
    // the cursor gets null.
    const TiledImage* const icon = highlighted && highlightIcon != nullptr ? highlightIcon.get() : normalIcon.get();
    g_cursorManager->SetCarriedItem(icon);
}

void BombaPuzzle::UpdateLayers()
{
    const BenchState& state = bench.State();
    // A carried vessel disappears from the bench picture, since it hangs on the cursor instead.
    const bool vesselShown = state.carried != kSaltpetreVessel;
    SetLayerActive("saletrom", vesselShown);
    // Only the layer that equals the amount is on: an empty vessel shows "saletrom_0". An amount
    // between two tens would show none.
    for (i32 units = 0; units <= kMostSaltpetre; units += kSaltpetreStep) {
        char name[kNameFieldSize];
        std::snprintf(name, sizeof name, "saletrom_%d", units);
        SetLayerActive(name, vesselShown && state.saltpetre == units);
    }
    for (i32 jar = 0; jar < kJarCount; ++jar) {
        // The -1 matches none of the layers below, so a carried jar has its empty and its filled
        // pictures all turned off.
        const i32 content = state.carried == jar ? -1 : state.jars[static_cast<std::size_t>(jar)];
        char name[kNameFieldSize];
        std::snprintf(name, sizeof name, "%s_ures", kJarPrefixes[jar]);
        SetLayerActive(name, content == kEmpty);
        const i32 capacity = PowderBench::kCapacity[static_cast<std::size_t>(jar)];
        // Content counts tens: 3 in the 50 jar turns on "50_30" and turns off the jar's other
        // layers.
        for (i32 tens = 1; tens <= capacity; ++tens) {
            std::snprintf(name, sizeof name, "%s_%d", kJarPrefixes[jar], tens * 10);
            SetLayerActive(name, content == tens);
        }
        // The 80 jar takes neither saltpetre nor charcoal, as the nulls in its icon row show, so
        // it has no such layers.
        if (jar != kJar80) {
            std::snprintf(name, sizeof name, "%s_sal", kJarPrefixes[jar]);
            SetLayerActive(name, content == kSaltpetreFull);
            std::snprintf(name, sizeof name, "%s_szen", kJarPrefixes[jar]);
            SetLayerActive(name, content == kCharcoalFull);
        }
    }
    SetLayerActive("bomba_ures", !state.bombFull);
    SetLayerActive("bomba_tele", state.bombFull);
    const bool bowlShown = state.carried != kMixingVessel;
    // One bowl layer at most is on, the one whose index equals `collector`; while the mixing
    // vessel is carried there is none.
    for (i32 i = 0; i < static_cast<i32>(std::size(kBowlLayers)); ++i) {
        SetLayerActive(kBowlLayers[i], bowlShown && state.collector == i);
    }
}

void BombaPuzzle::Remark(const powder::Remark remark) const
{
    if (remark == powder::Remark::None || g_narrationTable == nullptr) {
        return;
    }
    const char* const name = RemarkName(g_levelContent.Powder(), remark);
    // A recipe may leave a remark without a narration name; nothing is played then.
    if (name[0] != '\0') {
        g_narrationTable->Play(name);
    }
}

void BombaPuzzle::Render()
{
    StandNode::Render();
    if (g_renderDevice != nullptr) {
        // Set after the node has drawn, so it applies to what is drawn next and not to the node's
        // own picture.
        g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    }
}
