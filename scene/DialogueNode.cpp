/*
 * Runs a conversation as a set of flags advanced by Render. Load must come before Enter, which
 * resets the flags, matches labels to the loaded topics and may start an autoplay topic. While no
 * topic plays, Render starts the loop, sends the choice list and plays the pick that OnMenuSelect
 * stored; while one plays, RenderTopic fades it and prepares what follows. CloseDialogue only
 * requests the end, and Render then closes the list and goes back.
 */
#include "scene/DialogueNode.h"

#include "game/AdventureMessage.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/ScreenDrawing.h"
#include "platform/DataPath.h"
#include "platform/EngineClock.h"
#include "platform/FileHandle.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/SceneClock.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

constexpr const char* kQuitLabel = "Quit...";
constexpr i32 kTalkCursor = 1;

bool IsTrue(const char* text)
{
    return text != nullptr && EqualsNoCase(text, "true");
}

}  // namespace

DialogueNode::DialogueNode(const SubtitledMovie::PlayerFactory& players) : loopMovie(players), topicMovie(players)
{
    SetName("dialogue");
}

DialogueNode::~DialogueNode()
{
    loopMovie.Close();
    topicMovie.Close();
}

// Unknown children are skipped, and a file without topics still loads; LoadDialogueNode is the one
// that turns such a node down.
bool DialogueNode::Load(const TiXmlElement* const root)
{
    if (root == nullptr) {
        return false;
    }
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement()) {
        const std::string_view kind = child->Value();
        if (kind == "topics") {
            LoadTopics(*child);
        } else if (kind == "functions") {
            LoadFunctions(child);
        } else if (kind == "ambient") {
            XmlElementRef(child).IntAttribute("id", ambientId);
        }
    }
    return true;
}

void DialogueNode::LoadTopics(const TiXmlElement& element)
{
    const XmlElementRef ref(&element);
    ref.StringAttribute("loop", loopMovieName);
    ref.StringAttribute("subtitle", subtitleName);
    for (const TiXmlElement* child = element.FirstChildElement("topic"); child != nullptr;
         child = child->NextSiblingElement("topic")) {
        const XmlElementRef topicRef(child);
        DialogueTopic& topic = topics.emplace_back();
        topicRef.StringAttribute("id", topic.id);
        topicRef.StringAttribute("movie", topic.movie);
        topicRef.StringAttribute("var", topic.var);
        topic.close = IsTrue(topicRef.Attribute("close"));
        topic.autoplay = IsTrue(topicRef.Attribute("autoplay"));
    }
}

// Reads "<subtitle>_<language>.xml" from the node's folder: subtitle "talk" with no language gives
// "talk_en.xml". On failure the labels stay as they were and the topics can still be offered.
void DialogueNode::LoadTopicLabels(const char* language)
{
    if (language == nullptr || EqualsNoCase(language, "none")) {
        language = "en";
    }
    char file[kPathFieldSize];
    char path[kPathFieldSize];
    const int length = std::snprintf(file, sizeof file, "%s_%s.xml", subtitleName, language);
    FileHandle stream;
    TiXmlDocument document;
    // A name that did not fit is refused, since its cut form would name a different file.
    if (length < 0 || length >= static_cast<int>(sizeof file) || !JoinDataPath(path, Dir(), "", file) ||
        !stream.Open(path) || !LoadXml(stream, document) || document.RootElement() == nullptr) {
        return;
    }
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement("subtitle"); child != nullptr;
         child = child->NextSiblingElement("subtitle")) {
        const char* id = child->Attribute("id");
        const char* text = child->Attribute("text");
        // The search goes on after a match, so topics sharing an id all get the label.
        for (DialogueTopic& topic : topics) {
            if (id != nullptr && text != nullptr && EqualsNoCase(topic.id, id)) {
                CopyBounded(topic.label, text);
            }
        }
    }
}

bool DialogueNode::IsAvailable(const DialogueTopic& topic) const
{
    // Only the value 1 offers a topic; 0, 2 or a missing game does not.
    return g_game != nullptr && g_game->GetVariable(topic.var) == 1;
}

