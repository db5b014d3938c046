#pragma once
// One fdt:DtmDeviceType element: the FDT description of a device type the DTM supports. The object
// keeps the DOM element and its document and reads and writes the element in place; CopyTo shares
// the element, so a change through one object is seen by every object that shares it.
//
// Document entries (GetDtmDocument) are data: a program entry's file and parameters are handed out
// as texts, and whoever starts such a program passes them as an argument vector, never to a shell.
#include "implementation/dtmbaselibrary/IPersistence.h"
#include "platform/com/WinTypes.h"
#include "platform/msxml/XmlDocument.h"
#include "platform/msxml/XmlNode.h"

#include <initializer_list>

class IDTMStatus;

// deviceGraphicState: "device", "diagnosis", "oem"; NoGraphicState writes no state.
enum DeviceGraphicState : LONG {
    GraphicStateDevice = 0,
    GraphicStateDiagnosis = 1,
    GraphicStateOem = 2,
    NoGraphicState = 3,
};

// documentClassification: "help", "technicalDocumentation", "orderingInformation", "miscellaneous".
enum DocumentClassification : LONG {
    DocumentHelp = 0,
    DocumentTechnical = 1,
    DocumentOrderingInformation = 2,
    DocumentMiscellaneous = 3,
};

// The child of an fdt:DtmDocument: fdt:DocumentFile, fdt:DocumentUrl or fdt:DocumentExe.
enum DocumentKind : LONG {
    DocumentKindFile = 0,
    DocumentKindUrl = 1,
    DocumentKindProgram = 2,
};

enum ProtocolUsage : LONG {
    ProtocolSupported = 0,
    ProtocolRequired = 1,
    ProtocolSupportedAndRequired = 2,
};

enum LevelOfSupport : LONG {
    SupportFull = 0,
    SupportPartial = 1,
};

class CDeviceType : public IPersistence {
public:
    // No element; modified.
    CDeviceType();
    // ReadFromXML of the text, then modified.
    CDeviceType(const _bstr_t& xmlText, IDTMStatus* owner);
    ~CDeviceType() override;

    // Every operation but these persistence and node operations, CopyTo and IsSameDeviceType
    // raises 528 while the object has no element.

    // Keeps the first fdt:DtmDeviceType of the text (526 with the text as message when there is
    // none); not modified afterwards.
    void ReadFromXML(const _bstr_t& xmlText) override;
    // The element's own text, without declaration.
    _bstr_t WriteToXML() override;
    bool IsModified() override { return modified; }
    void ResetModified() override { modified = false; }

    // Wraps an element of another document (shared, not copied); not modified afterwards.
    virtual void SetNode(const msxml::XmlDocument& document, const msxml::XmlNode& element, IDTMStatus* owner);
    // A deep copy of the element, in the element's document but without parent.
    virtual msxml::XmlNode GetNode();
    // Whether the object holds an element.
    bool HasNode() const { return static_cast<bool>(node); }

    // The date as written, or (localised) as a short date of the user's locale.
    virtual _bstr_t GetVerInfo_Date(bool localised);
    virtual _bstr_t GetVerInfo_Version();
    // 558 when the element has no version name.
    virtual _bstr_t GetVerInfo_Name();
    virtual _bstr_t GetVerInfo_Vendor();
    virtual _bstr_t GetDeviceTypeInformation();
    virtual _bstr_t GetSubDeviceType();
    virtual void SetSubDeviceType(const _bstr_t& subDeviceType);
    // The numeric readers raise the conversion errors ("Input is empty" for a missing attribute).
    virtual ULONG GetManufacturerId();
    virtual ULONG GetDeviceTypeId();
    virtual void SetDeviceTypeId(ULONG deviceTypeId);
    // Protocols documents (x-schema:DTMProtocolsSchema.xml) of the bus categories; 536 when there
    // is none. A category without a communication-type entry counts as required and gets one.
    virtual _bstr_t ExtractSupportedProtocols();
    virtual _bstr_t ExtractRequiredProtocols();
    // The target shares this object's element, document, owner and modified flag.
    virtual void CopyTo(CDeviceType& target) const;
    virtual bool IsSameDeviceType(const CDeviceType& other) const;
    virtual _bstr_t GetDeviceTypeInformationPath();
    virtual _bstr_t GetDtmDevTypeID();
    virtual ULONG GetDtmDevTypeIDVersion();
    // The path of the icon or bitmap for the state, or empty (failures are logged).
    virtual _bstr_t GetDeviceIcon(LONG graphicState);
    virtual _bstr_t GetDeviceBitmap(LONG graphicState);
    // The first document of the classification (and, with a language id, of that language) with
    // its kind, label, location (file or URL) and, for a program, its parameters; false when there
    // is none (failures are logged). Outputs of other kinds are left as they were.
    virtual bool GetDtmDocument(LONG classification, ULONG languageId, LONG& kind, _bstr_t& label,
                                _bstr_t& location, _bstr_t& parameters);
    virtual _bstr_t GetCurrentDataSetFormat();

    // Writers. Each marks the object modified when it changed the element.
    // The file's content (up to its first zero byte) and, under an FDT 1.2.1 frame, its path;
    // failures (572 for a missing file) are logged and change nothing.
    virtual void SetDeviceTypeInformationFromFile(const _bstr_t& path);
    virtual void SetDeviceTypeInformationFromString(const _bstr_t& information);
    virtual void SetDtmDevTypeID(const _bstr_t& id);
    virtual void SetDtmDevTypeIDVersion(LONG version);
    virtual void SetVersionInfo(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                                const _bstr_t& date);
    // NoGraphicState reuses the icon without a state; every other call adds an icon before the
    // icons added earlier.
    virtual void AddDeviceIcon(LONG graphicState, const _bstr_t& path);
    virtual void AddDeviceBitmap(LONG graphicState, const _bstr_t& path);
    // The newest document stands first.
    virtual void AddDtmDocument(LONG classification, ULONG languageId, LONG kind, const _bstr_t& label,
                                const _bstr_t& location, const _bstr_t& parameters);
    // The newest category stands first.
    virtual void AddBusCategory(const _bstr_t& id, const _bstr_t& name, LONG usage);
    virtual void AddCurrentDataSetFormat(const _bstr_t& dataSetId, const _bstr_t& description);
    // Only after AddCurrentDataSetFormat (otherwise a hint is logged and nothing changes).
    virtual void AddSupportedDataSetFormat(const _bstr_t& dataSetId, LONG levelOfSupport,
                                           const _bstr_t& description);

private:
    void RequireNode(const char* method) const;
    _bstr_t ReadValue(const char* path, bool required) const;
    ULONG ReadNumber(const char* attribute) const;
    void WriteAttribute(const char* name, const _bstr_t& value);
    // A new element of the FDT data-types namespace in the element's document.
    msxml::XmlNode CreateElement(const char* qualifiedName) const;
    msxml::XmlNode SelectBelow(const char* selection) const;
    // The child `selection` picks, created after the named leading children when missing.
    msxml::XmlNode RequireChild(const char* selection, const char* qualifiedName,
                                std::initializer_list<const char*> leadingNames, const char* method);
    _bstr_t PathOfGraphic(const char* selection, LONG graphicState, bool singleServesAll) const;
    _bstr_t BuildProtocolsDocument(const char* selection, bool insertRequiredEntries);

    msxml::XmlNode node;
    msxml::XmlDocument document{nullptr};
    bool modified = true;
    IDTMStatus* owner = nullptr;
};
