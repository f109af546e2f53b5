#include "puzzles/PuzzleFactory.h"

#include "platform/Text.h"
#include "puzzles/BombaPuzzle.h"
#include "puzzles/BooksPuzzle.h"
#include "puzzles/CameraPuzzle.h"
#include "puzzles/CoatOfArmsPuzzle.h"
#include "puzzles/CreditPuzzle.h"
#include "puzzles/EndDemoPuzzle.h"
#include "puzzles/KapukodPuzzle.h"
#include "puzzles/MinaretPuzzle.h"
#include "puzzles/PianoPuzzle.h"
#include "puzzles/ProspectusPuzzle.h"
#include "puzzles/SecretPuzzle.h"
#include "puzzles/SlideshowPuzzle.h"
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

// The puzzle keys in the order they are compared.
constexpr PuzzleKey kPuzzleKeys[] = {
    {"coat_of_arms", &Make<CoatOfArmsPuzzle>},
    {"secret", &Make<SecretPuzzle>},
    {"enddemo", &Make<EndDemoPuzzle>},
    {"piano", &Make<PianoPuzzle>},
    {"kapukod", &Make<KapukodPuzzle>},
    {"minaret", &Make<MinaretPuzzle>},
    {"star", &Make<StarPuzzle>},
    {"books", &Make<BooksPuzzle>},
    {"camera", &Make<CameraPuzzle>},
    {"prosi", &Make<ProspectusPuzzle>},
    {"slideshow", &Make<SlideshowPuzzle>},
    {"bomba", &Make<BombaPuzzle>},
    {"credit", &Make<CreditPuzzle>},
};

}  // namespace

SceneNode* CreatePuzzle(const char* const key)
{
    if (key == nullptr) {
        return nullptr;
    }
    for (const PuzzleKey& entry : kPuzzleKeys) {
        if (EqualsNoCase(key, entry.key)) {
            return entry.make();
        }
    }
    return nullptr;
}
