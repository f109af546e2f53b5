// bench-libs: app RenderDX8
// The program's frame time on the sample adventure's first panorama node against a minimal
// OpenGL program that draws six face textures of the same size as a cube around a perspective
// camera, in the same run: mean and median of both and their ratio. In the same program run, the
// effects node (the gatehouse: cover marks, a projected shadow, a movie face) against the first
// node, and the effects node with each of its effects left out in turn, which names the costliest.
// Both are also compared on equal work: the minimal program then draws, besides its cube, as many
// textured, blended quads as the node draws. Every GL call of the process is counted (the
// program's and the minimal program's alike), and the main thread's processor time is read.
// Frames are not paced to the display (CALDREVIN_D3D8_UNPACED).
// Run headless:
// SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bench_frame [frames] [queued]
// The sample data is taken from the "Data" folder of the build (beside the bench folder), copied
// to a temporary folder because the program writes its settings there; the program runs windowed.
#include "bench/ProgramData.h"
#include "compat/d3d8/D3D8Testing.h"
#include "compat/d3d8/GlApi.h"
#include "game/Game.h"
#include "game/IGame.h"
#include "graphics/PanoramaFace.h"
#include "platform/Settings.h"
#include "scene/PanoNode.h"
#include "scene/Scene.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// GL calls and draws of the whole process so far.
struct GlCounts {
    long long calls = 0;
    long long draws = 0;
};
GlCounts g_glCounts;

void* LibGl()
{
    static void* const library = SDL_LoadObject("libGL.so.1");
    return library;
}

