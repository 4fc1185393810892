#include "core/RecordFields.h"

#include <cstring>

namespace record_detail {

// Values line up in one column after the indented "label:".
void DumpLabel(std::FILE* out, const Field& f)
{
    constexpr int kColumn = 26;
    const char* label = f.label != nullptr ? f.label : f.name;
    const int used = static_cast<int>(std::strlen(label)) + 1;
    std::fprintf(out, "  %s:%*s", label, used < kColumn ? kColumn - used : 0, "");
}

void DumpValue(std::FILE* out, const Field& f, uint32_t value)
{
    DumpLabel(out, f);
    switch (f.show) {
    case FieldShow::kUnsigned:
        std::fprintf(out, "%u", value);
        break;
    case FieldShow::kHex:
        std::fprintf(out, "0x%X", value);
        break;
    case FieldShow::kHex4:
        std::fprintf(out, "0x%04X", value);
        break;
    case FieldShow::kHex8:
        std::fprintf(out, "0x%08X", value);
        break;
    default:
        std::fprintf(out, "%d", static_cast<int32_t>(value));
        break;
    }
    if (f.explain != nullptr)
        f.explain(out, value);
    std::fprintf(out, "%s\n", f.note);
}

void DumpText(std::FILE* out, const Field& f, const char* text, size_t n)
{
    DumpLabel(out, f);
    std::fprintf(out, "%.*s%s\n", static_cast<int>(n), text, f.note);
}

void DumpHexBlock(std::FILE* out, const Field& f, const uint8_t* bytes, size_t n)
{
    std::fprintf(out, "  %s:\n", f.label != nullptr ? f.label : f.name);
    for (size_t i = 0; i < n; ++i) {
        std::fprintf(out, "%02X ", bytes[i]);
        if ((i + 1) % 16 == 0)
            std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
}

}  // namespace record_detail
