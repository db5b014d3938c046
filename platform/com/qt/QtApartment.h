#pragma once
// The Qt GUI thread (or any thread that runs a Qt event loop) as a single-threaded apartment:
// calls other apartments send to its objects, and messages posted to its windows, are handled by
// Qt's loop as they arrive, and while the thread waits inside a call of its own.
#include "platform/com/HResults.h"

#include <memory>

namespace com {

class QtApartment {
public:
    // On the thread whose loop is to serve the apartment, while a QCoreApplication exists.
    QtApartment();
    // On the same thread; the apartment ends with it (calls still coming answer RPC_E_DISCONNECTED).
    ~QtApartment();
    QtApartment(const QtApartment&) = delete;
    QtApartment& operator=(const QtApartment&) = delete;

    // The result of entering the apartment (S_OK, S_FALSE, RPC_E_CHANGED_MODE).
    HRESULT result() const { return result_; }

    struct Gate;

private:
    HRESULT result_;
    std::shared_ptr<Gate> gate_;
};

} // namespace com