template <typename Function>
Function RealGl(const char* const name)
{
    void* const function = LibGl() != nullptr ? SDL_LoadFunction(LibGl(), name) : nullptr;
    if (function == nullptr) {
        std::fprintf(stderr, "bench_frame: %s cannot be found in libGL\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(function);
}

// The entry points loaded after context creation, counted in place.
template <auto Member, bool Draw, typename Pointer = decltype(Member)>
struct CountedGlEntry;

template <auto Member, bool Draw, typename Result, typename... Arguments>
struct CountedGlEntry<Member, Draw, Result (*GlApi::*)(Arguments...)> {
    static inline Result (*real)(Arguments...) = nullptr;
    static Result Call(Arguments... arguments)
    {
        ++g_glCounts.calls;
        if constexpr (Draw) {
            ++g_glCounts.draws;
        }
        return real(arguments...);
    }
    static void Install()
    {
        if (gl.*Member != nullptr && gl.*Member != &Call) {
            real = gl.*Member;
            gl.*Member = &Call;
        }
    }
};

template <auto... Members>
void CountCalls()
{
    (CountedGlEntry<Members, false>::Install(), ...);
}

// Once the program's context has loaded them; again after each load.
void CountLoadedGlCalls()
{
    CountCalls<&GlApi::ActiveTexture, &GlApi::BindBuffer, &GlApi::BindFramebuffer, &GlApi::BindRenderbuffer,
        &GlApi::BindSampler, &GlApi::BlendEquation, &GlApi::BlitFramebuffer, &GlApi::CheckFramebufferStatus,
        &GlApi::ClientActiveTexture, &GlApi::ClipControl, &GlApi::DeleteFramebuffers, &GlApi::DeleteRenderbuffers,
        &GlApi::DeleteSamplers, &GlApi::FramebufferRenderbuffer, &GlApi::FramebufferTexture2D,
        &GlApi::GenFramebuffers, &GlApi::GenRenderbuffers, &GlApi::GenSamplers, &GlApi::GetInternalformativ,
        &GlApi::MultiTexCoord4f, &GlApi::ProvokingVertex, &GlApi::RenderbufferStorageMultisample,
        &GlApi::SamplerParameteri, &GlApi::TexStorage2D>();
    CountedGlEntry<&GlApi::DrawRangeElements, true>::Install();
}

// Main-thread processor time in nanoseconds.
long long ThreadCpuNow()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// What a timed run read at each time stamp.
struct FrameCounters {
    std::vector<GlCounts> gl;
    std::vector<long long> threadCpu;

    void Reserve(const std::size_t stamps)
    {
        gl.reserve(stamps);
        threadCpu.reserve(stamps);
    }
    void Clear()
    {
        gl.clear();
        threadCpu.clear();
    }
    void Stamp()
    {
        gl.push_back(g_glCounts);
        threadCpu.push_back(ThreadCpuNow());
    }
    double Frames() const { return gl.size() >= 2 ? static_cast<double>(gl.size() - 1) : 0.0; }
    double CallsPerFrame() const
    {
        return Frames() > 0.0 ? static_cast<double>(gl.back().calls - gl.front().calls) / Frames() : 0.0;
    }
    double DrawsPerFrame() const
    {
        return Frames() > 0.0 ? static_cast<double>(gl.back().draws - gl.front().draws) / Frames() : 0.0;
    }
    double ThreadCpuMsPerFrame() const
    {
        return Frames() > 0.0 ? static_cast<double>(threadCpu.back() - threadCpu.front()) / 1e6 / Frames() : 0.0;
    }
};

} // namespace

// Every GL 1.x function the program and the minimal program call, counted and passed on to libGL;
// a draw is a glDrawArrays, glDrawElements or glDrawRangeElements, or a glBegin of the cube.
#define COUNTED_GL(result, name, parameters, arguments, drawing)                                                   \
    extern "C" result name parameters                                                                              \
    {                                                                                                              \
        ++g_glCounts.calls;                                                                                        \
        g_glCounts.draws += (drawing);                                                                             \
        static const auto real = RealGl<decltype(&name)>(#name);                                                   \
        return real arguments;                                                                                     \
    }
#define COUNTED_GL_CALL(result, name, parameters, arguments) COUNTED_GL(result, name, parameters, arguments, 0)
#define COUNTED_GL_DRAW(result, name, parameters, arguments) COUNTED_GL(result, name, parameters, arguments, 1)

COUNTED_GL_CALL(void, glAlphaFunc, (GLenum func, GLclampf ref), (func, ref))
COUNTED_GL_DRAW(void, glBegin, (GLenum mode), (mode))
COUNTED_GL_CALL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
COUNTED_GL_CALL(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))
COUNTED_GL_CALL(void, glClear, (GLbitfield mask), (mask))
COUNTED_GL_CALL(void, glClearColor, (GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha), (red, green, blue, alpha))
COUNTED_GL_CALL(void, glClearDepth, (GLclampd depth), (depth))
COUNTED_GL_CALL(void, glClearStencil, (GLint s), (s))
COUNTED_GL_CALL(void, glColor4ub, (GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha), (red, green, blue, alpha))
COUNTED_GL_CALL(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha))
COUNTED_GL_CALL(void, glColorMaterial, (GLenum face, GLenum mode), (face, mode))
COUNTED_GL_CALL(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid * ptr), (size, type, stride, ptr))
COUNTED_GL_CALL(void, glCopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, x, y, width, height))
COUNTED_GL_CALL(void, glCullFace, (GLenum mode), (mode))
COUNTED_GL_CALL(void, glDeleteTextures, (GLsizei n, const GLuint * textures), (n, textures))
COUNTED_GL_CALL(void, glDepthFunc, (GLenum func), (func))
COUNTED_GL_CALL(void, glDepthMask, (GLboolean flag), (flag))
COUNTED_GL_CALL(void, glDepthRange, (GLclampd near_val, GLclampd far_val), (near_val, far_val))
COUNTED_GL_CALL(void, glDisable, (GLenum cap), (cap))
COUNTED_GL_CALL(void, glDisableClientState, (GLenum cap), (cap))
COUNTED_GL_DRAW(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
COUNTED_GL_DRAW(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid * indices), (mode, count, type, indices))
COUNTED_GL_CALL(void, glEnable, (GLenum cap), (cap))
COUNTED_GL_CALL(void, glEnableClientState, (GLenum cap), (cap))
COUNTED_GL_CALL(void, glEnd, (), ())
COUNTED_GL_CALL(GLenum, glGetError, (), ())
COUNTED_GL_CALL(void, glFogf, (GLenum pname, GLfloat param), (pname, param))
COUNTED_GL_CALL(void, glFogfv, (GLenum pname, const GLfloat * params), (pname, params))
COUNTED_GL_CALL(void, glFogi, (GLenum pname, GLint param), (pname, param))
COUNTED_GL_CALL(void, glFrontFace, (GLenum mode), (mode))
COUNTED_GL_CALL(void, glFrustum, (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val), (left, right, bottom, top, near_val, far_val))
COUNTED_GL_CALL(void, glGenTextures, (GLsizei n, GLuint * textures), (n, textures))
COUNTED_GL_CALL(void, glGetIntegerv, (GLenum pname, GLint * params), (pname, params))
COUNTED_GL_CALL(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, GLvoid * pixels), (target, level, format, type, pixels))
COUNTED_GL_CALL(void, glHint, (GLenum target, GLenum mode), (target, mode))
COUNTED_GL_CALL(void, glLightModelfv, (GLenum pname, const GLfloat * params), (pname, params))
COUNTED_GL_CALL(void, glLightModeli, (GLenum pname, GLint param), (pname, param))
COUNTED_GL_CALL(void, glLightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))
COUNTED_GL_CALL(void, glLightfv, (GLenum light, GLenum pname, const GLfloat * params), (light, pname, params))
COUNTED_GL_CALL(void, glLoadIdentity, (), ())
COUNTED_GL_CALL(void, glLoadMatrixf, (const GLfloat * m), (m))
COUNTED_GL_CALL(void, glMaterialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))
COUNTED_GL_CALL(void, glMaterialfv, (GLenum face, GLenum pname, const GLfloat * params), (face, pname, params))
COUNTED_GL_CALL(void, glMatrixMode, (GLenum mode), (mode))
COUNTED_GL_CALL(void, glMultMatrixf, (const GLfloat * m), (m))
COUNTED_GL_CALL(void, glNormal3f, (GLfloat nx, GLfloat ny, GLfloat nz), (nx, ny, nz))
COUNTED_GL_CALL(void, glNormalPointer, (GLenum type, GLsizei stride, const GLvoid * ptr), (type, stride, ptr))
COUNTED_GL_CALL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
COUNTED_GL_CALL(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
COUNTED_GL_CALL(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid * pixels), (x, y, width, height, format, type, pixels))
COUNTED_GL_CALL(void, glRotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
COUNTED_GL_CALL(void, glScalef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED_GL_CALL(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
COUNTED_GL_CALL(void, glShadeModel, (GLenum mode), (mode))
COUNTED_GL_CALL(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))
COUNTED_GL_CALL(void, glStencilMask, (GLuint mask), (mask))
COUNTED_GL_CALL(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))
COUNTED_GL_CALL(void, glTexCoord2fv, (const GLfloat * v), (v))
COUNTED_GL_CALL(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid * ptr), (size, type, stride, ptr))
COUNTED_GL_CALL(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
COUNTED_GL_CALL(void, glTexImage2D, (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid * pixels), (target, level, internalFormat, width, height, border, format, type, pixels))
COUNTED_GL_CALL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
COUNTED_GL_CALL(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid * pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels))
COUNTED_GL_CALL(void, glTranslatef, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
COUNTED_GL_CALL(void, glVertex3fv, (const GLfloat * v), (v))
COUNTED_GL_CALL(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid * ptr), (size, type, stride, ptr))
COUNTED_GL_CALL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
COUNTED_GL_CALL(void, glColor4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), (red, green, blue, alpha))
COUNTED_GL_CALL(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))
COUNTED_GL_CALL(void, glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))

