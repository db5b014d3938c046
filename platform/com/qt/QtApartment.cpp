#include "platform/com/qt/QtApartment.h"

#include "platform/com/Apartment.h"
#include "platform/com/Messages.h"

#include <QObject>
#include <mutex>

namespace com {

// The object that Qt's loop runs the dispatch for; cut off before the apartment ends, so a thread
// that is posting at that moment schedules nothing any more.
struct QtApartment::Gate {
    std::mutex lock;
    std::unique_ptr<QObject> target = std::make_unique<QObject>();

    void schedule()
    {
        std::lock_guard guard(lock);
        if (target)
            QMetaObject::invokeMethod(target.get(), [] { dispatchPendingMessages(); }, Qt::QueuedConnection);
    }
};

QtApartment::QtApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)), gate_(std::make_shared<Gate>())
{
    if (FAILED(result_))
        return;
    setInputNotification([gate = gate_] { gate->schedule(); });
    gate_->schedule(); // for what arrived before the notification was set
}

QtApartment::~QtApartment()
{
    if (FAILED(result_))
        return;
    setInputNotification({});
    std::unique_ptr<QObject> target;
    {
        std::lock_guard guard(gate_->lock);
        target = std::move(gate_->target);
    }
    target.reset();
    CoUninitialize();
}

} // namespace com
