#include "game/PuzzleAnswers.h"

#include "platform/Text.h"
#include "platform/Xml.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace {

constexpr i32 kPaletteSize = 6;
constexpr i32 kShapeCount = 6;
constexpr i32 kPatternCount = 12;
constexpr i32 kLargestFigure = 999;
constexpr i32 kLargestPartImage = 999;
constexpr i32 kSulphurStep = 10;
constexpr i32 kLargestSulphur = 80;
constexpr i32 kLargestSaltpetre = 250;

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

template <typename Number>
bool ParseNumber(const std::string_view text, Number& out)
{
    const std::string_view trimmed = Trimmed(text);
    const char* const end = trimmed.data() + trimmed.size();
    const auto [stop, error] = std::from_chars(trimmed.data(), end, out);
    return !trimmed.empty() && error == std::errc() && stop == end;
}

// Exactly out.size() comma-separated numbers.
template <typename Number, std::size_t Extent>
bool ParseList(const char* const text, const std::span<Number, Extent> out)
{
    if (text == nullptr) {
        return false;
    }
    std::string_view rest = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t comma = rest.find(',');
        const bool last = i + 1 == out.size();
        if (last != (comma == std::string_view::npos)) {
            return false;
        }
        if (!ParseNumber(rest.substr(0, comma), out[i])) {
            return false;
        }
        rest = last ? std::string_view() : rest.substr(comma + 1);
    }
    return true;
}

bool ParseInt(const char* const text, i32& out)
{
    return ParseList(text, std::span<i32>(&out, 1));
}

bool InRange(const i32 value, const i32 low, const i32 high)
{
    return value >= low && value <= high;
}

bool AllInRange(const std::span<const i32> values, const i32 low, const i32 high)
{
    for (const i32 value : values) {
        if (!InRange(value, low, high)) {
            return false;
        }
    }
    return true;
}

void ReportMalformed(const char* const key, const char* const what)
{
    std::fprintf(stderr, "caldrevin: content: the \"%s\" entry is malformed (%s); the puzzle cannot be solved\n", key,
                 what);
}

CoatOfArmsAnswer ParseCoatOfArms(const XmlElementRef& element)
{
    CoatOfArmsAnswer answer;
    if (!ParseList(element.Attribute("parts"), std::span(answer.partImages)) ||
        !AllInRange(answer.partImages, -1, kLargestPartImage)) {
        ReportMalformed("coat_of_arms", "parts: six image numbers, -1 for none");
        return {};
    }
    if (!ParseList(element.Attribute("colours"), std::span(answer.regionColours)) ||
        !AllInRange(answer.regionColours, 0, kPaletteSize - 1)) {
        ReportMalformed("coat_of_arms", "colours: three paint colours 0 to 5");
        return {};
    }
    if (!ParseInt(element.Attribute("shape"), answer.shape) || !InRange(answer.shape, 0, kShapeCount - 1)) {
        ReportMalformed("coat_of_arms", "shape: 0 to 5");
        return {};
    }
    if (!ParseInt(element.Attribute("pattern"), answer.pattern) || !InRange(answer.pattern, 0, kPatternCount - 1)) {
        ReportMalformed("coat_of_arms", "pattern: 0 to 11");
        return {};
    }
    if (!ParseList(element.Attribute("figures"), std::span(answer.figures)) ||
        !AllInRange(answer.figures, 0, kLargestFigure)) {
        ReportMalformed("coat_of_arms", "figures: three figure numbers");
        return {};
    }
    answer.valid = true;
    return answer;
}

bool IsTensWithin(const i32 value, const i32 largest)
{
    return InRange(value, kSulphurStep, largest) && value % kSulphurStep == 0;
}

PowderRecipe ParsePowder(const XmlElementRef& element)
{
    PowderRecipe recipe;
    i32 sulphur = 0;
    if (!ParseInt(element.Attribute("sulphur"), sulphur) || !IsTensWithin(sulphur, kLargestSulphur)) {
        ReportMalformed("bomba", "sulphur: 10 to 80 units in steps of 10");
        return {};
    }
    if (!ParseInt(element.Attribute("saltpetre"), recipe.saltpetre) ||
        !IsTensWithin(recipe.saltpetre, kLargestSaltpetre)) {
        ReportMalformed("bomba", "saltpetre: 10 to 250 units in steps of 10");
        return {};
    }
    recipe.sulphurTens = sulphur / kSulphurStep;
    element.StringAttribute("charcoal_in_bowl", recipe.charcoalInBowl);
    element.StringAttribute("not_ready", recipe.notReady);
    element.StringAttribute("sulphur_low", recipe.sulphurLow);
    element.StringAttribute("sulphur_high", recipe.sulphurHigh);
    element.StringAttribute("charcoal_wrong", recipe.charcoalWrong);
    element.StringAttribute("saltpetre_low", recipe.saltpetreLow);
    element.StringAttribute("saltpetre_high", recipe.saltpetreHigh);
    element.StringAttribute("mixed", recipe.mixed);
    recipe.valid = true;
    return recipe;
}

bool IsPlainFileName(const std::string_view name)
{
    return !name.empty() && name.size() < kNameFieldSize && name.find_first_of("\\/:") == std::string_view::npos &&
           name != "." && name != "..";
}

CandleTowerSolution ParseCandleTower(const XmlElementRef& element)
{
    CandleTowerSolution solution;
    if (!ParseInt(element.Attribute("slot"), solution.slot) ||
        !InRange(solution.slot, 0, CandleTowerSolution::kSlotCount - 1)) {
        ReportMalformed("minaret", "slot: 0 to 13");
        return {};
    }
    std::array<f32, 4> target = {};
    if (!ParseList(element.Attribute("target"), std::span(target)) || !(0.0f <= target[0] && target[0] <= target[2]) ||
        !(target[2] <= 1.0f) || !(0.0f <= target[1] && target[1] <= target[3]) || !(target[3] <= 1.0f)) {
        ReportMalformed("minaret", "target: u0,v0,u1,v1 within 0 to 1");
        return {};
    }
    const char* const sound = element.Attribute("sound");
    if (sound == nullptr || !IsPlainFileName(sound)) {
        ReportMalformed("minaret", "sound: a file name in the folder \"minaretp\"");
        return {};
    }
    solution.uMin = target[0];
    solution.vMin = target[1];
    solution.uMax = target[2];
    solution.vMax = target[3];
    CopyBounded(solution.sound, sound);
    solution.valid = true;
    return solution;
}

}  // namespace

void PuzzleAnswers::Clear()
{
    coatOfArms = {};
    powder = {};
    candleTower = {};
}

bool PuzzleAnswers::ParseElement(const TiXmlElement& element)
{
    const XmlElementRef attributes(&element);
    const char* const name = element.Value();
    if (std::strcmp(name, "coat_of_arms") == 0) {
        coatOfArms = ParseCoatOfArms(attributes);
    } else if (std::strcmp(name, "bomba") == 0) {
        powder = ParsePowder(attributes);
    } else if (std::strcmp(name, "minaret") == 0) {
        candleTower = ParseCandleTower(attributes);
    } else {
        return false;
    }
    return true;
}

void ReportMissingPuzzleContent(const char* const key)
{
    std::fprintf(stderr, "caldrevin: the level content gives no valid \"%s\" entry; the puzzle cannot be solved\n",
                 key);
}