#undef COUNTED_GL_DRAW
#undef COUNTED_GL_CALL
#undef COUNTED_GL

namespace {

constexpr int kDefaultFrames = 300;
constexpr int kSettleFrames = 120;
// The program also settles this long: the scene fades in for a second after the start.
constexpr std::chrono::milliseconds kSettleTime {2500};
// The logo, the menu and the adventure's start must be over by then.
constexpr int kFrameLimit = 20000;
// The cube's six faces; the quads of the same-size draw list cover this share of the frame on top
// of them (the first node draws about 1.4 frames of pixels).
constexpr int kCubeDraws = 6;
constexpr double kQuadCoverage = 0.4;
// The same-size ratio must not exceed this.
constexpr double kSameSizeLimit = 1.3;

// Both programs wait for the GPU at the time stamp, so that a renderer that queues its work
// (llvmpipe) is timed for the frames it draws, not for the commands it takes; "queued" leaves the
// wait out (the minimal program then never waits for its frames).
struct Options {
    int frames = kDefaultFrames;
    bool finish = true;
};

Options ReadOptions(const int argc, char** const argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "queued") {
            options.finish = false;
        } else if (const int frames = std::atoi(argv[i]); frames >= 2) {
            options.frames = frames;
        } else {
            std::fprintf(stderr, "bench_frame: \"%s\" ignored (a frame count of 2 or more, or \"queued\")\n", argv[i]);
        }
    }
    return options;
}

struct Figures {
    double meanMs = 0.0;
    double medianMs = 0.0;
    double minMs = 0.0;
};

// Frame times from consecutive time stamps taken at the same point of every frame.
Figures FiguresOf(const std::vector<Clock::time_point>& stamps)
{
    std::vector<double> frames;
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        frames.push_back(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count());
    }
    Figures figures;
    if (frames.empty()) {
        return figures;
    }
    figures.meanMs = std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    std::sort(frames.begin(), frames.end());
    const std::size_t middle = frames.size() / 2;
    figures.medianMs = frames.size() % 2 != 0 ? frames[middle] : (frames[middle - 1] + frames[middle]) / 2.0;
    figures.minMs = frames.front();
    return figures;
}

// The node whose effects are timed, the view turned onto them, and the share of the first node's
// frames timed per left-out effect.
constexpr const char* kEffectsScene = "scene_02";
constexpr const char* kEffectsNode = "n3";
constexpr float kEffectsView[3] = {-0.25f, 0.45f, 0.0f};
constexpr int kVariantShare = 2;
// The effects node must stay within this many times the first node's frame time.
constexpr double kEffectsLimit = 3.0;

Scene* CurrentScene()
{
    return g_game != nullptr ? static_cast<Game*>(g_game)->CurrentScene() : nullptr;
}

// One way of drawing the effects node: what is left out, switched off by `leave` and back on by
// `restore`; the first has nothing left out.
struct EffectsVariant {
    std::string leftOut;
    std::function<void(Scene&)> leave;
    std::function<void(Scene&)> restore;
    std::vector<Clock::time_point> stamps;
};

