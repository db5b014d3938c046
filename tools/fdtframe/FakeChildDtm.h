#pragma once
// A child DTM in the frame stand-in's topology, in the same process: it keeps a parameter
// document, hands it out through IDtmParameter (unless made without that interface) and takes a
// new one as scripted, or lies about having taken it.
#include "platform/com/ComObject.h"
#include "platform/fdt/IDtmDocuments.h"
#include "platform/fdt/IFdtEvents.h"
#include "tools/fdtframe/CallLog.h"

#include <mutex>
#include <string>

namespace fdtframe {

class FakeChildDtm : public IFdtEvents, public IDtmParameter {
public:
    // Refuses IDtmParameter when the child is made without it.
    HRESULT Query(REFIID iid, void** object);
    using Interfaces = com::InterfaceMap<IFdtEvents, com::As<IDispatch, IFdtEvents>,
                                         com::QueryFunction<&FakeChildDtm::Query>, IDtmParameter>;
    ZX_COM_DISPATCH_WITHOUT_TYPEINFO

    struct Options {
        bool offersParameter = true;
        std::u16string parameters;
        VARIANT_BOOL setAnswer = VARIANT_TRUE;
        // Answers setAnswer but keeps the document it had.
        bool ignoresSet = false;
        // A failure GetParameters answers instead of S_OK (it still hands out its document, which a
        // caller must not read).
        HRESULT getFailure = S_OK;
    };
    explicit FakeChildDtm(Options options) : options_(std::move(options)) {}
    // A new child: the reference that keeps it and the object itself.
    struct Made {
        com::ComPtr<IFdtEvents> dtm;
        FakeChildDtm* child;
    };
    static Made create(Options options);

    std::u16string parameters() const;
    CallLog& log() { return log_; }

    HRESULT GetParameters(BSTR parameterPath, BSTR* document) override;
    HRESULT SetParameters(BSTR parameterPath, BSTR document, VARIANT_BOOL* accepted) override;
    HRESULT OnChildParameterChanged(BSTR childSystemTag) override;
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterPath) override;
    HRESULT OnLockDataSet(BSTR systemTag, BSTR parameterPath) override;
    HRESULT OnUnlockDataSet(BSTR systemTag, BSTR parameterPath, VARIANT_BOOL* result) override;

protected:
    ~FakeChildDtm() = default;

private:
    mutable std::mutex mutex_;
    Options options_;
    CallLog log_;
};

} // namespace fdtframe
