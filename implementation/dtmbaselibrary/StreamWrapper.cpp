/*
 * Moves typed values between memory and one IStream, building each value's little-endian bytes by
 * hand so that the layout does not depend on the machine. Every operation works at the stream's
 * shared seek position, so values must be read in the order they were written. Most position work
 * goes through seek, and VARIANT bytes go through readExactly and writeExactly, which turn failing
 * results and short counts into exceptions. Texts are delegated to CStringUtilities, whose layout
 * and exception types differ from those of a text inside a VARIANT. The wrapper's own state is the
 * stream reference and one remembered position.
 */
#include "implementation/dtmbaselibrary/StreamWrapper.h"

#include "implementation/dtmbaselibrary/Conversions.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/Location.h"
#include "implementation/dtmbaselibrary/Logger.h"
#include "implementation/dtmbaselibrary/StringUtilities.h"
#include "platform/com/ComError.h"
#include "platform/win32/ByteReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <vector>

// Builds the name by joining adjacent string literals, so the argument must itself be a literal.
#define STREAM_SITE(method) DTM_CALL_SITE("CStreamWrapper::" method)

namespace {

// What a damaged or cut value reports: the stream delivered less than the layout needs.
constexpr HRESULT kShortRead = STG_E_READFAULT;
// Also reported when a length or total does not fit the 32-bit sizes of the layout and of
// IStream::Write.
constexpr HRESULT kShortWrite = STG_E_MEDIUMFULL;
// Largest piece read or copied at once, so no count from outside decides an allocation.
constexpr ULONG kPiece = 64 * 1024;

[[noreturn]] void raise(const CallSite& method, std::uint16_t errorId, const _bstr_t& message)
{
    throw CBaseException(FormatLocation(method), errorId, message);
}

// The failing HRESULT travels as the message text, so a caller can tell the causes apart although
// they share one error id.
[[noreturn]] void raiseStreamError(const CallSite& method, HRESULT result)
{
    raise(method, FrameworkError::StreamError, CConversions::to_string(static_cast<long>(result)));
}

// Size of the value bytes of a fixed-size type; 0 for the others.
ULONG fixedSize(VARTYPE type)
{
    // A result of 0 is also a branch decision: WriteVariant and ReadVariant then try the object
    // form and after it the text form. A type added here needs a case in fixedBits and
    // setFixedBits too, or its value is written as zeros and read back unset. Types carrying
    // VT_ARRAY or VT_BYREF match no case.
    switch (type) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_R4: case VT_ERROR: case VT_UI4: case VT_INT: case VT_UINT: return 4;
    case VT_R8: case VT_CY: case VT_DATE: case VT_I8: case VT_UI8: return 8;
    default: return 0;
    }
}

// Both types keep their pointer in the same union storage, which is why the callers test and set
// punkVal for either.
bool isObject(VARTYPE type)
{
    return type == VT_DISPATCH || type == VT_UNKNOWN;
}

// Signed values pass through the unsigned type of their own width, so the upper bits stay zero
// instead of being sign-extended: a VT_I2 of -2 gives 0xFFFE. Floating-point values keep their
// exact bit pattern and are not converted to integers.
std::uint64_t fixedBits(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I1: return static_cast<std::uint8_t>(value.cVal);
    case VT_UI1: return value.bVal;
    case VT_I2: return static_cast<std::uint16_t>(value.iVal);
    case VT_UI2: return value.uiVal;
    case VT_BOOL: return static_cast<std::uint16_t>(value.boolVal);
    case VT_I4: return static_cast<std::uint32_t>(value.lVal);
    case VT_R4: return std::bit_cast<std::uint32_t>(value.fltVal);
    case VT_ERROR: return static_cast<std::uint32_t>(value.scode);
    case VT_UI4: return value.ulVal;
    case VT_INT: return static_cast<std::uint32_t>(value.intVal);
    case VT_UINT: return value.uintVal;
    case VT_R8: return std::bit_cast<std::uint64_t>(value.dblVal);
    case VT_CY: return static_cast<std::uint64_t>(value.cyVal.int64);
    case VT_DATE: return std::bit_cast<std::uint64_t>(value.date);
    case VT_I8: return static_cast<std::uint64_t>(value.llVal);
    case VT_UI8: return value.ullVal;
    default: return 0;
    }
}