// Every effect, object and the two per-object passes of the effects node, each as a variant,
// between two runs with nothing left out (the drift of a shared machine shows between them).
std::vector<EffectsVariant> EffectsVariants(Scene& scene)
{
    std::vector<EffectsVariant> variants;
    variants.push_back({"", [](Scene&) {}, [](Scene&) {}, {}});
    for (int index = 0; index < scene.EffectCount(); ++index) {
        const std::string name = scene.EffectAt(index).name;
        variants.push_back({"effect " + name, [name](Scene& s) { s.FindEffect(name.c_str())->visible = 0; },
                            [name](Scene& s) { s.FindEffect(name.c_str())->visible = 1; }, {}});
    }
    for (int index = 0; index < scene.ObjectCount(); ++index) {
        const std::string name = scene.ObjectAt(index).name;
        variants.push_back({"object " + name, [name](Scene& s) { s.FindObject(name.c_str())->visible = 0; },
                            [name](Scene& s) { s.FindObject(name.c_str())->visible = 1; }, {}});
    }
    variants.push_back({"object shadows", [](Scene&) { g_settings->dynamicShadow = 0; },
                        [](Scene&) { g_settings->dynamicShadow = 1; }, {}});
    const auto setCover = [](Scene& s, const u8 cover) {
        for (int index = 0; index < s.ObjectCount(); ++index) {
            s.FindObject(s.ObjectAt(index).name)->cover = cover;
        }
        for (int index = 0; index < s.EffectCount(); ++index) {
            s.FindEffect(s.EffectAt(index).name)->cover = cover;
        }
    };
    variants.push_back({"cover marks", [setCover](Scene& s) { setCover(s, 0); },
                        [setCover](Scene& s) { setCover(s, 1); }, {}});
    variants.push_back(variants.front());
    return variants;
}

// Drives the real program from its present hook: skips the logo with clicks, starts a new game
// once the game is up, lets the first node settle, then stamps the frames to be timed.
class ProgramRun {
public:
    explicit ProgramRun(const Options& options) : wanted(options.frames), finish(options.finish)
    {
        stamps.reserve(static_cast<std::size_t>(wanted) + 1);
        cpuStamps.reserve(static_cast<std::size_t>(wanted) + 1);
        counters.Reserve(static_cast<std::size_t>(wanted) + 1);
    }

    void OnPresent()
    {
        CountLoadedGlCalls();
        ++frame;
        switch (phase) {
        case Phase::Logo:
            ClickThroughLogo();
            break;
        case Phase::Settle:
            Settle();
            break;
        case Phase::Timing:
            Stamp();
            break;
        case Phase::ToEffects:
            EnterEffectsNode();
            break;
        case Phase::EffectsTiming:
            StampEffects();
            break;
        case Phase::Done:
            break;
        }
        if (phase != Phase::Done && frame > kFrameLimit) {
            std::fprintf(stderr, "bench_frame: the first node was not reached in %d frames\n", kFrameLimit);
            Finish();
        }
    }

    bool Succeeded() const { return stamps.size() == static_cast<std::size_t>(wanted) + 1; }
    const std::vector<EffectsVariant>& Variants() const { return variants; }
    const std::vector<Clock::time_point>& Stamps() const { return stamps; }
    const std::vector<std::clock_t>& CpuStamps() const { return cpuStamps; }
    const FrameCounters& Counters() const { return counters; }
    bool FramesInWindow() const { return framesInWindow; }
    int Width() const { return width; }
    int Height() const { return height; }
    int SwapInterval() const { return swapInterval; }
    int Samples() const { return samples; }
    int WindowWidth() const { return windowWidth; }
    int WindowHeight() const { return windowHeight; }
    unsigned CentreColour() const { return centreColour; }
    const std::string& Renderer() const { return renderer; }

private:
    enum class Phase { Logo, Settle, Timing, ToEffects, EffectsTiming, Done };

    void ClickThroughLogo()
    {
        if (g_game != nullptr) {
            if (!g_game->NewGame()) {
                std::fprintf(stderr, "bench_frame: the new game did not start\n");
                Finish();
                return;
            }
            phase = Phase::Settle;
            settled = 0;
            settleStart = Clock::now();
            return;
        }
        PushLogoClick(frame);
    }

