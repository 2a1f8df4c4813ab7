// libFuzzer target for the readers of the child desktop's files: the first byte chooses the swap
// file or a list (PUPILS.INF or CHILDREN.INF), the second the capacity, the rest is the file. A
// decoded list must agree with its count and its length; any crash or sanitizer report is a
// finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "shell/ChildDesktop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t selector = data[0] % 3;
    const int32_t capacity = data[1];
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    if (selector == 0) {
        if (const auto info = DecodeSwapFile(bytes)) {
            if (info->folder.size() > kSwapFolderSize + 1 || info->grownUpNumber == 0 ||
                info->currentChild.firstName.size() > kChildNameSize || info->currentChild.secondName.size() > kChildNameSize)
                std::abort();
            for (const auto size :
                 {std::optional<uint64_t>(), std::optional<uint64_t>(256000), std::optional<uint64_t>(256001)}) {
                const TNooktopLayout layout = NooktopLayoutFor(*info, size);
                if (layout.listFile.compare(0, layout.grownUpFolder.size(), layout.grownUpFolder) != 0)
                    std::abort();
            }
        } else if (bytes.size() >= kSwapFileMinimumSize) {
            std::abort();
        }
        return 0;
    }
    const bool counted = selector == 2;
    const int32_t count = DecodeChildCount(bytes, counted);
    const auto records = DecodeChildList(bytes, counted, capacity);
    if (count >= 0) {
        const size_t needed = counted ? 2 + size_t(count) * kChildRecordSize : size_t(count) * kPupilRecordSize;
        if (needed > bytes.size() || !records || records->size() != size_t(std::min(count, capacity)))
            std::abort();
    }
    if (records && records->size() > size_t(capacity))
        std::abort();
    return 0;
}
