#include "game/LevelContent.h"

#include "game/ContentEntry.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

LevelContent g_levelContent;

namespace {

constexpr const char* kContentFile = "content.xml";

bool IsDigitText(const std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](const char c) { return c >= '0' && c <= '9'; });
}

constexpr std::string_view kPianoNotes[] = {"C", "D", "E", "F", "G", "A", "H", "C2"};

// Copies a note text that fits the field whole; a longer one gives no text, since a cut note
// could never be decoded as the story means it.
bool CopyNote(char (&field)[kSecretNoteFieldSize], const char* const text)
{
    const std::string_view value = text != nullptr ? text : "";
    if (value.size() >= sizeof field) {
        field[0] = '\0';
        return false;
    }
    CopyBounded(field, value);
    return true;
}

bool IsBlank(const char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

i32 PianoKeyOfNote(const std::string_view note)
{
    for (std::size_t key = 0; key < std::size(kPianoNotes); ++key) {
        if (note == kPianoNotes[key]) {
            return static_cast<i32>(key);
        }
    }
    return -1;
}

namespace {

// The melody's notes separated by blanks; false (and nothing kept) on an unknown note or one
// past the longest melody.
bool ParseMelody(const std::string_view text, std::vector<i32>& keys)
{
    keys.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsBlank(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) {
            ++end;
        }
        const i32 key = PianoKeyOfNote(text.substr(at, end - at));
        if (key < 0 || keys.size() >= static_cast<std::size_t>(LevelContent::kLongestMelody)) {
            keys.clear();
            return false;
        }
        keys.push_back(key);
        at = end;
    }
    return !keys.empty();
}

}  // namespace

bool LevelContent::Load(const char* const levelDir)
{
    Clear();
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s\\%s", levelDir != nullptr ? levelDir : "", kContentFile);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return false;
    }
    FileHandle stream;
    TiXmlDocument document;
    if (!stream.Open(path) || !LoadXml(stream, document)) {
        return false;
    }
    Parse(document.RootElement());
    return true;
}

void LevelContent::Parse(const TiXmlElement* const root)
{
    if (root == nullptr || std::strcmp(root->Value(), "content") != 0) {
        return;
    }
    this->root.reset(static_cast<TiXmlElement*>(root->Clone()));
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string_view name = child->Value();
        if (name == "keypad") {
            ParseKeypad(*child, keypad);
        } else if (name == "map") {
            map.Load(*child);
        } else if (name == "library") {
            ParseLibraryAuthors(*child, libraryAuthors);
        } else if (name == "camera") {
            ParseCameraPlaces(*child, cameraPlaces);
        } else if (name == "prospectus") {
            ParseProspectus(*child, prospectus);
        } else if (name == "secret") {
            ParseSecret(*child, secret);
        } else if (name == "piano") {
            LoadPiano(*child);
        } else if (name == "coat_of_arms") {
            ParseCoatOfArms(*child, coatOfArms);
        } else if (name == "bomba") {
            ParsePowderRecipe(*child, powder);
        } else if (name == "minaret") {
            ParseCandleTower(*child, candleTower);
        }
    }
}

void LevelContent::Clear()
{
    keypad = {};
    map.Clear();
    root.reset();
    libraryAuthors.clear();
    cameraPlaces.clear();
    prospectus = {};
    coatOfArms = {};
    powder = {};
    candleTower = {};
    secret = {};
    pianoMelody.clear();
    pianoMaxGap = kDefaultPianoGap;
}

const TiXmlElement* LevelContent::Element(const char* const name) const
{
    return root != nullptr && name != nullptr ? root->FirstChildElement(name) : nullptr;
}

const char* LevelContent::SecretNote(const char* const language) const
{
    const bool hungarian = language != nullptr && std::strcmp(language, "hu") == 0;
    return hungarian ? secret.noteHu : secret.noteEn;
}

bool ParseKeypad(const TiXmlElement& element, KeypadContent& out)
{
    out = {};
    const char* const code = XmlElementRef(&element).Attribute("code");
    const std::string_view text = code != nullptr ? code : "";
    if (!IsDigitText(text) || text.size() >= sizeof out.code) {
        return MalformedContentEntry("keypad", "needs \"code\": up to 99 digits; the door cannot be opened", out);
    }
    CopyBounded(out.code, text);
    return true;
}

bool ParseSecret(const TiXmlElement& element, SecretContent& out)
{
    out = {};
    const XmlElementRef ref(&element);
    ref.IntAttribute("hint", out.hintItem);
    const bool hungarian = CopyNote(out.noteHu, ref.Attribute("hu"));
    const bool english = CopyNote(out.noteEn, ref.Attribute("en"));
    if (!hungarian || !english) {
        ReportContentEntry("secret", "has a note longer than 511 characters; it is left out");
        return false;
    }
    return true;
}

void LevelContent::LoadPiano(const TiXmlElement& element)
{
    const XmlElementRef ref(&element);
    const char* const melody = ref.Attribute("melody");
    if (!ParseMelody(melody != nullptr ? melody : "", pianoMelody)) {
        std::fprintf(stderr, "content.xml: the piano melody \"%s\" is not 1 to %d of the notes C D E F G A H C2\n",
                     melody != nullptr ? melody : "", kLongestMelody);
    }
    f32 gap = static_cast<f32>(kDefaultPianoGap);
    ref.FloatAttribute("gap", gap);
    // Only a positive finite pause is a pause; anything else keeps the default.
    pianoMaxGap = gap > 0.0f && gap < 3600.0f ? gap : kDefaultPianoGap;
}