    void Settle()
    {
        if (++settled < kSettleFrames || Clock::now() - settleStart < kSettleTime) {
            return;
        }
        width = static_cast<int>(D3D8Record().presentParameters.BackBufferWidth);
        height = static_cast<int>(D3D8Record().presentParameters.BackBufferHeight);
        samples = static_cast<int>(D3D8Record().presentParameters.MultiSampleType);
        SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &windowWidth, &windowHeight);
        swapInterval = SDL_GL_GetSwapInterval();
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        phase = Phase::Timing;
        Stamp();
    }

    void Stamp()
    {
        if (finish) {
            glFinish();
        }
        stamps.push_back(Clock::now());
        cpuStamps.push_back(std::clock());
        counters.Stamp();
        framesInWindow = D3D8Record().framesInWindow;
        if (stamps.size() == static_cast<std::size_t>(wanted) + 1) {
            ReadCentre();
            phase = Phase::ToEffects;
            settled = 0;
            if (g_game == nullptr || !g_game->RequestSceneChange(kEffectsScene, kEffectsNode)) {
                std::fprintf(stderr, "bench_frame: the effects node cannot be reached\n");
                Finish();
            }
        }
    }

    // Waits for the scene change, turns the view onto the effects and lets it settle.
    void EnterEffectsNode()
    {
        Scene* const scene = CurrentScene();
        SceneNode* const node = scene != nullptr ? scene->CurrentNode() : nullptr;
        if (node == nullptr || std::string(scene->SceneDir()).find(kEffectsScene) == std::string::npos ||
            scene->IsFadingOut()) {
            settled = 0;
            return;
        }
        node->SetRotation(kEffectsView);
        if (++settled < kSettleFrames) {
            return;
        }
        variants = EffectsVariants(*scene);
        variant = 0;
        phase = Phase::EffectsTiming;
        StampEffects();
    }

    // Each variant in turn: its frames stamped with its effect left out.
    void StampEffects()
    {
        Scene* const scene = CurrentScene();
        if (scene == nullptr) {
            Finish();
            return;
        }
        EffectsVariant& current = variants[variant];
        if (current.stamps.empty()) {
            current.leave(*scene);
        }
        if (finish) {
            glFinish();
        }
        current.stamps.push_back(Clock::now());
        const bool everything = current.leftOut.empty();
        const std::size_t frames = static_cast<std::size_t>(everything ? wanted : std::max(wanted / kVariantShare, 2));
        if (current.stamps.size() == frames + 1) {
            current.restore(*scene);
            if (++variant == variants.size()) {
                Finish();
            }
        }
    }

    // The frame's centre pixel as 0xRRGGBB: a panorama is on screen when it is not black.
    void ReadCentre()
    {
        unsigned char pixel[4] = {};
        glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        centreColour = (unsigned {pixel[0]} << 16) | (unsigned {pixel[1]} << 8) | unsigned {pixel[2]};
    }

    void Finish()
    {
        phase = Phase::Done;
        PushQuit();
    }

    const int wanted;
    const bool finish;
    Phase phase = Phase::Logo;
    int frame = 0;
    int settled = 0;
    Clock::time_point settleStart;
    int width = 0;
    int height = 0;
    int swapInterval = 0;
    int samples = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    unsigned centreColour = 0;
    std::string renderer;
    std::vector<Clock::time_point> stamps;
    std::vector<std::clock_t> cpuStamps;
    FrameCounters counters;
    bool framesInWindow = false;
    std::vector<EffectsVariant> variants;
    std::size_t variant = 0;
};


// Processor time of the whole process (every thread of the GL driver too) per frame, in ms.
double CpuMsPerFrame(const std::vector<std::clock_t>& stamps)
{
    if (stamps.size() < 2) {
        return 0.0;
    }
    return 1000.0 * static_cast<double>(stamps.back() - stamps.front()) / CLOCKS_PER_SEC
        / static_cast<double>(stamps.size() - 1);
}

// A face picture of its own colour with a grid, as RGBA rows.
std::vector<unsigned char> FacePixels(const int face, const int side)
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            unsigned char* const texel = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side)
                                                   + static_cast<std::size_t>(x)) * 4];
            const bool line = x % 64 == 0 || y % 64 == 0;
            texel[0] = static_cast<unsigned char>(line ? 255 : 40 * face + x * 100 / side);
            texel[1] = static_cast<unsigned char>(line ? 255 : 200 - 30 * face);
            texel[2] = static_cast<unsigned char>(line ? 255 : y * 200 / side);
            texel[3] = 255;
        }
    }
    return pixels;
}

// The cube's corners per face (counter-clockwise seen from inside), matching texture corners.
constexpr float kFaceCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
};
constexpr float kTexCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

SDL_GLContext CreateContext(SDL_Window* const window)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        context = SDL_GL_CreateContext(window);
    }
    return context;
}

void DrawCube(const GLuint (&textures)[6], const int width, const int height)
{
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double nearPlane = 0.1;
    const double top = nearPlane * std::tan(PanoNode::kFieldOfView / 2.0);
    const double right = top * width / height;
    glFrustum(-right, right, -top, top, nearPlane, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glScalef(kPanoramaHalfSize, kPanoramaHalfSize, kPanoramaHalfSize);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    for (int face = 0; face < 6; ++face) {
        glBindTexture(GL_TEXTURE_2D, textures[face]);
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            glTexCoord2fv(kTexCorners[corner]);
            glVertex3fv(kFaceCorners[face][corner]);
        }
        glEnd();
    }
}

