#include "game/LevelContent.h"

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

// Copies a note text that fits the field whole; a longer one gives no text, since a cut note
// could never be decoded as the story means it.
bool CopyNote(char (&field)[LevelContent::kNoteFieldSize], const char* const text)
{
    const std::string_view value = text != nullptr ? text : "";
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
        if (std::strcmp(child->Value(), "keypad") == 0) {
            LoadKeypad(*child);
        } else if (std::strcmp(child->Value(), "map") == 0) {
            map.Load(*child);
        } else if (std::strcmp(child->Value(), "library") == 0) {
            ParseLibraryAuthors(*child, libraryAuthors);
        } else if (std::strcmp(child->Value(), "camera") == 0) {
            ParseCameraPlaces(*child, cameraPlaces);
        } else if (std::strcmp(child->Value(), "prospectus") == 0) {
            ParseProspectus(*child, prospectus);
        } else if (std::strcmp(child->Value(), "secret") == 0) {
            LoadSecret(*child);
        } else {
            puzzles.ParseElement(*child);
        }
    }
}

void LevelContent::Clear()
{
    keypadCode[0] = '\0';
    map.Clear();
    root.reset();
    libraryAuthors.clear();
    cameraPlaces.clear();
    prospectus = ProspectusContent();
    puzzles.Clear();
    secretNoteHu[0] = '\0';
    secretNoteEn[0] = '\0';
    secretHintItem = 0;
}

const TiXmlElement* LevelContent::Element(const char* const name) const
{
    return root != nullptr && name != nullptr ? root->FirstChildElement(name) : nullptr;
}

const char* LevelContent::SecretNote(const char* const language) const
{
    const bool hungarian = language != nullptr && std::strcmp(language, "hu") == 0;
    return hungarian ? secretNoteHu : secretNoteEn;
}

void LevelContent::LoadKeypad(const TiXmlElement& element)
{
    // A code that is not all digits, or too long for the field, is no code: a cut or partly
    // read code would open the door to another sequence.
    const char* const code = XmlElementRef(&element).Attribute("code");
    const std::string_view text = code != nullptr ? code : "";
    if (IsDigitText(text) && text.size() < sizeof keypadCode) {
        CopyBounded(keypadCode, text);
    } else {
        keypadCode[0] = '\0';
    }
}

void LevelContent::LoadSecret(const TiXmlElement& element)
{
    const XmlElementRef ref(&element);
    const bool hungarian = CopyNote(secretNoteHu, ref.Attribute("hu"));
    const bool english = CopyNote(secretNoteEn, ref.Attribute("en"));
    if (!hungarian || !english) {
        std::fprintf(stderr, "content.xml: a secret note longer than %d characters is ignored\n",
                     kNoteFieldSize - 1);
    }
    secretHintItem = 0;
    ref.IntAttribute("hint", secretHintItem);
}
