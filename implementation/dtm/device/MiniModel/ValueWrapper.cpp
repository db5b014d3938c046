/*
 * Moves and compares a value as raw bytes, using the offset and size that the concrete wrapper
 * supplies. Reads and writes pick the working or committed buffer through the memory on each call,
 * so no buffer reference is kept that a restarted edit would invalidate. Comparisons check the
 * bounds first and therefore also work on buffers too short for the value.
 */
#include "implementation/dtm/device/MiniModel/ValueWrapper.h"

#include "implementation/dtm/device/MiniModel/MiniModelTexts.h"
#include "implementation/dtm/device/MiniModel/VirtualMemory.h"
#include "implementation/dtmbaselibrary/BinaryData.h"

#include <stdexcept>
#include <vector>

namespace {

// The `size` bytes at `offset`, or none when the buffer ends before them.
bool bytesAt(const CBinaryData& buffer, std::uint32_t offset, std::uint32_t size, std::vector<BYTE>& out)
{
    // The sum is formed in 64 bits: offset 4294967294 plus size 4 would wrap to 2 in 32 bits and
    // pass. With offset 8 and size 4, a buffer of 10 bytes gives false because 12 exceeds 10.
    if (static_cast<std::uint64_t>(offset) + size > buffer.GetSize())
        return false;
    out.assign(buffer.GetData() + offset, buffer.GetData() + offset + size);
    return true;
}

} // namespace

CValueWrapper::CValueWrapper(std::uint32_t valueId, CVirtualMemory* valueMemory) : id(valueId), memory(valueMemory) {}

void CValueWrapper::ReadBytes(CBinaryData& out, bool fromWorking) const
{
    std::vector<BYTE> bytes(GetSize());
    memory->GetBuffer(fromWorking).Read(bytes.data(), GetSize(), offset);
    out.Assign(bytes.data(), GetSize());
}

void CValueWrapper::GetWorkingBytes(CBinaryData& out) const
{
    ReadBytes(out, true);
}

void CValueWrapper::GetCommittedBytes(CBinaryData& out) const
{
    ReadBytes(out, false);
}

void CValueWrapper::SetBytes(const CBinaryData& bytes)
{
    // Checked before either write, so a refusal changes neither buffer. Surplus bytes are ignored.
    if (bytes.GetSize() < GetSize())
        throw std::invalid_argument(minimodel::kTooFewValueBytes);
    memory->GetBuffer(true).Write(bytes.GetData(), GetSize(), offset);
    memory->GetBuffer(false).Write(bytes.GetData(), GetSize(), offset);
}

bool CValueWrapper::IsEqualTo(const CValueWrapper& other) const
{
    if (GetSize() != other.GetSize())
        return false;
    std::vector<BYTE> mine;
    std::vector<BYTE> theirs;
    const bool haveMine = bytesAt(memory->GetBuffer(false), offset, GetSize(), mine);
    const bool haveTheirs = bytesAt(other.memory->GetBuffer(false), other.offset, other.GetSize(), theirs);
    // If both buffers end too early, both vectors are empty and the values count as equal; if just
    // one does, they differ.
    return haveMine == haveTheirs && mine == theirs;
}

bool CValueWrapper::IsUnchanged() const
{
    // While no edit is open, GetBuffer(true) answers the committed buffer, which is then compared
    // with itself.
    return CommittedEquals(memory->GetBuffer(true));
}

bool CValueWrapper::CommittedEquals(const CBinaryData& buffer) const
{
    std::vector<BYTE> mine;
    std::vector<BYTE> theirs;
    const bool haveMine = bytesAt(memory->GetBuffer(false), offset, GetSize(), mine);
    const bool haveTheirs = bytesAt(buffer, offset, GetSize(), theirs);
    return haveMine == haveTheirs && mine == theirs;
}