// The minimal program: its own window and context of the program's frame size, six face
// textures with linear filtering, the cube drawn and swapped each frame.
// The framebuffer calls of the present path, from the context.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    bool Load()
    {
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glGenFramebuffers"));
        deleteFramebuffers
            = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
        framebufferRenderbuffer
            = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(SDL_GL_GetProcAddress("glFramebufferRenderbuffer"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(SDL_GL_GetProcAddress("glGenRenderbuffers"));
        deleteRenderbuffers
            = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(SDL_GL_GetProcAddress("glBindRenderbuffer"));
        renderbufferStorage
            = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(SDL_GL_GetProcAddress("glRenderbufferStorage"));
        blitFramebuffer = reinterpret_cast<PFNGLBLITFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
        return genFramebuffers != nullptr && deleteFramebuffers != nullptr && bindFramebuffer != nullptr
            && framebufferRenderbuffer != nullptr && genRenderbuffers != nullptr && deleteRenderbuffers != nullptr
            && bindRenderbuffer != nullptr && renderbufferStorage != nullptr && blitFramebuffer != nullptr;
    }
};

// A frame-sized colour and depth target, copied to the window as the program presents: blitted
// over the whole window (scaled when the sizes differ), which then needs no clear.
class OwnFramebuffer {
public:
    OwnFramebuffer(const FramebufferApi& functions, const int frameWidth, const int frameHeight)
        : api(functions), width(frameWidth), height(frameHeight)
    {
        api.genRenderbuffers(2, buffers);
        api.bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        api.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        api.bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        api.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        api.bindRenderbuffer(GL_RENDERBUFFER, 0);
        api.genFramebuffers(1, &framebuffer);
        api.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    }
    OwnFramebuffer(const OwnFramebuffer&) = delete;
    OwnFramebuffer& operator=(const OwnFramebuffer&) = delete;
    ~OwnFramebuffer()
    {
        api.bindFramebuffer(GL_FRAMEBUFFER, 0);
        api.deleteFramebuffers(1, &framebuffer);
        api.deleteRenderbuffers(2, buffers);
    }

    // Counted as the program's loaded entry points are.
    void BindForDrawing() const
    {
        ++g_glCounts.calls;
        api.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }

    void CopyToWindow(const int windowWidth, const int windowHeight) const
    {
        g_glCounts.calls += 3;
        api.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        api.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        const bool scaled = windowWidth != width || windowHeight != height;
        api.blitFramebuffer(0, 0, width, height, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT,
            scaled ? GL_LINEAR : GL_NEAREST);
    }

private:
    const FramebufferApi& api;
    const int width;
    const int height;
    GLuint framebuffer = 0;
    GLuint buffers[2] = {};
};

// The time stamps of a run of the minimal program and what was read with them.
struct MinimalRun {
    std::vector<Clock::time_point> stamps;
    std::vector<std::clock_t> cpuStamps;
    FrameCounters counters;
};

// Textured, blended quads spread over the frame, one draw each with its own vertex arrays as the
// program's particles are drawn, together covering `coverage` of the frame.
class QuadList {
public:
    QuadList(const int quads, const int width, const int height, const double coverage)
        : count(quads)
    {
        const double side = quads > 0 ? std::sqrt(coverage * width * height / quads) : 0.0;
        corners.reserve(static_cast<std::size_t>(quads) * 8);
        for (int quad = 0; quad < quads; ++quad) {
            // A low-discrepancy spread: no two quads on the same place.
            const double x = std::fmod(0.5 + quad * 0.6180339887, 1.0) * (width - side);
            const double y = (quad + 0.5) / quads * (height - side);
            const float left = static_cast<float>(x);
            const float top = static_cast<float>(y);
            const float right = static_cast<float>(x + side);
            const float bottom = static_cast<float>(y + side);
            corners.insert(corners.end(), {left, top, right, top, left, bottom, right, bottom});
        }
    }

    void Draw(const GLuint texture, const int width, const int height) const
    {
        if (count == 0) {
            return;
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        for (int quad = 0; quad < count; ++quad) {
            glVertexPointer(2, GL_FLOAT, 0, &corners[static_cast<std::size_t>(quad) * 8]);
            glTexCoordPointer(2, GL_FLOAT, 0, kQuadTexCorners);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }

private:
    // In strip order, as the corners.
    static constexpr float kQuadTexCorners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    int count;
    std::vector<float> corners;
};

// How the minimal program shows its frames: straight into a window of the frame's size, or
// through a framebuffer of its own into a window of the program's window size.
enum class MinimalPath { Direct, AsTheProgram };

void DrawMinimalFrames(SDL_Window* const window, const ProgramRun& run, const Options& options,
    const OwnFramebuffer* const own, const QuadList& quads, MinimalRun& timed)
{
    GLuint textures[6] = {};
    glGenTextures(6, textures);
    for (int face = 0; face < 6; ++face) {
        const std::vector<unsigned char> pixels = FacePixels(face, kPanoramaFacePixels);
        glBindTexture(GL_TEXTURE_2D, textures[face]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPanoramaFacePixels, kPanoramaFacePixels, 0, GL_RGBA,
            GL_UNSIGNED_BYTE, pixels.data());
    }
    const std::size_t stampCount = static_cast<std::size_t>(options.frames) + 1;
    timed.stamps.clear();
    timed.stamps.reserve(stampCount);
    timed.cpuStamps.clear();
    timed.cpuStamps.reserve(stampCount);
    timed.counters.Clear();
    timed.counters.Reserve(stampCount);
    for (int frame = 0; frame < kSettleFrames + options.frames + 1; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        if (own != nullptr) {
            own->BindForDrawing();
        }
        DrawCube(textures, run.Width(), run.Height());
        quads.Draw(textures[0], run.Width(), run.Height());
        if (frame >= kSettleFrames) {
            if (options.finish) {
                glFinish();
            }
            timed.stamps.push_back(Clock::now());
            timed.cpuStamps.push_back(std::clock());
            timed.counters.Stamp();
        }
        if (own != nullptr) {
            own->CopyToWindow(run.WindowWidth(), run.WindowHeight());
        }
        SDL_GL_SwapWindow(window);
    }
    glDeleteTextures(6, textures);
}

// The minimal program: its own window and context, six face textures with linear filtering,
// the cube drawn and swapped each frame.
bool RunMinimal(const ProgramRun& run, const Options& options, const MinimalPath path, const int extraQuads,
    MinimalRun& timed)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_frame: %s\n", SDL_GetError());
        return false;
    }
    const bool asTheProgram = path == MinimalPath::AsTheProgram;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, asTheProgram ? 0 : 24);
    const int windowWidth = asTheProgram ? run.WindowWidth() : run.Width();
    const int windowHeight = asTheProgram ? run.WindowHeight() : run.Height();
    SDL_Window* const window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
        windowWidth, windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window != nullptr ? CreateContext(window) : nullptr;
    bool drawn = false;
    FramebufferApi api;
    if (context == nullptr) {
        std::fprintf(stderr, "bench_frame: no OpenGL context: %s\n", SDL_GetError());
    } else if (asTheProgram && !api.Load()) {
        std::fprintf(stderr, "bench_frame: no framebuffer objects\n");
    } else {
        SDL_GL_SetSwapInterval(run.SwapInterval());
        const QuadList quads(extraQuads, run.Width(), run.Height(), kQuadCoverage);
        if (asTheProgram) {
            const OwnFramebuffer own(api, run.Width(), run.Height());
            DrawMinimalFrames(window, run, options, &own, quads, timed);
        } else {
            DrawMinimalFrames(window, run, options, nullptr, quads, timed);
        }
        drawn = glGetError() == GL_NO_ERROR;
    }
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return drawn;
}

