#pragma once

#include "game/SubtitledMovie.h"
#include "graphics/Camera.h"
#include "scene/Callback.h"
#include "scene/SceneNode.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class GuiManager;

struct DialogueTopic {
    // Also the name of the topic's script function.
    char id[kNameFieldSize] = {};
    char movie[kNameFieldSize] = {};
    // 1 while the topic is offered, 2 once it has played.
    char var[kNameFieldSize] = {};
    char label[255] = {};
    bool autoplay = false;
    bool close = false;
};

// A conversation: a looping listening movie while the player picks a topic from the choice list
// of the "adventure" screen; each topic is a movie faded in over the loop and out at its end. A
// "close" topic or the "Quit..." entry ends it with the walk back to the node it was opened from.
class DialogueNode final : public SceneNode, public ICallback {
public:
    // The choice list holds the offered topics and the "Quit..." entry.
    static constexpr i32 kMaxChoices = 21;

    explicit DialogueNode(const SubtitledMovie::PlayerFactory& players = {});
    ~DialogueNode() override;

    bool Load(const TiXmlElement* root) override;
    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;
    void OnMenuSelect(const char* menu, i32 index) override;
    void SaveState(Stream*) override {}
    void LoadState(Stream*) override {}
    Camera* GetCamera() override { return &camera; }
    Camera* GetObjectCamera() override { return &objectCamera; }
    i32 GetStepSound() const override { return -1; }
    i32 GetAmbient() const override { return ambientId; }
    const f32* GetRotation() const override { return rotation; }
    void SetRotation(const f32* value) override;
    void SetLayerActive(const char*, bool) override {}
    void PlayLayer(const char*, bool) override {}
    void StopLayer(const char*) override {}
    void SetLayerFrame(const char*, i32) override {}
    bool IsLayerPlaying(i32) const override { return false; }
    void SetHotspotCursor(i32, i32) override {}

    // The end of a topic movie: the function "<topic id>_end" runs.
    void Notify(void* arg) override;

    i32 CountAvailableTopics() const;
    const std::vector<DialogueTopic>& Topics() const { return topics; }
    const std::vector<i32>& Offered() const { return offered; }
    // The labels of the choice list last sent.
    std::vector<std::string> Choices() const { return {labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(choiceCount)}; }
    bool IsTopicPlaying() const { return topicPlaying; }
    const SubtitledMovie& LoopMovie() const { return loopMovie; }
    const SubtitledMovie& TopicMovie() const { return topicMovie; }
    // The talk ends without being shown or played: its function "close" runs, once.
    void EndUnshown();
    // The dialogue file, named in messages about its movies.
    void SetMoviesNamedBy(const char* file);

private:
    void LoadTopics(const TiXmlElement& element);
    void LoadTopicLabels(const char* language);
    bool IsAvailable(const DialogueTopic& topic) const;
    i32 FindAutoplayTopic() const;
    void StartTopic(i32 topicIndex, bool blockingStart);
    void PlayTopic(i32 menuIndex);
    void ShowTopicMenu();
    void StartLoop(bool blockingStart);
    void RenderTopic();
    void CloseDialogue(SubtitledMovie& frozen);

    Camera camera;
    Camera objectCamera;
    f32 rotation[3] = {};
    i32 ambientId = 0;
    SubtitledMovie loopMovie;
    SubtitledMovie topicMovie;
    bool endRequested = false;
    bool topicPlaying = false;
    bool fadeInStarted = false;
    bool closing = false;
    bool closeCalled = false;
    // The choice list has been sent since the topic started: once per topic.
    bool menuSentForTopic = false;
    i32 pendingTopic = -1;
    i64 fadeStart = 0;
    char loopMovieName[kNameFieldSize] = {};
    char subtitleName[kNameFieldSize] = {};
    std::vector<DialogueTopic> topics;
    std::vector<i32> offered;
    std::array<const char*, kMaxChoices> labels = {};
    std::size_t choiceCount = 0;
    GuiManager* menuManager = nullptr;
};

// Reads the dialogue file; null when it cannot be read. The node may have no topic available.
DialogueNode* LoadDialogueFile(const char* path, const SubtitledMovie::PlayerFactory& players = {});
// Reads the dialogue file; null when it cannot be read or no topic is available yet.
DialogueNode* LoadDialogueNode(const char* path, const SubtitledMovie::PlayerFactory& players = {});
