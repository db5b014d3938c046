/*
 * Writes the data-set header and recognises it again: Read tries the marker text first and, when
 * it isn't there, puts the stream back so that the old layout can be read from the same place.
 */
#include "implementation/dtmbaselibrary/base/StorageHeader.h"

#include "implementation/dtmbaselibrary/StreamWrapper.h"
#include "implementation/dtmbaselibrary/base/PersistenceTexts.h"

void CStorageHeader::Write(CStreamWrapper& stream)
{
    version = PersistenceTexts::NewestVersion;
    stream.WriteString(_bstr_t(PersistenceTexts::Marker));
    stream.WriteDWORD(version);
    stream.WriteDWORD(objectCount);
}

void CStorageHeader::Read(CStreamWrapper& stream)
{
    stream.StoreSeekPointer();
    _bstr_t found;
    try {
        found = stream.ReadString();
    } catch (...) {
        // Not even a text: no header.
        found = _bstr_t();
    }
    if (found == _bstr_t(PersistenceTexts::Marker)) {
        marker = found;
        version = stream.ReadDWORD();
        objectCount = stream.ReadDWORD();
        // Capped only after both numbers are read: a stored 7 becomes 4, while the object count
        // stays as stored.
        if (version > PersistenceTexts::NewestVersion)
            version = PersistenceTexts::NewestVersion;
        return;
    }
    version = 0;
    objectCount = 0;
    stream.RestoreSeekPointer();
}