i32 DialogueNode::CountAvailableTopics() const
{
    i32 count = 0;
    for (const DialogueTopic& topic : topics) {
        count += IsAvailable(topic) ? 1 : 0;
    }
    return count;
}

// The first available autoplay topic in file order, or -1 for none.
i32 DialogueNode::FindAutoplayTopic() const
{
    for (std::size_t index = 0; index < topics.size(); ++index) {
        if (topics[index].autoplay && IsAvailable(topics[index])) {
            return static_cast<i32>(index);
        }
    }
    return -1;
}

bool DialogueNode::Enter()
{
    // Cleared on each entry, as a flag left from an earlier visit would steer the first Render: a
    // leftover endRequested would go straight back.
    endRequested = false;
    topicPlaying = false;
    fadeInStarted = false;
    closing = false;
    closeCalled = false;
    menuSentForTopic = false;
    pendingTopic = -1;
    // The movies lie below the node's folder, named without its closing backslash.
    char folder[kPathFieldSize];
    CopyBounded(folder, Dir());
    if (const std::size_t length = std::strlen(folder); length > 0 && folder[length - 1] == '\\') {
        folder[length - 1] = '\0';
    }
    loopMovie.SetBaseDir(folder);
    topicMovie.SetBaseDir(folder);
    LoadTopicLabels(g_settings != nullptr ? g_settings->language : nullptr);
    // The manager active on entry is kept, so the choice list and its closing message go to the
    // same one.
    menuManager = g_guiRoot != nullptr ? g_guiRoot->Active() : nullptr;
    if (g_game != nullptr) {
        g_game->PauseMusic();
    }
    if (const i32 autoplay = FindAutoplayTopic(); autoplay >= 0) {
        // The hold lives to the end of this block and so spans the whole blocking start.
        const SceneClockHold hold;
        StartTopic(autoplay, true);
    }
    return true;
}

// The index counts in topics, not in the choice list; PlayTopic does the translation.
void DialogueNode::StartTopic(const i32 topicIndex, const bool blockingStart)
{
    const DialogueTopic& topic = topics[static_cast<std::size_t>(topicIndex)];
    CallFunction(topic.id);
    if (g_game != nullptr) {
        // From here on IsAvailable turns the topic down unless its variable is set to 1 again.
        g_game->SetVariable(topic.var, 2);
    }
    topicPlaying = true;
    // Known from the start, so that RenderTopic ends the talk after a "close" topic instead of
    // offering another list.
    closing = topic.close;
    fadeInStarted = false;
    menuSentForTopic = false;
    // The index itself travels as the pointer value, so there is nothing to free; Notify turns it
    // back into an index.
    void* const arg = reinterpret_cast<void*>(static_cast<std::intptr_t>(topicIndex));
    topicMovie.Play(topic.movie, this, arg, false, blockingStart);
}

// Maps a list row to a topic: with offered holding 0, 2 and 5, row 1 plays topic 2.
void DialogueNode::PlayTopic(const i32 menuIndex)
{
    if (menuIndex < 0 || menuIndex >= static_cast<i32>(offered.size())) {
        return;
    }
    const SceneClockHold hold;
    StartTopic(offered[static_cast<std::size_t>(menuIndex)], false);
    // Starts transparent; RenderTopic raises the alpha once the movie has begun.
    topicMovie.SetColour(WhiteWithAlpha(0.0f));
}

