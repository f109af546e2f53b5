/*
 * Holds a byte block whose size in use can be smaller than its capacity. Read and Truncate lower
 * the size without giving memory back, and Resize makes the full capacity usable again. Allocation
 * failures are reported as false, not thrown.
 */
#include "platform/DataBuffer.h"

#include "platform/DiskFile.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <utility>

namespace {

std::atomic<u32> g_largestBlockForTesting {0};

bool Refused(const u32 n)
{
    const u32 largest = g_largestBlockForTesting.load(std::memory_order_relaxed);
    return largest != 0 && n > largest;
}

}  // namespace

void LimitDataBuffersForTesting(const u32 limit)
{
    g_largestBlockForTesting.store(limit, std::memory_order_relaxed);
}

DataBuffer::DataBuffer(DataBuffer&& other) noexcept
    : data(std::move(other.data)),
      size(std::exchange(other.size, 0)),
      capacity(std::exchange(other.capacity, 0))
{
}

DataBuffer& DataBuffer::operator=(DataBuffer&& other) noexcept
{
    if (this != &other) {
        data = std::move(other.data);
        size = std::exchange(other.size, 0);
        capacity = std::exchange(other.capacity, 0);
    }
    return *this;
}

bool DataBuffer::Resize(const u32 n)
{
    // Compares the capacity, not the size: a block of 100 bytes truncated to 40 is reused for 100,
    // but replaced for 40.
    if (data != nullptr && capacity == n) {
        size = n;
        return true;
    }
    Free();
    if (n == 0) {
        return true;
    }
    if (Refused(n)) {
        return false;
    }
    data.reset(new (std::nothrow) u8[n]);
    if (data == nullptr) {
        return false;
    }
    size = n;
    capacity = n;
    return true;
}

void DataBuffer::Free()
{
    data.reset();
    size = 0;
    capacity = 0;
}

void DataBuffer::Truncate(const u32 newSize)
{
    size = std::min(size, newSize);
}

bool DataBuffer::Read(Stream& stream, const u32 n)
{
    // Capped by what the stream has left, so that a wrong count in a file cannot cause a huge
    // allocation. Asked for 100 with 60 left, the buffer holds 60 and the result is false.
    if (!Resize(std::min(n, BytesLeft(stream)))) {
        return false;
    }
    if (size > 0) {
        Truncate(stream.Read(data.get(), size));
    }
    return size == n;
}

bool DataBuffer::Write(Stream& stream) const
{
    return size == 0 || stream.Write(data.get(), size) == size;
}

bool DataBuffer::SaveToFile(const char* path) const
{
    DiskFile file;
    return file.Open(path, kModeWriteKeep) && Write(file);
}