void PrintFigures(const char* const name, const Figures& figures)
{
    std::printf("%-24s mean %8.3f ms  median %8.3f ms  min %8.3f ms\n", name, figures.meanMs, figures.medianMs,
        figures.minMs);
}

// GL calls, draws and the main thread's processor time per timed frame.
void PrintWork(const char* const name, const FrameCounters& counters)
{
    std::printf("%-24s %9.1f GL calls  %7.1f draws  main thread %8.3f ms cpu  per frame\n", name,
        counters.CallsPerFrame(), counters.DrawsPerFrame(), counters.ThreadCpuMsPerFrame());
}

// The effects node against the first node, and what each left-out effect saves.
void PrintEffects(const ProgramRun& run, const Figures& firstNode)
{
    const std::vector<EffectsVariant>& variants = run.Variants();
    if (variants.empty()) {
        std::printf("effects node: not timed\n");
        return;
    }
    const Figures before = FiguresOf(variants.front().stamps);
    const Figures after = FiguresOf(variants.back().stamps);
    const Figures all {(before.meanMs + after.meanMs) / 2.0, (before.medianMs + after.medianMs) / 2.0,
        std::min(before.minMs, after.minMs)};
    PrintFigures("effects node (first)", before);
    PrintFigures("effects node (last)", after);
    PrintFigures("program (effects node)", all);
    const double ratio = firstNode.meanMs > 0.0 ? all.meanMs / firstNode.meanMs : 0.0;
    std::printf("ratio effects node / first node: mean %.2f (at most %.1f)%s\n", ratio, kEffectsLimit,
        ratio <= kEffectsLimit ? "" : " EXCEEDED");
    const EffectsVariant* costliest = nullptr;
    double largestSaving = 0.0;
    for (std::size_t index = 1; index + 1 < variants.size(); ++index) {
        const Figures without = FiguresOf(variants[index].stamps);
        const double saving = all.meanMs - without.meanMs;
        std::printf("  without %-22s mean %8.3f ms  (saves %7.3f ms)\n", variants[index].leftOut.c_str(), without.meanMs,
            saving);
        if (costliest == nullptr || saving > largestSaving) {
            costliest = &variants[index];
            largestSaving = saving;
        }
    }
    if (costliest != nullptr && largestSaving > 0.0) {
        std::printf("costliest effect: %s (%.3f ms a frame)\n", costliest->leftOut.c_str(), largestSaving);
    } else {
        std::printf("costliest effect: none saves time measurably in this run\n");
    }
}

}  // namespace

