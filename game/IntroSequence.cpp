/*
 * Plays a level's opening movie between two lists of picture layers. Load reads the layers and the
 * movie entry from the XML, starts the movie and only then sets pending, the flag that lets Update
 * do anything. Update draws one frame and calls Stop once the movie has closed; Stop also runs at
 * the start of Load, so a new intro starts from an empty state.
 */
#include "game/IntroSequence.h"

#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "screens/DrawFade.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr f32 kFadeSeconds = 1.0f;

// "x,y" as two decimal prefixes; absent parts are 0.
void ReadPosition(const char* text, i32& x, i32& y)
{
    // Both are zeroed first, so null text gives 0,0. "120,45" gives 120 and 45, "120" gives 120
    // and 0, and ",45" gives 0 and 45.
    x = 0;
    y = 0;
    if (text == nullptr) {
        return;
    }
    x = std::atoi(text);
    if (const char* comma = std::strchr(text, ',')) {
        y = std::atoi(comma + 1);
    }
}

}  // namespace

IntroSequence::~IntroSequence()
{
    movie.Close();
    ClearLayers();
}

bool IntroSequence::Load(const char* const levelDir)
{
    Stop();
    if (levelDir == nullptr) {
        return false;
    }
    const int length = std::snprintf(folder, sizeof folder, "%s\\Movie\\", levelDir);
    char path[kPathFieldSize];
    // snprintf returns the length it needed, so a result of the field's size or more means the
    // text was cut. The second call runs only when folder is whole.
    if (length < 0 || length >= static_cast<int>(sizeof folder) ||
        std::snprintf(path, sizeof path, "%sintro.xml", folder) >= static_cast<int>(sizeof path)) {
        return false;
    }
    FileHandle stream;
    TiXmlDocument document;
    if (!stream.Open(path) || !LoadXml(stream, document)) {
        return false;
    }
    std::string movieFile;
    i32 x = 0;
    i32 y = 0;
    // The "layers" and "movie" elements are siblings at the top of the document, without a common
    // root. With several movies, the last one counts.
    for (const TiXmlElement* element = document.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const std::string_view kind = element->Value();
        if (kind == "layers") {
            for (const TiXmlElement* list = element->FirstChildElement(); list != nullptr;
                 list = list->NextSiblingElement()) {
                const std::string_view side = list->Value();
                if (side == "back") {
                    backLayers.Load(*list, folder);
                } else if (side == "front") {
                    frontLayers.Load(*list, folder);
                }
            }
        } else if (kind == "movie") {
            const char* file = element->Attribute("file");
            movieFile = file != nullptr ? file : "";
            ReadPosition(element->Attribute("pos"), x, y);
        }
    }
    movie.SetBaseDir(levelDir);
    movie.SetNamedBy(path);
    // By now the layers may be loaded, so a movie that does not start has to clear them again;
    // pending is still false from Stop.
    if (movieFile.empty() || !movie.Play(movieFile.c_str(), nullptr, nullptr, false, true)) {
        ClearLayers();
        return false;
    }
    movie.SetPosition(static_cast<f32>(x), static_cast<f32>(y));
    backLayers.RestoreAll();
    frontLayers.RestoreAll();
    duration = movie.GetDuration();
    pending = true;
    return true;
}

void IntroSequence::Update()
{
    if (!pending) {
        return;
    }
    backLayers.DrawAll();
    movie.Update();
    frontLayers.DrawAll();
    // The movie closed during this frame, so the frame is covered by a full fade before everything
    // is released.
    if (!movie.IsOpen()) {
        DrawFade(1.0f);
        Stop();
        return;
    }
    const f32 remaining = duration - movie.GetTime();
    // With a duration of 30 and a time of 29.25, 0.75 seconds remain and the fade is 0.25.
    if (remaining <= kFadeSeconds) {
        DrawFade(kFadeSeconds - remaining);
    }
}

void IntroSequence::Stop()
{
    // The layers go whether the movie ended by itself, on Esc or now.
    movie.Close();
    ClearLayers();
    pending = false;
}

void IntroSequence::ClearLayers()
{
    // Invalidating comes first because after Clear the lists no longer hold the layers it is meant
    // for.
    backLayers.InvalidateAll();
    frontLayers.InvalidateAll();
    backLayers.Clear();
    frontLayers.Clear();
}
