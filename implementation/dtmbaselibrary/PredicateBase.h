#pragma once
// Base of the predicates that purge a worker queue: true for an item that is to leave the queue.

namespace Threading {

template <typename Item>
class CPredicateBase {
public:
    virtual ~CPredicateBase() = default;
    virtual bool operator()(Item* item) = 0;
};

} // namespace Threading
