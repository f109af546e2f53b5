// The program's global new and delete forwarded to the memory pool. Built without sanitizers
// and without a test framework, so nothing but the pool serves the allocations it checks.

#include "platform/MemoryPool.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

int g_failures = 0;

void Check(const bool condition, const char* const what)
{
    if (!condition) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++g_failures;
    }
}

// Gives 0 for a pointer the pool does not know, for a page without an owner and for a large block,
// so a wrong origin fails the size comparison instead of following a null pointer.
u32 BlockSizeOf(const void* const block)
{
    const PageDesc* const page = GetMemoryPool().FindPage(block);
    if (page == nullptr || page->owner == nullptr || GetMemoryPool().IsLargeBlock(*page)) {
        return 0;
    }
    return page->owner->blockSize;
}

bool IsAligned(const void* const block, const std::uintptr_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

// An alignment above the default of operator new makes new Wide call the overload taking
// std::align_val_t.
struct alignas(64) Wide {
    u8 bytes[64];
};

void PlainNewComesFromThePoolSixteenByteAligned()
{
    // A size of 17 needs 32 and 100 needs 112, which is 7 times 16, so the 16-byte alignment comes
    // with the class size.
    struct Case {
        std::size_t size;
        u32 blockSize;
    };
    // Sizes go up to the first class whose size is a multiple of 16.
    const Case cases[] = {{1, 16}, {10, 16}, {17, 32}, {40, 48}, {100, 112}, {1000, 1024}, {32768, 32768}};
    for (const Case& entry : cases) {
        void* const block = ::operator new(entry.size);
        Check(BlockSizeOf(block) == entry.blockSize, "plain new takes its 16-byte multiple class");
        Check(IsAligned(block, 16), "plain new is 16-byte aligned");
        const PageDesc* const page = GetMemoryPool().FindPage(block);
        // Read while the block is still live, so the delete must lower it by exactly one. A page
        // left without an owner after the delete passes as well, its count then not compared.
        const u32 usedBefore = page->used;
        ::operator delete(block);
        Check(page->owner == nullptr || page->used == usedBefore - 1, "delete gives the block back to its page");
    }
}

void ArraysAlignedAndLargeBlocksComeFromThePool()
{
    // With 4-byte ints this asks for 400 bytes, itself a multiple of 16, yet 448 is expected:
    // classes of this size lie further than 16 bytes apart.
    auto* const numbers = new int[100];
    Check(BlockSizeOf(numbers) == 448, "new[] takes the first 16-byte multiple class of 400 bytes");
    delete[] numbers;

    auto* const wide = new Wide;
    Check(IsAligned(wide, 64) && BlockSizeOf(wide) == 64, "aligned new takes a 64-byte multiple class");
    delete wide;

    auto* const large = new u8[100000];
    const PageDesc* const page = GetMemoryPool().FindPage(large);
    Check(page != nullptr && GetMemoryPool().IsLargeBlock(*page), "a large new is a large block of the pool");
    delete[] large;
}

void LibraryContainersUseThePool()
{
    // Forty characters are too long for the buffer inside the usual string objects, so data()
    // points to allocated storage; with the terminator that is 41 bytes, which land in the 48
    // class.
    std::vector<std::string> words;
    for (int index = 0; index < 200; ++index) {
        words.push_back(std::string(40, static_cast<char>('a' + index % 26)));
    }
    Check(GetMemoryPool().FindPage(words.data()) != nullptr, "vector storage comes from the pool");
    Check(BlockSizeOf(words.back().data()) == 48, "string storage comes from the pool");
    // The usual libraries put the int and its reference counts in one block, so get() may point
    // inside the block and FindPage has to cope with that.
    auto shared = std::make_shared<int>(7);
    Check(GetMemoryPool().FindPage(shared.get()) != nullptr, "make_shared comes from the pool");
}

void RefusalThrowsOrAnswersNull()
{
    const std::size_t huge = static_cast<std::size_t>(-1) / 2;
    Check(::operator new(huge, std::nothrow) == nullptr, "nothrow new answers null when refused");
    bool thrown = false;
    try {
        // Reached without a throw, the block is given back and thrown stays false, which fails the
        // check below.
        void* const block = ::operator new(huge);
        ::operator delete(block);
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    Check(thrown, "plain new throws bad_alloc when refused");
}

}  // namespace

int main()
{
    PlainNewComesFromThePoolSixteenByteAligned();
    ArraysAlignedAndLargeBlocksComeFromThePool();
    LibraryContainersUseThePool();
    RefusalThrowsOrAnswersNull();
    if (g_failures != 0) {
        std::fprintf(stderr, "%d checks failed\n", g_failures);
        return 1;
    }
    std::printf("forwarded new: every check passed\n");
    return 0;
}