// The inverse of fixedBits: narrowing to the unsigned type first and then to the signed one
// restores the sign. For VT_BOOL, the bits 0xFFFF become -1, which is VARIANT_TRUE.
void setFixedBits(VARIANT& value, VARTYPE type, std::uint64_t bits)
{
    value.vt = type;
    switch (type) {
    case VT_I1: value.cVal = static_cast<CHAR>(static_cast<std::uint8_t>(bits)); break;
    case VT_UI1: value.bVal = static_cast<BYTE>(bits); break;
    case VT_I2: value.iVal = static_cast<SHORT>(static_cast<std::uint16_t>(bits)); break;
    case VT_UI2: value.uiVal = static_cast<USHORT>(bits); break;
    case VT_BOOL: value.boolVal = static_cast<VARIANT_BOOL>(static_cast<std::uint16_t>(bits)); break;
    case VT_I4: value.lVal = static_cast<LONG>(static_cast<std::uint32_t>(bits)); break;
    case VT_R4: value.fltVal = std::bit_cast<float>(static_cast<std::uint32_t>(bits)); break;
    case VT_ERROR: value.scode = static_cast<SCODE>(static_cast<std::uint32_t>(bits)); break;
    case VT_UI4: value.ulVal = static_cast<ULONG>(bits); break;
    case VT_INT: value.intVal = static_cast<INT>(static_cast<std::uint32_t>(bits)); break;
    case VT_UINT: value.uintVal = static_cast<UINT>(bits); break;
    case VT_R8: value.dblVal = std::bit_cast<double>(bits); break;
    case VT_CY: value.cyVal.int64 = static_cast<LONGLONG>(bits); break;
    case VT_DATE: value.date = std::bit_cast<double>(bits); break;
    case VT_I8: value.llVal = static_cast<LONGLONG>(bits); break;
    case VT_UI8: value.ullVal = bits; break;
    default: break;
    }
}

// Lowest byte first: the value 0x0102 with size 2 appends 02 01. The size must not exceed 8, since
// a shift by 64 bits or more is undefined.
void appendLittle(std::vector<std::uint8_t>& bytes, std::uint64_t value, ULONG size)
{
    for (ULONG i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Clears a VARIANT on every path out of a scope.
struct VariantGuard {
    // To hand the content to another owner, copy the struct and then call VariantInit on this one;
    // otherwise the destructor frees what the new owner holds.
    VARIANT value;
    VariantGuard() { VariantInit(&value); }
    ~VariantGuard() { VariantClear(&value); }
    VariantGuard(const VariantGuard&) = delete;
    VariantGuard& operator=(const VariantGuard&) = delete;
};

} // namespace

CStreamWrapper::CStreamWrapper(IStream* stream) : stream_(stream) {}

com::ComPtr<IStream> CStreamWrapper::CreateMemoryStream()
{
    com::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream)
        raise(STREAM_SITE("CreateMemoryStream"), FrameworkError::ComObjectCreationFailed, _bstr_t("IStream"));
    return stream;
}

// The returned pointer carries no reference of its own; it is valid as long as this wrapper holds
// the stream.
IStream* CStreamWrapper::requireStream(const CallSite& method) const
{
    if (!stream_)
        raise(method, FrameworkError::ClassNotInitialized, _bstr_t());
    return stream_.get();
}

// Returns the position after the move, so an offset of 0 from STREAM_SEEK_CUR only asks where the
// stream stands. Any result other than S_OK counts as a failure.
std::uint64_t CStreamWrapper::seek(const CallSite& method, std::int64_t offset, DWORD origin)
{
    IStream* stream = requireStream(method);
    LARGE_INTEGER move{};
    move.QuadPart = offset;
    ULARGE_INTEGER position{};
    const HRESULT result = stream->Seek(move, origin, &position);
    if (result != S_OK)
        raiseStreamError(method, result);
    return position.QuadPart;
}

std::uint32_t CStreamWrapper::StoreSeekPointer()
{
    storedPosition_ = seek(STREAM_SITE("StoreSeekPointer"), 0, STREAM_SEEK_CUR);
    // Only the return value is cut to 32 bits. At position 0x100000010 the caller gets 0x10, while
    // RestoreSeekPointer still goes back to the full position.
    return static_cast<std::uint32_t>(storedPosition_);
}

void CStreamWrapper::RestoreSeekPointer()
{
    seek(STREAM_SITE("RestoreSeekPointer"), static_cast<std::int64_t>(storedPosition_), STREAM_SEEK_SET);
}

void CStreamWrapper::ResetSeekPointer()
{
    // Checked here because seek would report a missing stream as ClassNotInitialized, not as the
    // COM error this method promises.
    if (!stream_)
        _com_issue_error(E_POINTER);
    seek(STREAM_SITE("ResetSeekPointer"), 0, STREAM_SEEK_SET);
}