int main(const int argc, char** const argv)
{
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_setenv("CALDREVIN_D3D8_UNPACED", "1", 1);
    D3D8Overrides() = {};
    const Options options = ReadOptions(argc, argv);

    // Windowed, so that the program's window has its frame's size as the minimal program's has.
    const ProgramData data("bench_frame", "[Display]\nFullScr=false\n");
    if (!data.IsReady()) {
        return 1;
    }
    ProgramRun run(options);
    data.Run([&run] { run.OnPresent(); });
    if (!run.Succeeded()) {
        std::fprintf(stderr, "bench_frame: the program's frames were not timed\n");
        return 1;
    }
    // The minimal program runs twice after the program, around its run through the program's
    // present path, to show the drift of a shared machine; its figures are the means of both runs.
    // Then it draws a draw list of the node's size, through the present path the program took.
    const int nodeDraws = static_cast<int>(std::lround(run.Counters().DrawsPerFrame()));
    MinimalRun first;
    MinimalRun second;
    MinimalRun asTheProgram;
    MinimalRun sameSize;
    const MinimalPath programPath = run.FramesInWindow() ? MinimalPath::Direct : MinimalPath::AsTheProgram;
    if (!RunMinimal(run, options, MinimalPath::Direct, 0, first)
        || !RunMinimal(run, options, MinimalPath::AsTheProgram, 0, asTheProgram)
        || !RunMinimal(run, options, MinimalPath::Direct, 0, second)
        || !RunMinimal(run, options, programPath, std::max(nodeDraws - kCubeDraws, 0), sameSize)) {
        std::fprintf(stderr, "bench_frame: the minimal program failed\n");
        return 1;
    }
    const Figures program = FiguresOf(run.Stamps());
    const Figures minimalFirst = FiguresOf(first.stamps);
    const Figures minimalSecond = FiguresOf(second.stamps);
    const Figures minimal {(minimalFirst.meanMs + minimalSecond.meanMs) / 2.0,
        (minimalFirst.medianMs + minimalSecond.medianMs) / 2.0, std::min(minimalFirst.minMs, minimalSecond.minMs)};
    const Figures minimalSameSize = FiguresOf(sameSize.stamps);

    std::printf("%s; frame %dx%d (%d samples) in a %dx%d window%s, swap interval %d, %d timed frames%s, "
                "faces %dx%d, centre pixel #%06x\n",
        run.Renderer().c_str(), run.Width(), run.Height(), run.Samples(), run.WindowWidth(), run.WindowHeight(),
        run.FramesInWindow() ? " (drawn straight into it)" : " (through an off-screen frame)", run.SwapInterval(),
        options.frames,
        options.finish ? " (finished)" : " (queued)", kPanoramaFacePixels, kPanoramaFacePixels, run.CentreColour());
    PrintFigures("program (first node)", program);
    PrintFigures("minimal OpenGL (run 1)", minimalFirst);
    PrintFigures("minimal OpenGL (run 2)", minimalSecond);
    PrintFigures("minimal OpenGL", minimal);
    // Not part of the ratio: the minimal frame presented through a framebuffer as the program does.
    PrintFigures("minimal, program present", FiguresOf(asTheProgram.stamps));
    PrintFigures("minimal, node's draws", minimalSameSize);
    const double meanRatio = minimal.meanMs > 0.0 ? program.meanMs / minimal.meanMs : 0.0;
    const double medianRatio = minimal.medianMs > 0.0 ? program.medianMs / minimal.medianMs : 0.0;
    const double programCpu = CpuMsPerFrame(run.CpuStamps());
    const double minimalCpu = (CpuMsPerFrame(first.cpuStamps) + CpuMsPerFrame(second.cpuStamps)) / 2.0;
    std::printf("cpu per frame: program %.3f ms, minimal %.3f ms, minimal with program present %.3f ms\n", programCpu,
        minimalCpu, CpuMsPerFrame(asTheProgram.cpuStamps));
    PrintWork("program (first node)", run.Counters());
    PrintWork("minimal OpenGL", first.counters);
    PrintWork("minimal, node's draws", sameSize.counters);
    std::printf("ratio program / minimal: mean %.2f, median %.2f (target 1.10, at most 1.20)\n", meanRatio,
        medianRatio);
    const double sameMean = minimalSameSize.meanMs > 0.0 ? program.meanMs / minimalSameSize.meanMs : 0.0;
    const double sameMedian = minimalSameSize.medianMs > 0.0 ? program.medianMs / minimalSameSize.medianMs : 0.0;
    std::printf("ratio program / minimal with the node's draws: mean %.2f, median %.2f (at most %.1f)%s\n", sameMean,
        sameMedian, kSameSizeLimit, sameMean <= kSameSizeLimit ? "" : " EXCEEDED");
    std::printf("cpu ratio program / minimal: %.2f\n", minimalCpu > 0.0 ? programCpu / minimalCpu : 0.0);
    const double sameCpu = sameSize.counters.ThreadCpuMsPerFrame();
    std::printf("main-thread cpu ratio program / minimal with the node's draws: %.2f\n",
        sameCpu > 0.0 ? run.Counters().ThreadCpuMsPerFrame() / sameCpu : 0.0);
    PrintEffects(run, program);
    return 0;
}
