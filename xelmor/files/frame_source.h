// Inside the detector image reader: the bytes of a file or of memory, and the format readers
// behind FrameFile (one per format), with the checks and reasons they share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "xelmor/files/frame_file.h"

namespace xelmor {

// Bytes to read at any offset: a file opened read-only, or a string in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Reads `n` bytes at `offset` into `out`; false when they are not all there.
    virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t n) = 0;
};

// The file at `path`, or nothing when it cannot be opened.
std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path);
std::unique_ptr<ByteSource> MemoryBytes(std::string bytes);

// One open image or stack of a format.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Reads frame `index` into `recycled` when it has the frame's size and type, else anew.
    virtual FrameRead Read(std::int64_t index, Frame&& recycled) = 0;

    FrameFormat format = FrameFormat::Unknown;
    std::string name; // as messages name it
    std::int64_t count = 0;
    int width = 0, height = 0;
    PixelType type = PixelType::U16;
};

std::unique_ptr<FrameSource> OpenEdf(std::unique_ptr<ByteSource> bytes, const std::string& name,
                                     Message& failure);
std::unique_ptr<FrameSource> OpenTiff(std::unique_ptr<ByteSource> bytes, const std::string& name,
                                      Message& failure);
std::unique_ptr<FrameSource> OpenHdf5(const std::string& path, const std::string& dataset,
                                      const FrameReadOptions& options, Message& failure);

// The reason when a frame index lies outside 0 .. count - 1.
std::string NoSuchFrameReason(std::int64_t index, std::int64_t count);
// The reason when an image of `width` x `height` is too large for the reader, or has a side
// that is no size; empty when the size can be read.
std::string FrameSizeReason(std::int64_t width, std::int64_t height);
// How much larger than the file's own size a frame's pixels may be before its header is taken
// for a lie: more than any compression of these formats achieves on a detector frame.
inline constexpr std::uint64_t kMaxExpansion = 4096;

// A frame of `type` ready to be filled, when the pixels' `bytes` are plausible for a file of
// `fileSize` bytes (else nothing: the header alone would size the allocation): `recycled` itself
// when it has the size and type (its old values are overwritten), else a new frame.
std::optional<Frame> AllocateFrame(int width, int height, PixelType type, std::uint64_t fileSize,
                                   Frame&& recycled);

// Reverses the byte order of `n` values of `size` bytes (1, 2, 4 or 8) in place.
void SwapBytes(unsigned char* values, std::size_t n, int size);

// The address of a frame's first pixel, to be filled byte by byte.
unsigned char* FrameBytes(Frame& frame);

} // namespace xelmor
