// Detector image files: TIFF (MarCCD among them), EDF and HDF5/NeXus frames and frame stacks,
// opened once and read one frame at a time as grey values, row 0 at the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "structfile/message.h"
#include "xelmor/index/frame.h"

namespace xelmor {

// The kind of a file, told by its first bytes (never by its name).
enum class FrameFormat { Unknown, Tiff, Edf, Hdf5 };

// What names one frame: the file, inside an HDF5 file the dataset's path, and a frame index
// counting from 0 (none: the file's first frame, or with a stack the caller's choice).
struct FrameName {
    std::string file;
    std::string dataset; // "/entry/data/data"; empty: the file's default image
    std::optional<std::int64_t> frame;

    // "FILE", "FILE::/path", with "#N" after either when a frame is named.
    std::string Text() const;
};

// Splits "FILE[::PATH][#N]". A text that names an existing file is that file whole (a file may
// have "#" or "::" in its name); otherwise a trailing "#N" (N digits) is the frame index, and
// what stands before the first "::" of the rest is the file. `exists` tells whether a file is
// there (the file system's answer when empty).
FrameName ParseFrameName(std::string_view text,
                         const std::function<bool(const std::string&)>& exists = {});

// The format of the file at `path` from its first bytes; Unknown when it cannot be read.
FrameFormat DetectFrameFormat(const std::string& path);

// What kind of TIFF a file is, for the readers that share the work: Qt's image readers show
// colour TIFFs and single 8 or 16-bit grey images as they always have; the detector reader
// takes 32-bit, real or signed grey values and stacks of pages.
enum class TiffKind {
    NotTiff,   // or unreadable
    Colour,    // more than one sample a pixel, or a palette
    PlainGrey, // one page of 8 or 16-bit unsigned grey values (or fewer bits)
    DetectorGrey,
};
TiffKind ClassifyTiff(const std::string& path);

// True when the detector reader takes the image `name` names: a dataset or a frame is named, or
// the file is an EDF, an HDF5 or a grey TIFF file. The programs decode other pictures (BMP, PNG,
// JPEG, colour TIFF) with Qt's image readers.
bool ForDetectorReader(const FrameName& name);

// The largest frame the reader allocates, pixels (16384 x 16384), and the largest side.
inline constexpr std::int64_t kMaxFramePixels = std::int64_t{1} << 28;
inline constexpr std::int64_t kMaxFrameSide = std::int64_t{1} << 20;

// One frame read, or the message that says why not.
struct FrameRead {
    std::optional<Frame> frame;
    Message failure;
};

// How FrameFile decodes frames; the defaults serve every program.
struct FrameReadOptions {
    // An HDF5 stack or image stored one frame to a chunk, compressed by bitshuffle-LZ4 alone, is
    // read raw and decoded by the reader itself, on the threads of a pool and straight into the
    // frame. True reads it through the HDF5 library's filter plugin as every other compressed
    // dataset is (to compare the two).
    bool hdf5FilterPlugins = false;
};

class FrameSource;

// An open detector image file: one image, or a stack of images of one size. Opened read-only;
// reads one frame at a time and never holds more than the frame asked for. Not to be shared
// between threads; open the file once per thread.
class FrameFile {
public:
    // Opens `name.file` (the frame index of `name` is not looked at). For an HDF5 file the image
    // is `name.dataset`, or without one the NeXus default plot (the root's "default" entry, its
    // "default" data group, that group's "signal" dataset), or else the first 3-D integer
    // dataset, or else the first 2-D one. Nothing (and `failure` says why) when the file cannot
    // be opened, is of no known format or holds no image.
    static std::unique_ptr<FrameFile> Open(const FrameName& name, Message& failure,
                                           const FrameReadOptions& options = {});
    // The same over bytes in memory (TIFF and EDF; for tests and fuzzing); `label` names them in
    // messages.
    static std::unique_ptr<FrameFile> OpenBytes(std::string bytes, const std::string& label,
                                                Message& failure);
    ~FrameFile();
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;

    FrameFormat Format() const;
    // How messages name the file: its path, with "::" and the dataset for HDF5.
    const std::string& Name() const;
    // The number of frames (1 for a single image), and their size and pixel type.
    std::int64_t Count() const;
    int Width() const;
    int Height() const;
    PixelType Type() const;

    // Frame `index` (0 to Count() - 1). With `recycled` of the frame's size and type (the
    // previous frame read) its pixels are overwritten rather than allocated anew: a scan reading
    // frame after frame keeps one buffer.
    FrameRead Read(std::int64_t index, Frame recycled = {});

private:
    explicit FrameFile(std::unique_ptr<FrameSource> source);
    std::unique_ptr<FrameSource> source_;
};

// Opens `name` and reads its frame (frame 0 when none is named).
FrameRead ReadFrame(const FrameName& name);

// "Cannot read the image " + file + ": " + reason + "." with the stop icon: how every failure
// of the detector reader is told.
Message FrameFileFailure(const std::string& file, const std::string& reason);

// file + " holds " + count + " frames; frame 0 is read (name another as FILE#N)." with the
// information icon: a stack read without a frame index.
Message FirstFrameOfStackMessage(const std::string& file, std::int64_t count);

} // namespace xelmor
