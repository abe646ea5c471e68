#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera {

// Intrusive first-in-first-out queue of records that carry, at their start, the queue that holds them,
// `next` (towards the last record) and `previous` (towards the first), and a reference count of their
// own. Each push adds one to the record's count; clear() releases every record by the record type's own
// release(). The queue takes no lock: its owner guards it.
template <typename T>
class Queue : public Object {
    TESSERA_CLASS(Object, "Queue")

public:
    Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    ~Queue() override { clear(); }

    // The record will be taken next.
    void pushFront(T* record)
    {
        record->queue = this;
        record->previous = nullptr;
        record->next = first;
        if (first)
            first->previous = record;
        else
            last = record;
        first = record;
        ++record->referenceCount;
        ++count;
    }

    // The record becomes the last one; its own count grows by one.
    void pushBack(T* record)
    {
        record->queue = this;
        record->next = nullptr;
        record->previous = last;
        if (last)
            last->next = record;
        else
            first = record;
        last = record;
        ++record->referenceCount;
        ++count;
    }

    // The first record, or null. Its own links and reference count stay as they were.
    T* popFront()
    {
        T* record = first;
        if (!record)
            return nullptr;
        first = record->next;
        if (first)
            first->previous = nullptr;
        else
            last = nullptr;
        --count;
        return record;
    }

    // Pops every record and releases it by its own rule.
    void clear()
    {
        while (T* record = popFront()) {
            record->queue = nullptr;
            record->next = nullptr;
            record->previous = nullptr;
            record->release();
        }
    }

    // Records queued.
    std::int32_t getCount() const { return count; }
    // Whether no record is queued.
    bool isEmpty() const { return count == 0; }
    // The record taken next, or null.
    T* getFirst() const { return first; }
    // The record queued last, or null.
    T* getLast() const { return last; }

private:
    T* first = nullptr;
    T* last = nullptr;
    std::int32_t count = 0;
};

} // namespace tessera
