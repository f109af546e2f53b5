/*
 * Counts destructor runs in an int owned by the test, so the deletion can still be checked after
 * Release has freed the object.
 */
#include "platform/RefObject.h"

#include <gtest/gtest.h>

namespace {

class Counted : public RefObject {
public:
    explicit Counted(int& destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++destroyed; }

private:
    int& destroyed;
};

TEST(RefObject, ReleaseOfAFreshObjectDeletesItAndAnswersZero)
{
    int destroyed = 0;
    auto* object = new Counted(destroyed);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
