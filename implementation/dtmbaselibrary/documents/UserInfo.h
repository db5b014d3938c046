#pragma once
// The frame application's user information (IDtm::Config): the user level that decides, among other
// things, whether parameters may be set. The level is read only from a document that passed
// validation and was validated against the user-information schema.
#include "platform/com/BstrT.h"
#include "platform/com/WinTypes.h"
#include "platform/msxml/XmlDocument.h"

class CUserInfo {
public:
    virtual ~CUserInfo() = default;

    // 526 for a text that does not parse or validate, or that is not user information; the document
    // accepted before stays in force.
    void LoadFromXML(const _bstr_t& xmlText);
    // 0 observer, 1 operator, 2 maintenance, 3 planningEngineer; 0 without accepted information.
    LONG GetUserLevel() const;

private:
    msxml::XmlDocument document{nullptr};
};
