#pragma once
// The entry of a function the device carries out itself. Its availability follows the DTM's
// communication state: mode 0 only while communication is set (GoingOffline, Online, GoingOnline,
// CommunicationSet), mode 1 only while it is not, 2 (and any other value) always.
#include "implementation/dtmbaselibrary/base/IFunction.h"

#include <vector>

class IDTMStatus;

class CFunctionBase : public IFunction {
public:
    explicit CFunctionBase(long functionId) : id(functionId) {}

    long GetId() override { return id; }
    bool IsEnabled(long operationPhase) override;
    bool IsVisible(long) override { return visible; }
    bool IsChecked(long) override { return checked; }
    bool HasLabel() override { return labelSet; }
    _bstr_t GetLabel() override;
    bool HasName() override { return nameSet; }
    _bstr_t GetName() override;

    // The DTM's status, asked for its state; given when the function manager files the entry.
    void SetStatus(IDTMStatus* dtmStatus) { status = dtmStatus; }
    void SetAvailabilityMode(long mode) { availabilityMode = mode; }
    // A language key.
    void SetLabel(const _bstr_t& key);

private:
    long id;
    // The phases the function may be enabled in; empty allows every phase.
    std::vector<long> phases;
    bool checked = false;
    bool visible = true;
    bool enabled = true;
    IDTMStatus* status = nullptr;
    long availabilityMode = 2;
    _bstr_t labelKey;
    bool labelSet = false;
    _bstr_t nameKey;
    bool nameSet = false;
};
