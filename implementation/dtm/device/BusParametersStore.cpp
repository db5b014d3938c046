// The bus-parameter set in the DTM data set (the hexadecimal text of its 60 value bytes) and in the
// DTM documentation.
#include "implementation/dtm/device/BusParameters.h"

#include "implementation/dtm/adapter/QVMAdapter.h"
#include "implementation/dtm/device/BusParametersTexts.h"
#include "implementation/dtm/device/MiniModel/Enum32Parameter.h"
#include "implementation/dtm/device/MiniModel/NumericParameter.h"
#include "implementation/dtmbaselibrary/BaseException.h"
#include "implementation/dtmbaselibrary/FrameworkErrors.h"
#include "implementation/dtmbaselibrary/LanguageSupport.h"

using namespace busparameters;

_bstr_t CBusParameters::WriteToXML()
{
    Lock guard(lock);
    CBinaryData bytes;
    memory.GetData(bytes, true);
    return bytes.ToHexString();
}

void CBusParameters::ReadFromXML(const _bstr_t& text)
{
    Lock guard(lock);
    if (!built) {
        BuildParameters(true);
        built = true;
    }
    CBinaryData bytes;
    bytes.AssignFromText(text, false);
    // Every value is read at its offset: a shorter text would leave values outside the bytes, a
    // longer one is not a set of these parameters.
    if (bytes.GetSize() != kPayloadBytes || memory.GetBuffer(false).GetSize() != kPayloadBytes)
        throw CBaseException(_bstr_t(kReadFromXmlLocation), _bstr_t(kPayloadLengthError), _bstr_t());
    // The loaded bytes become the committed values and the start of a new edit, whether or not an
    // edit was open.
    memory.GetBuffer(false) = bytes;
    memory.BeginEdit();
    if (adapter->IsPipeOpen())
        SendCommittedToDriver();
    loaded = true;
}

bool CBusParameters::IsModified()
{
    Lock guard(lock);
    return memory.IsModified();
}

void CBusParameters::ResetModified()
{
    Lock guard(lock);
    memory.ClearModified();
}

void CBusParameters::Print(IDeviceDocumentation& documentation)
{
    Lock guard(lock);
    documentation.PushVariableList(GetLanguageText(kPrintListLabel));
    for (const PrintRow& row : kPrintRows) {
        const _bstr_t name = GetLanguageText(_bstr_t(row.label));
        if (row.choice) {
            documentation.AddDocumentVariable(name, Enum(row.id).GetCurrentText(false));
        } else {
            const auto& numeric = static_cast<const CNumericParameter&>(Primitive(row.id));
            documentation.AddDocumentVariable(name, ValueText(row.id, false));
            documentation.AddRange(numeric.GetMinimumText(), numeric.GetMaximumText());
        }
    }
    documentation.PopVariableList();
}
