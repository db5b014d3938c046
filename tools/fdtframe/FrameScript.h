#pragma once
// How the frame stand-in answers: which of its interfaces it offers, the VARIANT_BOOL each request
// answers (any value, not only VARIANT_TRUE/VARIANT_FALSE, since DTMs must tell them apart), texts
// it hands out, and HRESULTs that replace an answer.
#include "platform/com/WinTypes.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace fdtframe {

enum class FdtVersion { Fdt12, Fdt121 };

struct FrameScript {
    // An FDT 1.2 frame offers neither IDtmEvents2 nor the FDT 1.2.1 scan events.
    FdtVersion version = FdtVersion::Fdt121;
    // Interfaces the frame refuses in QueryInterface, by name ("IFdtTopology", "IFdtDialog", ...).
    std::set<std::string> refused = {"IFdtFrameExtension"};

    VARIANT_BOOL lockAnswer = VARIANT_TRUE;
    VARIANT_BOOL unlockAnswer = VARIANT_TRUE;
    VARIANT_BOOL saveAnswer = VARIANT_TRUE;
    VARIANT_BOOL openControlAnswer = VARIANT_TRUE;
    VARIANT_BOOL closeControlAnswer = VARIANT_TRUE;
    VARIANT_BOOL deleteChildAnswer = VARIANT_TRUE;
    VARIANT_BOOL releaseDtmAnswer = VARIANT_TRUE;
    VARIANT_BOOL startTransactionAnswer = VARIANT_TRUE;
    VARIANT_BOOL endTransactionAnswer = VARIANT_TRUE;
    // Whether the frame lets the DTM open dialogs of its own (IDtm::PrivateDialogEnabled).
    VARIANT_BOOL privateDialogs = VARIANT_TRUE;

    std::u16string schemaPath;
    std::u16string dialogAnswer;
    // The system tag CreateChild gives the new child (an empty text is a valid, if useless, answer).
    std::u16string createdChildTag = u"child-created";

    // Methods ("IFdtContainer::LockDataSet") that fail with the given HRESULT instead of answering;
    // the call is still recorded.
    std::map<std::string, HRESULT> failures;

    // Runs on the frame's thread inside LockDataSet, before it answers: a frame that calls back into
    // the DTM while it grants a lock.
    std::function<void()> onLockDataSet;

    // Run on the frame's thread inside UserDialog (with the user-message document) and OnErrorMessage
    // (with the error text) once the call is recorded and accepted: a frame that shows the DTM's
    // messages to its user. The answer stays the scripted one.
    std::function<void(const std::u16string& userMessage)> onUserDialog;
    std::function<void(const std::u16string& errorText)> onErrorMessage;
};

} // namespace fdtframe
