#include "box/Simple3gp.h"

#include <cinttypes>
#include <vector>

#include "box/UnknownBox.h"
#include "core/Log.h"

namespace Krvn3gp {
namespace {

// Reads `length` bytes at `position`; a stream shorter than it claimed to
// be is an error, not a short box.
void ReadAt(std::istream& is, uint64_t position, uint8_t* buffer, size_t length)
{
    is.clear();
    is.seekg(static_cast<std::streamoff>(position));
    is.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(length));
    if (static_cast<size_t>(is.gcount()) != length)
        QVX_THROW("Unable to read %zu bytes from file at %" PRIu64, length, position);
}

}  // namespace

Box* Simple3gp::CreateTopLevel(const FourCC& code)
{
    if (code == FourCC("ftyp")) {
        QVX_DBG("Simple3gp::Read() Creating FtypBox");
        return ftyp.Set(new FtypBox, true);
    }
    if (code == FourCC("mdat")) {
        QVX_DBG("Simple3gp::Read() Creating MdatBox");
        return mdats.Add(new MdatBox, true);
    }
    if (code == FourCC("moov")) {
        QVX_DBG("Simple3gp::Read() Creating MoovBox");
        return moov.Set(new MoovBox, true);
    }
    QVX_DBG("Simple3gp::Read() Creating UnknownBox");
    if (code == FourCC("moof") || code == FourCC("mfra"))
        fragmented = true;
    return children.Add(new UnknownBox, true);
}

std::istream& Simple3gp::Read(std::istream& is, uint32_t /*fileSize*/)
{
    std::streampos here = is.tellg();
    if (here < 0)
        QVX_THROW("Unable to read the 3GP stream: no position");
    uint64_t position = static_cast<uint64_t>(here);
    const uint64_t fileSize = GetStreamSize(is);
    while (position < fileSize) {
        uint8_t head[16];
        size_t headLength = fileSize - position < sizeof head ? static_cast<size_t>(fileSize - position) : sizeof head;
        ReadAt(is, position, head, headLength);
        std::optional<BoxHeader> header =
            ParseBoxHeader(std::span<const uint8_t>(head, headLength), position, fileSize, fileSize);
        if (!header) {
            QVX_DBG("%zu bytes at the end of the file hold no box; ignored", headLength);
            break;
        }
        Box* box = CreateTopLevel(header->type);
        if (box == ftyp.get() || box == moov.get()) {
            // Only these two are parsed; both are far smaller than the file.
            if (header->headerLength != 8 || header->extent > UINT32_MAX)
                QVX_THROW("Box '%s' at %" PRIu64 " has a 64-bit size, which is not supported for it",
                          header->type.Str().c_str(), position);
            std::vector<uint8_t> bytes(static_cast<size_t>(header->extent));
            ReadAt(is, position, bytes.data(), bytes.size());
            BoxInput in(bytes, position, fileSize);
            box->Read(in);
        } else {
            box->SetHeader(*header);
        }
        position += header->extent;
    }
    fragmented = fragmented || (moov && moov->hasMvex);
    is.clear();
    is.seekg(static_cast<std::streamoff>(fileSize));
    return is;
}

void Simple3gp::Read(BoxInput& /*in*/) { QVX_THROW("Simple3gp is read from a stream"); }

std::ostream& Simple3gp::Write(std::ostream& os)
{
    RequireSet(bool(ftyp), "ftyp");
    RequireSet(bool(moov), "moov");
    WriteBox(os, ftyp.get());
    WriteBox(os, moov.get());
    for (MdatBox* mdat : mdats)
        WriteBox(os, mdat);
    return os;
}

}  // namespace Krvn3gp
