/*
 * Checks the text that a software exception shows, by collecting modal boxes in a vector instead
 * of putting them on screen. The fixture installs a presenter that stores each box; a test creates
 * or catches an exception, calls Show, and compares the stored text with the layout built by
 * Report. Exceptions are counted objects, so each test gives up its reference with Release.
 */
#include "platform/Exception.h"

#include "compat/win32/Win32Report.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

class ExceptionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The presenter holds a pointer to this fixture, so TearDown must replace it before the
        // fixture is gone.
        Win32SetModalBoxPresenter([this](const Win32ModalBox& box) { shown.push_back(box); });
    }

    void TearDown() override { Win32SetModalBoxPresenter({}); }

    static std::string Report(const std::string& method, const std::string& location, const std::string& message)
    {
        return "Software Exception\nMethod: " + method + "\nLocate: " + location + "\nMessage: " + message;
    }

    std::vector<Win32ModalBox> shown;
};

// A source path and line, with the text expected after "Locate: ".
struct LocationCase {
    const char* path;
    i32 line;
    const char* expected;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const LocationCase& testCase, std::ostream* os)
{
    *os << "path=" << (testCase.path != nullptr ? testCase.path : "null") << " line=" << testCase.line
        << " expected=" << (testCase.expected != nullptr ? testCase.expected : "null");
}

class ExceptionLocationTest : public ExceptionTest, public ::testing::WithParamInterface<LocationCase> {
};

// Both slashes count as separators and are kept as written. In "a\b/c\d/e.cpp" the third separator
// from the end stands before "c", which leaves "c\d/e.cpp". A path with fewer than three
// separators stays whole.
TEST_P(ExceptionLocationTest, LocationIsTheLineAndTheLastThreePathComponents)
{
    const LocationCase& location = GetParam();
    SoftwareException* const exception = SoftwareException::Create("M", "msg", location.path, location.line);
    EXPECT_EQ(exception->RefCount(), 1);
    exception->Show();
    EXPECT_EQ(exception->Release(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Report("M", location.expected, "msg"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ExceptionLocationTest,
    ::testing::Values(
        LocationCase { "D:\\Korvid\\Engine\\Render\\Dx8\\RenderDx8.cpp", 412, "(412) Render\\Dx8\\RenderDx8.cpp" },
        LocationCase { "/work/main/RenderDX8/RenderDx8.cpp", 7, "(7) main/RenderDX8/RenderDx8.cpp" },
        LocationCase { "\\b\\c\\d.cpp", 1, "(1) b\\c\\d.cpp" },
        LocationCase { "a\\b/c\\d/e.cpp", 2, "(2) c\\d/e.cpp" },
        LocationCase { "Render\\Dx8\\RenderDx8.cpp", 3, "(3) Render\\Dx8\\RenderDx8.cpp" },
        LocationCase { "RenderDx8.cpp", -5, "(-5) RenderDx8.cpp" },
        LocationCase { "", 0, "(0) " }));

TEST_F(ExceptionTest, OverlongLocationIsCutToItsField)
{
    const std::string longName(400, 'x');
    SoftwareException* const exception = SoftwareException::Create("M", "msg", longName.c_str(), 99);
    exception->Show();
    exception->Release();
    ASSERT_EQ(shown.size(), 1u);
    // The field holds 255 characters, of which "(99) " takes 5, so 250 of the 400 remain.
    EXPECT_EQ(shown[0].text, Report("M", "(99) " + std::string(255 - 5, 'x'), "msg"));
}

TEST_F(ExceptionTest, ThrownPointerIsCaughtShownAndReleased)
{
    int line = 0;
    try {
        // The throw records its own line, so it must stay directly below this one.
        line = __LINE__ + 1;
        ThrowSoftwareException("RenderDx8::SetDisplay", "Unable to Get Device Capabilities");
    } catch (IException* exception) {
        exception->Show();
        // The catcher owns the only reference, so this call deletes the exception.
        EXPECT_EQ(exception->Release(), 0);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Exception");
    EXPECT_EQ(shown[0].button, "Finish");
    // The location ends in this file's own last two folders and name; moving the file changes the
    // expected text.
    EXPECT_EQ(shown[0].text,
        Report("RenderDx8::SetDisplay", "(" + std::to_string(line) + ") platform/exception/ExceptionTest.cpp",
            "Unable to Get Device Capabilities"));
}

TEST_F(ExceptionTest, SetReplacesEverything)
{
    SoftwareException* const exception = SoftwareException::Create("first", "one", "a\\b.cpp", 1);
    // Four components, so the new path is shortened as well and loses its "c".
    exception->Set("second", "two", "c\\d\\e\\f.cpp", 2);
    exception->Show();
    exception->Release();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Report("second", "(2) d\\e\\f.cpp", "two"));
}

} // namespace