std::uint32_t CStreamWrapper::ReadDWORD()
{
    IStream* stream = requireStream(STREAM_SITE("ReadDWORD"));
    // A stream that delivers fewer bytes but reports success leaves the missing high bytes zero.
    std::array<std::uint8_t, 4> bytes{};
    ULONG read = 0;
    // S_FALSE raises here as well, unlike in readExactly, which accepts success codes and judges
    // by the byte count.
    const HRESULT result = stream->Read(bytes.data(), 4, &read);
    if (result != S_OK)
        raiseStreamError(STREAM_SITE("ReadDWORD"), result);
    win32::ByteReader reader(bytes);
    return reader.readU32le();
}

void CStreamWrapper::WriteDWORD(std::uint32_t value)
{
    IStream* stream = requireStream(STREAM_SITE("WriteDWORD"));
    std::vector<std::uint8_t> bytes;
    appendLittle(bytes, value, 4);
    ULONG written = 0;
    const HRESULT result = stream->Write(bytes.data(), 4, &written);
    if (result != S_OK)
        raiseStreamError(STREAM_SITE("WriteDWORD"), result);
}

// A missing stream raises a CBaseException, but a failed or short read surfaces as the
// std::runtime_error of CStringUtilities, so callers have to expect both.
_bstr_t CStreamWrapper::ReadString()
{
    return CStringUtilities::ReadFromStream(requireStream(STREAM_SITE("ReadString")));
}

void CStreamWrapper::WriteString(const _bstr_t& text)
{
    CStringUtilities::WriteToStream(text, requireStream(STREAM_SITE("WriteString")));
}

// Uses stream_ without a null test, so the caller must have checked it. IStream::Read may deliver
// fewer bytes and still succeed, which only the count reveals; one short read is final and is not
// retried.
void CStreamWrapper::readExactly(const CallSite& method, void* buffer, ULONG size)
{
    ULONG read = 0;
    const HRESULT result = stream_->Read(buffer, size, &read);
    if (FAILED(result))
        raiseStreamError(method, result);
    if (read != size)
        raiseStreamError(method, kShortRead);
}

// Has the same precondition as readExactly. Bytes accepted before a short write stay in the
// stream, because nothing here moves the position back.
void CStreamWrapper::writeExactly(const CallSite& method, const void* buffer, ULONG size)
{
    ULONG written = 0;
    const HRESULT result = stream_->Write(buffer, size, &written);
    if (FAILED(result))
        raiseStreamError(method, result);
    if (written != size)
        raiseStreamError(method, kShortWrite);
}

void CStreamWrapper::WriteVariant(const VARIANT& value)
{
    const CallSite method = STREAM_SITE("WriteVariant");
    if (!stream_)
        raiseStreamError(method, E_POINTER);
    // The whole value is collected first and written with one call, so a value that cannot be
    // converted raises before the stream has been touched.
    std::vector<std::uint8_t> bytes;
    appendLittle(bytes, value.vt, 2);
    if (const ULONG size = fixedSize(value.vt); size != 0) {
        // A VT_I4 (type 3) holding 1 becomes 03 00 01 00 00 00: the type tells the reader how many
        // bytes follow, so no length is stored.
        appendLittle(bytes, fixedBits(value), size);
    } else if (isObject(value.vt)) {
        // Objects are never persisted by the framework: only a null object has a stream form.
        if (value.punkVal != nullptr)
            raiseStreamError(method, DISP_E_BADVARTYPE);
        // The 16 zero bytes stand where a class id would be; ReadVariant accepts nothing but zeros
        // there.
        bytes.resize(bytes.size() + 16, 0);
    } else {
        VariantGuard converted;
        const VARIANT* text = &value;
        if (value.vt != VT_BSTR) {
            // VARIANT_NOVALUEPROP keeps the conversion from fetching an object's default property.
            // Types without a text form fail here and leave the stream unchanged.
            const HRESULT result = VariantChangeType(&converted.value, &value, VARIANT_NOVALUEPROP, VT_BSTR);
            if (FAILED(result))
                raiseStreamError(method, result);
            text = &converted.value;
        }
        // A converted value is always a text, possibly empty; only a VT_BSTR itself can be null.
        const BSTR chars = text->bstrVal;
        // Null and empty texts stay distinguishable: null is the count 0 alone, while an empty
        // text is the count 2 followed by the terminator.
        if (chars == nullptr && value.vt == VT_BSTR) {
            appendLittle(bytes, 0, 4);
        } else {
            const std::uint32_t length = chars == nullptr ? 0 : SysStringLen(chars);
            // The byte count (with the terminator) must fit its 32 bits.
            if (length > (0xFFFFFFFFu - 2) / 2)
                raiseStreamError(method, kShortWrite);
            // The count covers the terminator: "AB" is written as 06 00 00 00, then 41 00 42 00,
            // then 00 00.
            appendLittle(bytes, 2ull * length + 2, 4);
            for (std::uint32_t i = 0; i < length; ++i)
                appendLittle(bytes, static_cast<std::uint16_t>(chars[i]), 2);
            appendLittle(bytes, 0, 2);
        }
    }
    // The longest text allowed above has a count of 0xFFFFFFFE, and the 6 bytes of type and count
    // in front of it push the total past 32 bits. Without this test the cast below would cut the
    // size.
    if (bytes.size() > 0xFFFFFFFFu)
        raiseStreamError(method, kShortWrite);
    writeExactly(method, bytes.data(), static_cast<ULONG>(bytes.size()));
}

