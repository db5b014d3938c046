/*
 * Collects connections while it waits in the queue and lets them go in Complete, where Unoptimize
 * must come before reset because reset may free the connection.
 */
#include "implementation/dtmbaselibrary/communication/JobDestroyConnection.h"

void CJobDestroyConnection::AddConnection(IConnection* connection)
{
    if (connection != nullptr)
        connections_.push_back(RefPtr<IConnection>::share(connection));
}

void CJobDestroyConnection::Complete()
{
    for (RefPtr<IConnection>& connection : connections_) {
        if (auto* optimizable = dynamic_cast<IOptimizable*>(connection.get()))
            optimizable->Unoptimize();
        connection.reset();
    }
    connections_.clear();
}
