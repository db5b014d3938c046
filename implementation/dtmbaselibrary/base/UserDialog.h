#pragma once
// A message with a single OK button shown to the user through the frame's dialog service: the
// type, title and text go into an FDT user-message document as attribute values (never spliced
// into its text), which is validated before the container services pass it on.
#include "platform/com/BstrT.h"

class IContainerServices;

class CUserDialog {
public:
    // The container services must outlive the object.
    explicit CUserDialog(IContainerServices* containerServices) : containerServices(containerServices) {}
    virtual ~CUserDialog() = default;
    CUserDialog(const CUserDialog&) = delete;
    CUserDialog& operator=(const CUserDialog&) = delete;

    // Types 0 exclamation, 1 information, 2 question, 3 stop; any other type is an information.
    // The frame's answer is dropped. Raises 526 for a document that does not validate, and what
    // the loader and the container services raise.
    void ShowDialog(int messageType, const _bstr_t& title, const _bstr_t& message);

private:
    IContainerServices* containerServices;
};
