/*
 * Reads a level's "content.xml" into one shared object. Load clears the old content, parses the
 * file and lets Parse give each known child to the parser for its part. A copy of the root is kept
 * as well, so that Element can still hand out raw elements after the document is gone. The parsers
 * for the keypad and the secret note are here too, and both reset their output before filling it.
 */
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
    // all_of is true for an empty range, so empty text has to be ruled out separately.
    return !text.empty() && std::ranges::all_of(text, [](const char c) { return c >= '0' && c <= '9'; });
}

// Copies a note text that fits the field whole; a longer one gives no text, since a cut note
// could never be decoded as the story means it.
bool CopyNote(char (&field)[kSecretNoteFieldSize], const char* const text)
{
    const std::string_view value = text != nullptr ? text : "";
    // A text as long as the field is refused as well, since the terminating zero needs a place. A
    // null text counts as empty and succeeds, so a missing note is not reported as too long.
    if (value.size() >= sizeof field) {
        field[0] = '\0';
        return false;
    }
    CopyBounded(field, value);
    return true;
}

}  // namespace

bool LevelContent::Load(const char* const levelDir)
{
    // Clearing comes before any check, so a failed Load leaves empty content and not that of the
    // previous level.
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
    // A root with another name than "content" is ignored: the content stays empty, though Load
    // still returns true.
    Parse(document.RootElement());
    return true;
}

void LevelContent::Parse(const TiXmlElement* const root)
{
    if (root == nullptr || std::strcmp(root->Value(), "content") != 0) {
        return;
    }
    // The document is local to Load and takes its elements with it, hence the copy. Cloning an
    // element gives an element, which makes the cast valid; "this->" is needed because the
    // parameter hides the member.
    this->root.reset(static_cast<TiXmlElement*>(root->Clone()));
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string_view name = child->Value();
        if (name == "keypad") {
            // A second "keypad" replaces the first, since ParseKeypad resets its output.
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
}

const TiXmlElement* LevelContent::Element(const char* const name) const
{
    // The element belongs to the kept copy, so it is valid until the next Clear or Parse.
    return root != nullptr && name != nullptr ? root->FirstChildElement(name) : nullptr;
}

const char* LevelContent::SecretNote(const char* const language) const
{
    // Only exactly "hu" selects the Hungarian note; any other language, null included, gets the
    // English one.
    const bool hungarian = language != nullptr && std::strcmp(language, "hu") == 0;
    return hungarian ? secret.noteHu : secret.noteEn;
}

bool ParseKeypad(const TiXmlElement& element, KeypadContent& out)
{
    out = {};
    const char* const code = XmlElementRef(&element).Attribute("code");
    const std::string_view text = code != nullptr ? code : "";
    // The code stays text, so "0451" keeps its leading zero. Missing or empty text, a non-digit as
    // in "12a4", or a code too long for the field is reported as malformed.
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
    // Both notes are copied before either result is tested, so one that is too long does not cost
    // the other: with 600 characters in "hu" and 200 in "en", the Hungarian note is empty, the
    // English one is kept and the result is false.
    const bool hungarian = CopyNote(out.noteHu, ref.Attribute("hu"));
    const bool english = CopyNote(out.noteEn, ref.Attribute("en"));
    if (!hungarian || !english) {
        ReportContentEntry("secret", "has a note longer than 511 characters; it is left out");
        return false;
    }
    return true;
}
