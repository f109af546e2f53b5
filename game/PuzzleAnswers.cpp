/*
 * Turns the attributes of puzzle entries into checked answers. Each parser first resets its
 * output, then tests one attribute after another and leaves through MalformedContentEntry at the
 * first bad one, with a text naming the attribute and its accepted values. The valid flag is set
 * last, once the checks have passed. The small helpers underneath are strict: a list must have the
 * exact length, and a number must fill its whole field.
 */
#include "game/PuzzleAnswers.h"

#include "compat/win32/Win32Stderr.h"
#include "game/ContentEntry.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <charconv>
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

// Strips spaces only; a tab stays and makes ParseNumber fail.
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
    // The whole text must be used up, so "12a" fails although from_chars reads 12 from it. A
    // number too large for the type fails through the error code.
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
        // A comma must follow every number but the last. For three numbers, "1,2" fails at the
        // second for lack of a comma and "1,2,3,4" fails at the third for having one. Numbers read
        // before the failure are already in the output.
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
    // A list of one, which brings the null check along and refuses "5,6".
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

// The step is also the smallest value, so 0 is refused. With a largest value of 80, 10 and 80
// pass, 45 fails on its remainder of 5, and 90 is out of range.
bool IsTensWithin(const i32 value, const i32 largest)
{
    return InRange(value, kSulphurStep, largest) && value % kSulphurStep == 0;
}

// Refusing separators, colons and the two dot names keeps the name from leading out of its folder.
// The length stays below kNameFieldSize to leave room for the terminating null in a field of that
// size.
bool IsPlainFileName(const std::string_view name)
{
    return !name.empty() && name.size() < kNameFieldSize && name.find_first_of("\\/:") == std::string_view::npos &&
           name != "." && name != "..";
}

}  // namespace

bool ParseCoatOfArms(const TiXmlElement& entry, CoatOfArmsAnswer& answer)
{
    answer = {};
    const XmlElementRef element(&entry);
    const char* const key = "coat_of_arms";
    // The list length comes from the array itself, so a change to its size also needs a new
    // message text. The range test runs only after the whole list has been read. Minus one is
    // accepted here alone, for a place without a part.
    if (!ParseList(element.Attribute("parts"), std::span(answer.partImages)) ||
        !AllInRange(answer.partImages, -1, kLargestPartImage)) {
        return MalformedContentEntry(
            key, "needs \"parts\": six image numbers, -1 for none; the puzzle cannot be solved", answer);
    }
    // Colours count from 0, so a palette of 6 allows 0 to 5.
    if (!ParseList(element.Attribute("colours"), std::span(answer.regionColours)) ||
        !AllInRange(answer.regionColours, 0, kPaletteSize - 1)) {
        return MalformedContentEntry(
            key, "needs \"colours\": three paint colours 0 to 5; the puzzle cannot be solved", answer);
    }
    if (!ParseInt(element.Attribute("shape"), answer.shape) || !InRange(answer.shape, 0, kShapeCount - 1)) {
        return MalformedContentEntry(key, "needs \"shape\": 0 to 5; the puzzle cannot be solved", answer);
    }
    if (!ParseInt(element.Attribute("pattern"), answer.pattern) || !InRange(answer.pattern, 0, kPatternCount - 1)) {
        return MalformedContentEntry(key, "needs \"pattern\": 0 to 11; the puzzle cannot be solved", answer);
    }
    if (!ParseList(element.Attribute("figures"), std::span(answer.figures)) ||
        !AllInRange(answer.figures, 0, kLargestFigure)) {
        return MalformedContentEntry(
            key, "needs \"figures\": three figure numbers; the puzzle cannot be solved", answer);
    }
    answer.valid = true;
    return true;
}

bool ParsePowderRecipe(const TiXmlElement& entry, PowderRecipe& recipe)
{
    recipe = {};
    const XmlElementRef element(&entry);
    // Read into a local because the recipe keeps sulphur in tens, while saltpetre goes straight
    // into its field in units.
    i32 sulphur = 0;
    if (!ParseInt(element.Attribute("sulphur"), sulphur) || !IsTensWithin(sulphur, kLargestSulphur)) {
        return MalformedContentEntry(
            "bomba", "needs \"sulphur\": 10 to 80 units in steps of 10; the puzzle cannot be solved", recipe);
    }
    if (!ParseInt(element.Attribute("saltpetre"), recipe.saltpetre) ||
        !IsTensWithin(recipe.saltpetre, kLargestSaltpetre)) {
        return MalformedContentEntry(
            "bomba", "needs \"saltpetre\": 10 to 250 units in steps of 10; the puzzle cannot be solved", recipe);
    }
    // Exact, since only multiples of 10 get this far: 80 units become 8.
    recipe.sulphurTens = sulphur / kSulphurStep;
    // These texts are optional: their results are not tested, and a recipe without them is still
    // valid.
    element.StringAttribute("charcoal_in_bowl", recipe.charcoalInBowl);
    element.StringAttribute("not_ready", recipe.notReady);
    element.StringAttribute("sulphur_low", recipe.sulphurLow);
    element.StringAttribute("sulphur_high", recipe.sulphurHigh);
    element.StringAttribute("charcoal_wrong", recipe.charcoalWrong);
    element.StringAttribute("saltpetre_low", recipe.saltpetreLow);
    element.StringAttribute("saltpetre_high", recipe.saltpetreHigh);
    element.StringAttribute("mixed", recipe.mixed);
    recipe.valid = true;
    return true;
}

bool ParseCandleTower(const TiXmlElement& entry, CandleTowerSolution& solution)
{
    solution = {};
    const XmlElementRef element(&entry);
    if (!ParseInt(element.Attribute("slot"), solution.slot) ||
        !InRange(solution.slot, 0, CandleTowerSolution::kSlotCount - 1)) {
        return MalformedContentEntry("minaret", "needs \"slot\": 0 to 13; the puzzle cannot be solved", solution);
    }
    std::array<f32, 4> target = {};
    // The order is u0, v0, u1, v1, and each lower edge may equal its upper one but not exceed it.
    // "0.2,0.3,0.4,0.5" spans u from 0.2 to 0.4 and v from 0.3 to 0.5. The comparisons are negated
    // as a whole because from_chars accepts "nan": any comparison with it is false, so the negated
    // form refuses it, where a plain test for values outside the range would let it through.
    if (!ParseList(element.Attribute("target"), std::span(target)) || !(0.0f <= target[0] && target[0] <= target[2]) ||
        !(target[2] <= 1.0f) || !(0.0f <= target[1] && target[1] <= target[3]) || !(target[3] <= 1.0f)) {
        return MalformedContentEntry(
            "minaret", "needs \"target\": u0,v0,u1,v1 within 0 to 1; the puzzle cannot be solved", solution);
    }
    const char* const sound = element.Attribute("sound");
    if (sound == nullptr || !IsPlainFileName(sound)) {
        return MalformedContentEntry(
            "minaret", "needs \"sound\": a file name in the folder \"minaretp\"; the puzzle cannot be solved", solution);
    }
    // Copied over only after the sound has passed too, so the solution does not receive a target
    // without a usable sound.
    solution.uMin = target[0];
    solution.vMin = target[1];
    solution.uMax = target[2];
    solution.vMax = target[3];
    CopyBounded(solution.sound, sound);
    solution.valid = true;
    return true;
}

// Takes just the key, so it also serves when there is no entry to parse at all.
void ReportMissingPuzzleContent(const char* const key)
{
    SayOnStderr("caldrevin: the level content gives no valid \"%s\" entry; the puzzle cannot be solved\n",
                key);
}
