#pragma once
// Objects of the job model that count their own references (jobs, connections), and the smart
// pointer that holds one reference of such an object.
#include <utility>

class IReferenceCounted {
public:
    virtual ~IReferenceCounted() = default;
    virtual long AddRef() = 0;
    // The object deletes itself when the count reaches 0.
    virtual long Release() = 0;
};

// Holds one reference: `attach` takes over a reference the caller owns, `share` adds one.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    static RefPtr attach(T* object)
    {
        RefPtr held;
        held.object_ = object;
        return held;
    }
    static RefPtr share(T* object)
    {
        if (object != nullptr)
            object->AddRef();
        return attach(object);
    }
    RefPtr(const RefPtr& other) : object_(other.object_)
    {
        if (object_ != nullptr)
            object_->AddRef();
    }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset()
    {
        if (T* object = std::exchange(object_, nullptr))
            object->Release();
    }
    // Gives the reference to the caller.
    T* detach() { return std::exchange(object_, nullptr); }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};
