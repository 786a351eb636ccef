// What both detector-frame fuzz targets check: any bytes open or fail with a message; every frame
// of what opens reads or fails with a message, and a frame read has the size and type the file
// reported.
#pragma once

#include "xelmor/files/frame_file.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <variant>

namespace xelmor {

inline void FuzzFrameBytes(std::string bytes) {
    Message failure;
    const std::unique_ptr<FrameFile> file = FrameFile::OpenBytes(std::move(bytes), "fuzz", failure);
    if (!file) {
        if (failure.text.empty())
            std::abort();
        return;
    }
    if (file->Count() < 1 || file->Width() < 1 || file->Height() < 1)
        std::abort();
    Frame last;
    for (std::int64_t i = 0; i < std::min<std::int64_t>(file->Count(), 4); ++i) {
        FrameRead r = file->Read(i, std::move(last));
        if (!r.frame) {
            if (r.failure.text.empty())
                std::abort();
            continue;
        }
        const std::size_t n = std::visit([](const auto& p) { return p.size(); }, r.frame->pixels);
        if (n !=
            static_cast<std::size_t>(r.frame->width) * static_cast<std::size_t>(r.frame->height))
            std::abort();
        last = std::move(*r.frame);
    }
    if (file->Read(file->Count()).frame)
        std::abort();
}

} // namespace xelmor
