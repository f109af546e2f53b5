// bench-libs: platform
// LoadXml on 2 MB documents of hostile shapes (deep, wide, long values, many attributes, long
// text, many comments): the time of one load and the most memory the parser held at once
// ("peak_MB"), each to stay within 0.1 s and 64 MB; "read" is 1 when the document was read, 0
// when it was refused. Run one shape a process for its own peak: --benchmark_filter=Deep.
#include "platform/Stream.h"
#include "platform/Xml.h"

#include <benchmark/benchmark.h>

// The replaced new below takes its blocks from malloc, which g++ cannot see when it pairs a
// delete with the new it inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr std::size_t kDocumentSize = 2u << 20;
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void* Allocate(const std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(block, &size, sizeof size);
    const std::size_t live = g_live += size;
    std::size_t peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return block + kHeader;
}

void Release(void* const pointer)
{
    if (pointer == nullptr) {
        return;
    }
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    g_live -= size;
    std::free(block);
}

std::string Repeat(const std::string& piece, const std::size_t size)
{
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() + piece.size() <= size) {
        text += piece;
    }
    return text;
}

// Elements of 128 attributes with values that fill the document, as many as the node limit allows.
std::string ManyAttributes()
{
    std::string element = "<e";
    for (int i = 0; i < 128; ++i) {
        element += " a" + std::to_string(i) + "=\"" + std::string(100, 'v') + "\"";
    }
    element += "/>";
    return "<r>" + Repeat(element, kDocumentSize - 8) + "</r>";
}

// The document's bytes as the stream LoadXml reads.
class TextStream final : public Stream {
public:
    explicit TextStream(const std::string& text) : text(text) {}

    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* const buffer, const u32 count) override
    {
        const u32 moved = std::min(count, static_cast<u32>(text.size()) - position);
        std::memcpy(buffer, text.data() + position, moved);
        position += moved;
        return moved;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(text.size()); }
    u32 Seek(const i32 offset, i32) override { return position = static_cast<u32>(offset); }

private:
    const std::string& text;
    u32 position = 0;
};

void Load(benchmark::State& state, const std::string& text)
{
    TextStream file(text);
    bool read = false;
    std::size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        file.Rewind();
        const std::size_t before = g_live.load();
        g_peak = before;
        state.ResumeTiming();
        TiXmlDocument document;
        read = LoadXml(file, document);
        benchmark::DoNotOptimize(document.FirstChild());
        peak = std::max(peak, g_peak.load() - before);
    }
    state.counters["read"] = read ? 1.0 : 0.0;
    state.counters["peak_MB"] = static_cast<double>(peak) / (1u << 20);
    state.counters["size_MB"] = static_cast<double>(text.size()) / (1u << 20);
}

void Deep(benchmark::State& state) { Load(state, Repeat("<a>", kDocumentSize)); }
void DeepAtTheLimit(benchmark::State& state)
{
    Load(state, Repeat("<a>", 3 * 256) + std::string(kDocumentSize - 7 * 256, 't') + Repeat("</a>", 4 * 256));
}
void Wide(benchmark::State& state) { Load(state, "<r>" + Repeat("<a/>", kDocumentSize - 8) + "</r>"); }
void WideUnderTheNodeLimit(benchmark::State& state)
{
    Load(state, "<r>" + Repeat("<a>" + std::string(205, 't') + "</a>", kDocumentSize - 8) + "</r>");
}
void LongValue(benchmark::State& state) { Load(state, "<r a=\"" + std::string(kDocumentSize - 10, 'v') + "\"/>"); }
void LongText(benchmark::State& state) { Load(state, "<r>" + std::string(kDocumentSize - 8, 't') + "</r>"); }
void ManyAttributesEach(benchmark::State& state) { Load(state, ManyAttributes()); }
void Comments(benchmark::State& state) { Load(state, "<r>" + Repeat("<!---->", kDocumentSize - 8) + "</r>"); }

BENCHMARK(Deep)->Unit(benchmark::kMillisecond);
BENCHMARK(DeepAtTheLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(Wide)->Unit(benchmark::kMillisecond);
BENCHMARK(WideUnderTheNodeLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(LongValue)->Unit(benchmark::kMillisecond);
BENCHMARK(LongText)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyAttributesEach)->Unit(benchmark::kMillisecond);
BENCHMARK(Comments)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(const std::size_t size) { return Allocate(size); }
void* operator new[](const std::size_t size) { return Allocate(size); }
void operator delete(void* const pointer) noexcept { Release(pointer); }
void operator delete[](void* const pointer) noexcept { Release(pointer); }
void operator delete(void* const pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* const pointer, std::size_t) noexcept { Release(pointer); }

BENCHMARK_MAIN();