// The value is built in a local guard and handed over only when complete. The target must be an
// initialised VARIANT, because its old content is released with VariantClear on success and on
// failures after the start position is known.
void CStreamWrapper::ReadVariant(VARIANT* value)
{
    const CallSite method = STREAM_SITE("ReadVariant");
    if (value == nullptr)
        raiseStreamError(method, E_POINTER);
    if (!stream_)
        raiseStreamError(method, E_POINTER);
    // Taken before the try block, since the handler needs it to put the stream back.
    const std::uint64_t start = seek(method, 0, STREAM_SEEK_CUR);
    VariantGuard result;
    try {
        std::array<std::uint8_t, 2> typeBytes{};
        readExactly(method, typeBytes.data(), 2);
        const VARTYPE type = win32::ByteReader(typeBytes).readU16le();

        if (const ULONG size = fixedSize(type); size != 0) {
            std::array<std::uint8_t, 8> bytes{};
            readExactly(method, bytes.data(), size);
            win32::ByteReader reader(std::span(bytes.data(), size));
            const std::uint64_t bits = size == 1 ? reader.readU8()
                                     : size == 2 ? reader.readU16le()
                                     : size == 4 ? reader.readU32le()
                                                 : reader.readU64le();
            setFixedBits(result.value, type, bits);
        } else if (isObject(type)) {
            std::array<std::uint8_t, 16> classId{};
            readExactly(method, classId.data(), 16);
            // Checked before the type is set, so the only object result that can leave this branch
            // is a null pointer.
            if (std::any_of(classId.begin(), classId.end(), [](std::uint8_t b) { return b != 0; }))
                // Objects are never created from stream data.
                raiseStreamError(method, DISP_E_BADVARTYPE);
            result.value.vt = type;
            result.value.punkVal = nullptr;
        } else {
            std::array<std::uint8_t, 4> countBytes{};
            readExactly(method, countBytes.data(), 4);
            const std::uint32_t byteCount = win32::ByteReader(countBytes).readU32le();
            BSTR text = nullptr;
            if (byteCount != 0) {
                // Even and no longer than what the stream still holds.
                if (byteCount % 2 != 0 || byteCount > GetBytesLeft())
                    raiseStreamError(method, kShortRead);
                std::vector<std::uint8_t> bytes(byteCount);
                for (std::uint32_t done = 0; done < byteCount;) {
                    // A count of 100000 is read as 65536 bytes and then 34464.
                    const ULONG piece = std::min<std::uint32_t>(kPiece, byteCount - done);
                    readExactly(method, bytes.data() + done, piece);
                    done += piece;
                }
                win32::ByteReader reader(bytes);
                // The count is even and not 0 here, so it is at least 2 and the subtraction cannot
                // wrap. A count of 6 gives 2 characters and leaves the last unit for the
                // terminator test below.
                std::u16string chars(byteCount / 2 - 1, u'\0');
                for (auto& c : chars)
                    c = static_cast<char16_t>(reader.readU16le());
                if (reader.readU16le() != 0)
                    raiseStreamError(method, kShortRead);
                text = SysAllocStringLen(chars.data(), static_cast<UINT>(chars.size()));
                if (text == nullptr)
                    raiseStreamError(method, E_OUTOFMEMORY);
            }
            result.value.vt = VT_BSTR;
            result.value.bstrVal = text;
            // Other types were stored as text and are converted back to the type read from the
            // stream. A VT_BSTR is kept as it is, so a null text stays null.
            if (type != VT_BSTR) {
                VariantGuard converted;
                const HRESULT changed = VariantChangeType(&converted.value, &result.value, VARIANT_NOVALUEPROP, type);
                if (FAILED(changed))
                    raiseStreamError(method, changed);
                VariantClear(&result.value);
                // Ownership moves in three steps: the source text is freed, the converted value is
                // copied bitwise, and its guard is emptied so that the content is not cleared
                // twice.
                result.value = converted.value;
                VariantInit(&converted.value);
            }
        }
    } catch (...) {
        // The value stays empty and the stream stands where the value began.
        LARGE_INTEGER back{};
        back.QuadPart = static_cast<LONGLONG>(start);
        // Calls the stream directly and ignores the result, because seek could throw and so
        // replace the exception being passed on.
        stream_->Seek(back, STREAM_SEEK_SET, nullptr);
        VariantClear(value);
        throw;
    }
    // The old content goes first, then the bitwise copy takes over the new one, and emptying the
    // guard last leaves *value as the sole owner.
    VariantClear(value);
    *value = result.value;
    VariantInit(&result.value);
}