// Rebuilds the list from the topics available now. When none is left it sends nothing and sets
// closing, which RenderTopic tests again after the call.
void DialogueNode::ShowTopicMenu()
{
    offered.clear();
    choiceCount = 0;
    bool offersClose = false;
    for (std::size_t index = 0; index < topics.size(); ++index) {
        // One entry is kept for "Quit...".
        if (IsAvailable(topics[index]) && static_cast<i32>(offered.size()) < kMaxChoices - 1) {
            // Points into the topic's own label buffer, so topics must not grow or shrink while
            // the list is in use.
            labels[offered.size()] = topics[index].label;
            offered.push_back(static_cast<i32>(index));
            offersClose = offersClose || topics[index].close;
        }
    }
    if (offered.empty()) {
        closing = true;
        return;
    }
    choiceCount = offered.size();
    menuSentForTopic = true;
    // An offered "close" topic already gives a way out. Otherwise three topics make a count of 4,
    // with "Quit..." at row 3.
    if (!offersClose) {
        labels[choiceCount++] = kQuitLabel;
    }
    const std::size_t count = choiceCount;
    if (menuManager != nullptr) {
        menuManager->SendTo("adventure", kMessageDialogueChoices, static_cast<intptr_t>(count),
                            reinterpret_cast<intptr_t>(labels.data()));
    }
}

void DialogueNode::OnMenuSelect(const char* const /*menu*/, const i32 index)
{
    if (index < 0) {
        return;
    }
    if (index < static_cast<i32>(offered.size())) {
        // Only stored here: the list can be sent in a topic's last second, and the pick then waits
        // until Render finds no topic playing.
        pendingTopic = index;
        return;
    }
    // A row past the offered topics is the "Quit..." entry.
    CloseDialogue(loopMovie);
}

void DialogueNode::StartLoop(const bool blockingStart)
{
    loopMovie.Play(loopMovieName, nullptr, nullptr, true, blockingStart);
}

// Can be reached on several frames and from the menu, so closeCalled keeps the script function
// "close" to one call. Leaving the node is put off to the end of Render through endRequested.
void DialogueNode::CloseDialogue(SubtitledMovie& frozen)
{
    if (closeCalled) {
        return;
    }
    frozen.Freeze();
    closeCalled = true;
    CallFunction("close");
    endRequested = true;
}

// Works in three phases: the topic movie has ended, it is in its last second, or it is still
// fading in or playing in full.
void DialogueNode::RenderTopic()
{
    if (!topicMovie.IsOpen()) {
        topicPlaying = false;
        // The loop started in the topic's last second may have no picture yet: it starts again
        // waiting for its first, or this frame would show nothing but black.
        if (loopMovie.IsOpen() && !loopMovie.HasStarted()) {
            const SceneClockHold hold;
            loopMovie.Start(true, true);
        }
        // A topic too short to have faded in over the loop ends with the loop still running:
        // what follows it is decided now, or the dialogue would wait forever.
        if (loopMovie.IsOpen() && !closing && !menuSentForTopic) {
            ShowTopicMenu();
        }
        // Tested after ShowTopicMenu, which may just have set it for lack of topics.
        if (closing) {
            CloseDialogue(loopMovie);
        }
        return;
    }
    const f32 remaining = topicMovie.GetDuration() - topicMovie.GetTime();
    if (remaining < 1.0f) {
        // Once per topic: a loop movie that cannot be opened is not tried, nor the list sent, again.
        if (!loopMovie.IsOpen() && !menuSentForTopic) {
            if (!closing) {
                ShowTopicMenu();
            }
            // A second test, not an else: ShowTopicMenu sets closing when nothing is left to
            // offer, and then the loop must not start.
            if (!closing) {
                StartLoop(false);
            } else {
                // The loop is not open here, so the topic's picture is the one to freeze.
                CloseDialogue(topicMovie);
            }
        }
        // Fades out over the last half second: 0.25 seconds left gives alpha 0.5. Without a
        // started loop behind it the topic would fade to the black screen.
        if (remaining < 0.5f && loopMovie.HasStarted() && topicMovie.IsOpen()) {
            topicMovie.SetColour(WhiteWithAlpha(2.0f * remaining));
        }
        return;
    }
    if (topicMovie.HasStarted() && loopMovie.IsOpen()) {
        // The fade is timed from the first frame on which the topic has started, so a slow start
        // does not use it up.
        if (!fadeInStarted) {
            fadeInStarted = true;
            fadeStart = EngineClockNow();
        }
        // Full alpha after half a second: 0.25 seconds gives 0.5.
        const f32 fade = static_cast<f32>(2.0 * EngineSecondsSince(fadeStart));
        if (fade < 1.0f) {
            topicMovie.SetColour(WhiteWithAlpha(fade));
        } else {
            topicMovie.SetColour(kOpaqueWhite);
            // Finished only once the opaque topic covers it; until then it is the picture behind
            // the fade.
            loopMovie.Finish();
        }
    }
}

