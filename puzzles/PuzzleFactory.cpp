#include "puzzles/PuzzleFactory.h"

#include "platform/Text.h"
#include "puzzles/KapukodPuzzle.h"
#include "puzzles/StarPuzzle.h"

#include <new>

namespace {

using PuzzleMaker = SceneNode* (*)();

template <class PuzzleClass>
SceneNode* Make()
{
    return new (std::nothrow) PuzzleClass();
}

struct PuzzleKey {
    const char* key;
    PuzzleMaker make;
};

// The puzzle keys in the order they are compared. A key whose maker is null names a puzzle
// that is not built yet: it makes no node, like an unknown key, until its class lands here.
constexpr PuzzleKey kPuzzleKeys[] = {
    {"coat_of_arms", nullptr},
    {"secret", nullptr},
    {"enddemo", nullptr},
    {"piano", nullptr},
    {"kapukod", &Make<KapukodPuzzle>},
    {"minaret", nullptr},
    {"star", &Make<StarPuzzle>},
    {"books", nullptr},
    {"camera", nullptr},
    {"prosi", nullptr},
    {"slideshow", nullptr},
    {"bomba", nullptr},
    {"credit", nullptr},
};

}  // namespace

SceneNode* CreatePuzzle(const char* const key)
{
    if (key == nullptr) {
        return nullptr;
    }
    for (const PuzzleKey& entry : kPuzzleKeys) {
        if (EqualsNoCase(key, entry.key)) {
            return entry.make != nullptr ? entry.make() : nullptr;
        }
    }
    return nullptr;
}