// A non-zero position is logged as a warning but accepted. An empty stream stands at 0 and returns
// at once, so the rewind concerns only streams that have content before the position.
void CStreamWrapper::FindInitialReadPosition()
{
    const CallSite method = STREAM_SITE("FindInitialReadPosition");
    const std::uint64_t current = seek(method, 0, STREAM_SEEK_CUR);
    if (current == 0)
        return;
    const _bstr_t location = FormatLocation(method);
    GetLogger().Log(LOG_LEVEL_WARNING, _bstr_t(), location, _bstr_t("Stream pointer is not 0!"), _bstr_t());
    const std::uint64_t end = seek(method, 0, STREAM_SEEK_END);
    if (current == end) {
        GetLogger().Log(LOG_LEVEL_WARNING, _bstr_t(), location,
                        _bstr_t("Stream pointer was at the end of the stream. Set pointer to 0!"), _bstr_t());
        seek(method, 0, STREAM_SEEK_SET);
        return;
    }
    // Looking for the end moved the stream, so this goes back and also remembers the place for
    // RestoreSeekPointer. The two earlier returns leave the remembered position as it was.
    storedPosition_ = seek(method, static_cast<std::int64_t>(current), STREAM_SEEK_SET);
}

// The temporary wrapper serves only to reach seek with its error handling. The position is read
// and not moved, and its low 32 bits are returned.
std::uint32_t CStreamWrapper::GetDataSizeInBytes(IStream* stream)
{
    if (stream == nullptr)
        _com_issue_error(E_POINTER);
    CStreamWrapper wrapper(stream);
    return static_cast<std::uint32_t>(wrapper.seek(STREAM_SITE("GetDataSizeInBytes"), 0, STREAM_SEEK_CUR));
}

std::uint32_t CStreamWrapper::GetSize()
{
    return static_cast<std::uint32_t>(seek(STREAM_SITE("GetSize"), 0, STREAM_SEEK_CUR));
}

// Measures by moving to the end and back, so the position is unchanged on success. If the last
// seek raises, the stream is left at its end.
std::uint64_t CStreamWrapper::GetBytesLeft()
{
    const CallSite method = STREAM_SITE("GetBytesLeft");
    const std::uint64_t current = seek(method, 0, STREAM_SEEK_CUR);
    const std::uint64_t end = seek(method, 0, STREAM_SEEK_END);
    seek(method, static_cast<std::int64_t>(current), STREAM_SEEK_SET);
    // A stream may stand beyond its end; position 10 in a stream of 4 bytes gives 0 instead of a
    // wrapped, huge difference.
    return end > current ? end - current : 0;
}

std::uint32_t CStreamWrapper::CopyStreamBlock(IStream* source, IStream* destination, std::uint32_t byteCount)
{
    if (source == nullptr || destination == nullptr)
        _com_issue_error(E_POINTER);
    // In pieces, so the count decides no allocation; the results count only by their byte counts.
    std::vector<std::uint8_t> buffer(std::min<std::uint32_t>(byteCount, kPiece));
    std::uint32_t total = 0;
    while (total < byteCount) {
        const ULONG piece = std::min<std::uint32_t>(kPiece, byteCount - total);
        ULONG read = 0;
        // The count starts at 0, so a call that fails without setting it reads as the end of the
        // source and stops the copy.
        source->Read(buffer.data(), piece, &read);
        read = std::min(read, piece);
        if (read == 0)
            break;
        ULONG written = 0;
        destination->Write(buffer.data(), read, &written);
        written = std::min(written, read);
        total += written;
        // A short piece ends the copy. Asked for 100000 bytes from a source with 70000 left, the
        // second round gets 4464 of 34464, and 70000 is returned if all were written. After a
        // short write the source already stands past bytes that did not reach the destination.
        if (read < piece || written < read)
            break;
    }
    return total;
}