void DialogueNode::Render()
{
    if (g_guiRoot != nullptr) {
        g_guiRoot->Apply();
    }
    DrawBlackScreen();
    if (topicPlaying) {
        if (g_renderDevice != nullptr) {
            g_renderDevice->SetState(RenderState::AlphaBlendEnable, 1);
        }
        RenderTopic();
    } else {
        // Reached on the first frame after an entry without autoplay. The flags keep a loop that
        // cannot be opened from being tried on each frame.
        if (!loopMovie.IsOpen() && !menuSentForTopic && !closing) {
            const SceneClockHold hold;
            StartLoop(true);
            ShowTopicMenu();
        }
        if (pendingTopic != -1) {
            PlayTopic(pendingTopic);
            pendingTopic = -1;
        }
    }
    // The loop comes before the topic, which is blended over it, and both come after the colours
    // were set above.
    loopMovie.Update();
    topicMovie.Update();
    if (endRequested) {
        // Cleared first, so one request leads to one GoBack.
        endRequested = false;
        // The choice list goes with the conversation.
        if (menuManager != nullptr) {
            menuManager->SendTo("adventure", kMessageDialogueClose, 0, 0);
        }
        if (g_game != nullptr) {
            g_game->GoBack();
            g_game->HideSubtitle();
        }
    }
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    }
}

void DialogueNode::Update()
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetCursor(kTalkCursor);
    }
}

void DialogueNode::Unload()
{
    loopMovie.Finish();
    topicMovie.Finish();
    if (g_game != nullptr) {
        // Counterpart of the PauseMusic in Enter.
        g_game->ResumeMusic();
    }
}

// Null leaves the rotation unchanged; otherwise three floats are read.
void DialogueNode::SetRotation(const f32* const value)
{
    if (value != nullptr) {
        std::memcpy(rotation, value, sizeof rotation);
    }
}

void DialogueNode::Notify(void* const arg)
{
    // A negative value becomes a huge unsigned one, so the single range test below rejects it too.
    const auto index = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(arg));
    if (index >= topics.size()) {
        return;
    }
    // Holds the longest id, kNameFieldSize - 1 characters, plus "_end" and the terminator exactly.
    char function[kNameFieldSize + 4];
    std::snprintf(function, sizeof function, "%s_end", topics[index].id);
    CallFunction(function);
}

void DialogueNode::SetMoviesNamedBy(const char* const file)
{
    loopMovie.SetNamedBy(file);
    topicMovie.SetNamedBy(file);
}

// Shares closeCalled with CloseDialogue, so whichever comes first runs "close". No movie is frozen
// and no walk back requested.
void DialogueNode::EndUnshown()
{
    if (closeCalled) {
        return;
    }
    closeCalled = true;
    CallFunction("close");
}

// The caller owns the returned node. Its folder is set from the path because Enter looks for the
// labels and movies there.
DialogueNode* LoadDialogueFile(const char* const path, const SubtitledMovie::PlayerFactory& players)
{
    FileHandle stream;
    TiXmlDocument document;
    if (path == nullptr || !stream.Open(path) || !LoadXml(stream, document)) {
        return nullptr;
    }
    auto node = std::make_unique<DialogueNode>(players);
    node->SetDirFromPath(path);
    node->SetMoviesNamedBy(path);
    if (!node->Load(document.RootElement())) {
        return nullptr;
    }
    return node.release();
}

DialogueNode* LoadDialogueNode(const char* const path, const SubtitledMovie::PlayerFactory& players)
{
    std::unique_ptr<DialogueNode> node(LoadDialogueFile(path, players));
    // Availability comes from the game's variables, so without a game the count is 0 and the node
    // is deleted here.
    if (node == nullptr || node->CountAvailableTopics() == 0) {
        return nullptr;
    }
    return node.release();
}
